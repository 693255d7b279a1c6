// Real launches of the application against an instance that is stopped.
#include "app/single_instance.h"

#include "support/temp_home.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace halvane;

namespace {

constexpr int kLaunches = 80;
constexpr int kLaunchesAtOnce = 8;
constexpr int kStartMs = 30'000;
// A later launch waits for an answer, then ends.
constexpr int kLaunchEndMs = 10 * SingleInstance::kAnswerTimeoutMs;

struct LaunchHome {
    test::TempHome home;
    QString runtime;
    QString socket;

    LaunchHome()
    {
        runtime = home.path() + QStringLiteral("/runtime");
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        home.setEnv("XDG_RUNTIME_DIR", runtime.toUtf8());
        home.setEnv("HOME", home.path().toUtf8());
        home.setEnv("QT_QPA_PLATFORM", "offscreen");
        socket = runtime + QStringLiteral("/halvane.socket");
    }
};

std::unique_ptr<QProcess> launch()
{
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->start(QStringLiteral(HALVANE_EXECUTABLE), {});
    return process;
}

ino_t inodeOf(const QString& path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

bool lockIsHeld(const QString& lockFile)
{
    const int fd = ::open(QFile::encodeName(lockFile).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

} // namespace

TEST(SingleInstanceLaunchTest, LaunchesAgainstAStoppedInstanceNeverStartASecond)
{
    LaunchHome home;
    std::unique_ptr<QProcess> first = launch();
    ASSERT_TRUE(first->waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(home.socket); }, kStartMs));
    const ino_t socketInode = inodeOf(home.socket);
    const QString lockFile = SingleInstance::lockFileName(home.socket);
    ASSERT_TRUE(lockIsHeld(lockFile));

    ASSERT_EQ(::kill(pid_t(first->processId()), SIGSTOP), 0);
    int launched = 0;
    while (launched < kLaunches) {
        std::vector<std::unique_ptr<QProcess>> batch;
        for (int i = 0; i < kLaunchesAtOnce && launched < kLaunches; ++i, ++launched)
            batch.push_back(launch());
        for (const auto& later : batch) {
            // Each one ends on its own, without becoming the instance.
            ASSERT_TRUE(later->waitForFinished(kLaunchEndMs)) << "launch " << launched << " kept running";
            EXPECT_EQ(later->exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(later->exitCode(), 1);
        }
        // The stopped instance's socket and lock stay its own.
        ASSERT_EQ(inodeOf(home.socket), socketInode) << "after " << launched << " launches";
        ASSERT_TRUE(lockIsHeld(lockFile));
    }

    // Running again, it answers the next launch.
    ASSERT_EQ(::kill(pid_t(first->processId()), SIGCONT), 0);
    std::unique_ptr<QProcess> reopen = launch();
    ASSERT_TRUE(reopen->waitForFinished(kLaunchEndMs));
    EXPECT_EQ(reopen->exitCode(), 0);
    EXPECT_EQ(first->state(), QProcess::Running);

    first->terminate();
    ASSERT_TRUE(first->waitForFinished(kStartMs));
    // It took its socket with it: the next launch becomes the instance.
    EXPECT_FALSE(QFileInfo::exists(home.socket));
    EXPECT_FALSE(lockIsHeld(lockFile));
}
