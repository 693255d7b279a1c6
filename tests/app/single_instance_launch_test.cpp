// Real launches of the application: against an instance that is stopped or
// started from elsewhere, and on files that stand in the launch's way.
#include "app/single_instance.h"

#include "support/temp_home.h"
#include "support/unreadable_file_cases.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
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

// Every web service of the launched app on a closed loopback port.
void keepOffTheNet(test::TempHome& home)
{
    for (const char* name : {"ITUNES", "DEEZER", "LRCLIB", "NETEASE", "SPOTIFY_ACCOUNTS", "SPOTIFY_API", "TELEMETRY",
                             "PREVIEWS", "WEBSITE"}) {
        const QByteArray variable = QByteArray("HALVANE_ENDPOINT_") + name;
        home.setEnv(variable.constData(), "http://127.0.0.1:9");
    }
}

struct LaunchHome {
    test::TempHome home;
    QString runtime;
    QString socket;
    QString lock;

    LaunchHome()
    {
        runtime = home.path() + QStringLiteral("/runtime");
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        home.setEnv("XDG_RUNTIME_DIR", runtime.toUtf8());
        home.setEnv("HOME", home.path().toUtf8());
        home.setEnv("QT_QPA_PLATFORM", "offscreen");
        keepOffTheNet(home);
        socket = runtime + QStringLiteral("/halvane.socket");
        lock = home.cacheHome() + QStringLiteral("/Halvane/instance/halvane.lock");
    }
};

// A launch in the test's environment; with `noRuntimeFolder`, without
// XDG_RUNTIME_DIR, its log kept for the test to read.
std::unique_ptr<QProcess> launch(bool noRuntimeFolder = false)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(noRuntimeFolder ? QProcess::SeparateChannels : QProcess::ForwardedErrorChannel);
    process->setStandardOutputFile(QProcess::nullDevice());
    if (noRuntimeFolder) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        process->setProcessEnvironment(environment);
    }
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
    const QString lockFile = home.lock;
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

// A shell from su or ssh has no runtime folder: launched from one while an
// instance started from the desktop runs (or the other way round), the app
// finds that instance and ends instead of running twice on one home.
TEST(SingleInstanceLaunchTest, LaunchesWithAndWithoutARuntimeFolderShareOneInstance)
{
    for (const bool firstWithoutRuntimeFolder : {false, true}) {
        SCOPED_TRACE(firstWithoutRuntimeFolder ? "first without a runtime folder" : "first with a runtime folder");
        LaunchHome home;
        const QString firstSocket = firstWithoutRuntimeFolder
            ? home.home.cacheHome() + QStringLiteral("/Halvane/instance/halvane.socket")
            : home.socket;
        std::unique_ptr<QProcess> first = launch(firstWithoutRuntimeFolder);
        ASSERT_TRUE(first->waitForStarted());
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(firstSocket); }, kStartMs));
        ASSERT_TRUE(lockIsHeld(home.lock));

        std::unique_ptr<QProcess> second = launch(!firstWithoutRuntimeFolder);
        const bool ended = second->waitForFinished(kLaunchEndMs);
        if (!ended) {
            second->kill();
            second->waitForFinished();
        }
        EXPECT_TRUE(ended) << "a second instance runs on the same home";
        EXPECT_EQ(second->exitCode(), 0) << second->readAllStandardError().toStdString();
        EXPECT_EQ(first->state(), QProcess::Running);

        first->terminate();
        ASSERT_TRUE(first->waitForFinished(kStartMs));
        EXPECT_FALSE(lockIsHeld(home.lock));
    }
}

namespace {

// Another local user's id, for files this test makes as root.
constexpr uid_t kOtherLocalUser = 65534;

bool handToOtherUser(const QString& path)
{
    return ::geteuid() == 0 && ::lchown(QFile::encodeName(path).constData(), kOtherLocalUser, kOtherLocalUser) == 0;
}

// A home without a runtime folder, beside a temporary folder shared by all
// local users.
struct SharedTempHome {
    test::TempHome home;
    QString shared;
    QString socket;   // where the app's socket belongs: a folder of the user's own
    QString lock;

    SharedTempHome()
    {
        shared = home.path() + QStringLiteral("/tmp");
        QDir().mkpath(shared);
        ::chmod(QFile::encodeName(shared).constData(), 01777);
        home.setEnv("TMPDIR", shared.toUtf8());
        home.setEnv("USER", "halvane-test-user");
        home.setEnv("HOME", home.path().toUtf8());
        home.setEnv("QT_QPA_PLATFORM", "offscreen");
        keepOffTheNet(home);
        socket = home.cacheHome() + QStringLiteral("/Halvane/instance/halvane.socket");
        lock = home.cacheHome() + QStringLiteral("/Halvane/instance/halvane.lock");
    }
};

} // namespace

TEST(SingleInstanceLaunchTest, WithoutARuntimeFolderAnotherUsersLockInTheSharedFolderNeitherStopsNorDoublesTheApp)
{
    SharedTempHome home;
    // Another user got there first with the lock's old name, and holds it.
    QFile foreignLock(home.shared + QStringLiteral("/halvane-halvane-test-user.lock"));
    ASSERT_TRUE(foreignLock.open(QIODevice::ReadWrite));
    foreignLock.setPermissions(QFileDevice::Permissions(0x6666));
    handToOtherUser(foreignLock.fileName());
    ASSERT_EQ(::flock(foreignLock.handle(), LOCK_EX | LOCK_NB), 0);

    std::unique_ptr<QProcess> first = launch(true);
    ASSERT_TRUE(first->waitForStarted());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return QFileInfo::exists(home.socket) || first->state() == QProcess::NotRunning; }, kStartMs));
    ASSERT_EQ(first->state(), QProcess::Running) << first->readAllStandardError().toStdString();
    ASSERT_TRUE(QFileInfo::exists(home.socket));
    EXPECT_EQ(QFileInfo(QFileInfo(home.socket).path()).permissions() & 0x0077, QFileDevice::Permissions());
    EXPECT_TRUE(lockIsHeld(home.lock));

    // A second launch finds the first and ends.
    std::unique_ptr<QProcess> second = launch(true);
    ASSERT_TRUE(second->waitForFinished(kLaunchEndMs));
    EXPECT_EQ(second->exitCode(), 0) << second->readAllStandardError().toStdString();
    EXPECT_EQ(first->state(), QProcess::Running);

    first->terminate();
    ASSERT_TRUE(first->waitForFinished(kStartMs));
}

TEST(SingleInstanceLaunchTest, ALaunchWithoutALockOfItsOwnSaysWhyAndEnds)
{
    struct Case {
        const char* name;
        // Prepares the folder meant for the socket; false when this run
        // cannot (another user's files need root).
        std::function<bool(const QString& folder)> prepare;
        const char* why;
    };
    const auto makeFolder = [](const QString& folder, QFileDevice::Permissions permissions) {
        return QDir().mkpath(folder) && QFile::setPermissions(folder, permissions);
    };
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const Case cases[] = {
        {"a folder others may read",
         [&](const QString& folder) { return makeFolder(folder, ownerOnly | QFileDevice::ReadOther | QFileDevice::ExeOther); },
         "other users have access"},
        {"a folder of another user's",
         [&](const QString& folder) { return makeFolder(folder, ownerOnly) && handToOtherUser(folder); },
         "belongs to another user"},
        {"a lock file of another user's",
         [&](const QString& folder) {
             QFile lock(folder + QStringLiteral("/halvane.lock"));
             return makeFolder(folder, ownerOnly) && lock.open(QIODevice::WriteOnly) && handToOtherUser(lock.fileName());
         },
         "not a file of this user's own"},
        {"a lock that cannot be opened",
         [&](const QString& folder) {
             return makeFolder(folder, ownerOnly) && QDir().mkdir(folder + QStringLiteral("/halvane.lock"));
         },
         "cannot open the instance lock"},
    };
    for (const Case& c : cases) {
        SharedTempHome home;
        const QString folder = QFileInfo(home.socket).path();
        if (!c.prepare(folder)) {
            ASSERT_NE(::geteuid(), 0u) << c.name;
            continue;   // another user's files need root
        }
        std::unique_ptr<QProcess> launched = launch(true);
        ASSERT_TRUE(launched->waitForFinished(kLaunchEndMs)) << c.name << ": it runs without a lock";
        EXPECT_EQ(launched->exitCode(), 1) << c.name;
        const QString log = QString::fromUtf8(launched->readAllStandardError());
        EXPECT_TRUE(log.contains(QLatin1String(c.why))) << c.name << ": " << log.toStdString();
        EXPECT_TRUE(log.contains(QLatin1String("does not start"))) << c.name << ": " << log.toStdString();
        EXPECT_FALSE(QFileInfo::exists(home.socket)) << c.name;
    }
}

// The preferences are read before the instance lock is taken: a FIFO in the
// file's place held every launch up before any window. Such a file, and any
// the preferences cannot be read from, is kept aside with a word in the log,
// and what the run saves goes to a new file.
TEST(SingleInstanceLaunchTest, APreferencesFileThatCannotBeReadIsKeptAsideAndTheLaunchGoesOn)
{
    const QByteArray content = "[General]\nsd.theme=vinyl\n";
    for (const test::UnreadableFileCase& c : test::unreadableFileCases(content)) {
        SCOPED_TRACE(c.name);
        LaunchHome home;
        const QString folder = home.home.configHome() + QStringLiteral("/Halvane");
        const QString path = folder + QStringLiteral("/Halvane.conf");
        ASSERT_TRUE(QDir().mkpath(folder));
        if (!c.prepare(path)) {
            ASSERT_EQ(::geteuid(), 0u);
            continue;   // root reads a file without read permission
        }
        const QString socket = home.home.cacheHome() + QStringLiteral("/Halvane/instance/halvane.socket");
        std::unique_ptr<QProcess> launched = launch(true);
        ASSERT_TRUE(launched->waitForStarted());
        const auto savedText = [&] {
            QFile saved(path);
            return QFileInfo(path).isFile() && saved.open(QIODevice::ReadOnly) ? saved.readAll() : QByteArray();
        };
        // Up, and it has saved its first preference (the anonymous id of
        // its launch signal).
        const bool up = QTest::qWaitFor(
            [&] {
                return (QFileInfo::exists(socket) && savedText().contains("hv_telemetry_anon_id"))
                    || launched->state() == QProcess::NotRunning;
            },
            kStartMs);
        const bool running = launched->state() == QProcess::Running;
        launched->terminate();
        if (!launched->waitForFinished(kStartMs)) {
            launched->kill();
            launched->waitForFinished();
        }
        const QString log = QString::fromUtf8(launched->readAllStandardError());
        ASSERT_TRUE(up && running) << "the launch never came up: " << log.toStdString();

        EXPECT_TRUE(log.contains(QLatin1String("preferences file"))) << log.toStdString();
        EXPECT_TRUE(log.contains(QLatin1String("kept as"))) << log.toStdString();
        const QStringList kept = QDir(folder).entryList({QStringLiteral("Halvane.conf.unreadable-*")},
                                                        QDir::AllEntries | QDir::System | QDir::Hidden);
        ASSERT_EQ(kept.size(), 1) << QDir(folder).entryList(QDir::AllEntries | QDir::System).join(u' ').toStdString();
        EXPECT_TRUE(c.intact(folder + u'/' + kept.first()));
        // What the run saved is in a file of its own.
        EXPECT_TRUE(savedText().contains("hv_telemetry_anon_id"));
    }
}
