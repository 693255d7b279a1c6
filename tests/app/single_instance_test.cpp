#include "app/single_instance.h"

#include "support/temp_home.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QSignalSpy>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace halvane;

namespace {

// The first instance, answering on its own thread while the test plays the
// second launch.
class FirstInstance {
public:
    explicit FirstInstance(const QString& name)
    {
        m_thread.start();
        m_instance = new SingleInstance(name);
        m_instance->moveToThread(&m_thread);
        QObject::connect(m_instance, &SingleInstance::reopenRequested, m_instance, [this] { ++m_reopens; },
                         Qt::DirectConnection);
        QMetaObject::invokeMethod(m_instance, [this] {
            m_locked = m_instance->takeLock() == SingleInstance::Lock::taken;
            m_listening = m_instance->listen();
        }, Qt::BlockingQueuedConnection);
    }
    ~FirstInstance()
    {
        QMetaObject::invokeMethod(m_instance, [this] { delete m_instance; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    bool listening() const { return m_listening; }
    bool locked() const { return m_locked; }
    // Runs `work` on the instance's thread without waiting for it.
    void runBlocking(std::function<void()> work) { QMetaObject::invokeMethod(m_instance, std::move(work)); }
    int reopens() const { return m_reopens.loadAcquire(); }

private:
    QThread m_thread;
    SingleInstance* m_instance = nullptr;
    bool m_listening = false;
    bool m_locked = false;
    QAtomicInt m_reopens;
};

QString uniqueName(const test::TempHome& home)
{
    return home.path() + QStringLiteral("/halvane-") + QUuid::createUuid().toString(QUuid::Id128) + ".socket";
}

} // namespace

TEST(SingleInstanceTest, ASecondLaunchReachesTheFirstInstance)
{
    test::TempHome home;
    const QString name = uniqueName(home);
    SingleInstance second(name);
    EXPECT_EQ(second.askRunningInstanceToReopen(), SingleInstance::ReopenAnswer::noInstance);   // nobody runs yet

    FirstInstance first(name);
    ASSERT_TRUE(first.listening());
    // Only its user may connect.
    EXPECT_EQ(QFileInfo(name).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
              QFile::Permissions());
    EXPECT_EQ(second.askRunningInstanceToReopen(), SingleInstance::ReopenAnswer::reopened);
    EXPECT_EQ(second.askRunningInstanceToReopen(), SingleInstance::ReopenAnswer::reopened);
    // The answer goes out before the reopen runs.
    EXPECT_TRUE(QTest::qWaitFor([&] { return first.reopens() == 2; }, 2000));
    EXPECT_EQ(first.reopens(), 2);
}

TEST(SingleInstanceTest, ASocketLeftBehindIsTakenOver)
{
    test::TempHome home;
    const QString name = uniqueName(home);
    {
        // A crashed instance leaves its socket file.
        QLocalServer stale;
        ASSERT_TRUE(stale.listen(name));
        stale.close();
        QFile marker(name);
        if (!marker.exists()) {
            ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
        }
    }
    SingleInstance later(name);
    EXPECT_EQ(later.askRunningInstanceToReopen(), SingleInstance::ReopenAnswer::noInstance);
    FirstInstance first(name);
    EXPECT_TRUE(first.listening());
}

TEST(SingleInstanceTest, ABusyInstanceIsToldApartFromNone)
{
    test::TempHome home;
    const QString name = uniqueName(home);
    FirstInstance first(name);
    ASSERT_TRUE(first.listening());
    // Its event loop is held up: the request is taken but not answered.
    QSemaphore release;
    first.runBlocking([&release] { release.acquire(); });
    SingleInstance later(name);
    EXPECT_EQ(later.askRunningInstanceToReopen(), SingleInstance::ReopenAnswer::noAnswer);

    // Once free, it answers the next launch on the same socket.
    release.release();
    EXPECT_EQ(later.askRunningInstanceToReopen(), SingleInstance::ReopenAnswer::reopened);
}

TEST(SingleInstanceTest, TheLockDecidesTheInstanceAndOnlyItsHolderReplacesASocket)
{
    test::TempHome home;
    const QString name = uniqueName(home);
    SingleInstance later(name);
    // A socket nobody answers on (its instance stopped, say) is not taken
    // over by a launch without the lock: it does not listen at all.
    {
        QLocalServer silent;
        ASSERT_TRUE(silent.listen(name));
        EXPECT_FALSE(later.listen());
        EXPECT_TRUE(QFileInfo::exists(name));
        silent.close();
    }
    // The lock's holder replaces a socket left behind.
    QFile leftBehind(name);
    ASSERT_TRUE(leftBehind.open(QIODevice::WriteOnly));
    leftBehind.close();
    auto first = std::make_unique<FirstInstance>(name);
    ASSERT_TRUE(first->locked());
    ASSERT_TRUE(first->listening());
    EXPECT_EQ(later.takeLock(), SingleInstance::Lock::held);
    EXPECT_EQ(later.askRunningInstanceToReopen(), SingleInstance::ReopenAnswer::reopened);

    // Gone, it removes its socket and frees the lock.
    first.reset();
    EXPECT_FALSE(QFileInfo::exists(name));
    EXPECT_EQ(later.takeLock(), SingleInstance::Lock::taken);
    EXPECT_EQ(later.takeLock(), SingleInstance::Lock::taken);
}

namespace {

// Another local user's id, for files this test makes as root.
constexpr uid_t kOtherUser = 65534;

bool giveToOtherUser(const QString& path)
{
    return ::geteuid() == 0 && ::lchown(QFile::encodeName(path).constData(), kOtherUser, kOtherUser) == 0;
}

// Gives `path` to a group this user shares with others ("users"); false
// where that needs a right this run lacks.
bool giveToSharedGroup(const QString& path)
{
    const group* shared = ::getgrnam("users");
    return shared != nullptr && shared->gr_gid != ::getegid()
        && ::lchown(QFile::encodeName(path).constData(), ::geteuid(), shared->gr_gid) == 0;
}

// Whether this user has a group of their own, named after them with no other
// member (as root has here); false skips the case.
bool usersGroupIsPrivate()
{
    const passwd* user = ::getpwuid(::geteuid());
    const group* own = user == nullptr ? nullptr : ::getgrgid(user->pw_gid);
    return own != nullptr && qstrcmp(own->gr_name, user->pw_name) == 0 && own->gr_mem[0] == nullptr;
}

} // namespace

TEST(SingleInstanceTest, OnlyAFolderAndLockOfTheUsersOwnAreUsedAndALaunchWithoutThemEnds)
{
    test::TempHome home;
    struct Case {
        const char* name;
        // Prepares the socket's folder (and what is in it); false when this
        // run cannot make the case (another user's files need root).
        std::function<bool(const QString& folder)> prepare;
        bool usable;
    };
    const auto makeFolder = [](const QString& folder, mode_t mode) {
        return ::mkdir(QFile::encodeName(folder).constData(), mode) == 0
            && ::chmod(QFile::encodeName(folder).constData(), mode) == 0;
    };
    const QString lockName = QStringLiteral("/halvane.socket.lock");
    const Case cases[] = {
        {"a missing folder is made the user's own", [](const QString&) { return true; }, true},
        {"the user's own folder", [&](const QString& folder) { return makeFolder(folder, 0700); }, true},
        {"a folder others may enter", [&](const QString& folder) { return makeFolder(folder, 0711); }, false},
        {"a folder others may write", [&](const QString& folder) { return makeFolder(folder, 0733); }, false},
        {"a link to a folder of the user's own",
         [&](const QString& folder) {
             return makeFolder(folder + QStringLiteral(".real"), 0700) && QFile::link(folder + QStringLiteral(".real"), folder);
         },
         false},
        {"a folder of another user's",
         [&](const QString& folder) { return makeFolder(folder, 0700) && giveToOtherUser(folder); }, false},
        {"a lock that cannot be opened (a folder in its place)",
         [&](const QString& folder) { return makeFolder(folder, 0700) && QDir().mkdir(folder + lockName); }, false},
        {"a lock file of another user's",
         [&](const QString& folder) {
             QFile lock(folder + lockName);
             return makeFolder(folder, 0700) && lock.open(QIODevice::WriteOnly) && giveToOtherUser(lock.fileName());
         },
         false},
    };
    int index = 0;
    for (const Case& c : cases) {
        const QString folder = home.path() + QStringLiteral("/case%1/instance").arg(++index);
        QDir().mkpath(QFileInfo(folder).path());
        if (!c.prepare(folder)) {
            ASSERT_NE(::geteuid(), 0u) << c.name;
            continue;   // another user's files need root
        }
        const QString name = folder + QStringLiteral("/halvane.socket");
        SingleInstance launch(name);
        if (!c.usable) {
            EXPECT_EQ(launch.exitStatusUnlessTheInstance(), 1) << c.name;
            EXPECT_FALSE(launch.listen()) << c.name;
            EXPECT_FALSE(QFileInfo::exists(name)) << c.name;
            continue;
        }
        EXPECT_EQ(launch.exitStatusUnlessTheInstance(), std::nullopt) << c.name;
        EXPECT_TRUE(launch.listen()) << c.name;
        struct stat status {};
        ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0700u) << c.name;
        EXPECT_EQ(status.st_uid, ::geteuid()) << c.name;
    }
}

TEST(SingleInstanceTest, TheLockIsInTheCacheFolderAndTheSocketInTheRuntimeFolderWhenItIsTheUsersOwn)
{
    test::TempHome home;
    const QString instanceFolder = home.cacheHome() + QStringLiteral("/Halvane/instance");
    home.setEnv("XDG_RUNTIME_DIR", QByteArray());
    EXPECT_EQ(SingleInstance::defaultLockFile(), instanceFolder + QStringLiteral("/halvane.lock"));
    EXPECT_EQ(SingleInstance::defaultServerName(), instanceFolder + QStringLiteral("/halvane.socket"));
    // A runtime folder that is not the user's own is passed over too.
    const QString shared = home.path() + QStringLiteral("/shared");
    ASSERT_TRUE(QDir().mkdir(shared));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    home.setEnv("XDG_RUNTIME_DIR", shared.toUtf8());
    EXPECT_EQ(SingleInstance::defaultServerName(), instanceFolder + QStringLiteral("/halvane.socket"));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0700), 0);
    EXPECT_EQ(SingleInstance::defaultServerName(), shared + QStringLiteral("/halvane.socket"));
    // The lock stays where it was: one lock for the home.
    EXPECT_EQ(SingleInstance::defaultLockFile(), instanceFolder + QStringLiteral("/halvane.lock"));
}

// Launches with and without a runtime folder put their sockets in different
// places but meet at the one lock, which names the holder's socket.
TEST(SingleInstanceTest, ALaunchFindsTheInstanceThroughTheLockWhereverItsSocketIs)
{
    test::TempHome home;
    const QString lock = home.path() + QStringLiteral("/cache/instance/halvane.lock");
    const QString runtimeSocket = uniqueName(home);
    const QString cacheSocket = home.path() + QStringLiteral("/cache/instance/halvane.socket");
    SingleInstance first(lock, runtimeSocket);
    ASSERT_EQ(first.takeLock(), SingleInstance::Lock::taken);
    ASSERT_TRUE(first.listen());
    QSignalSpy reopens(&first, &SingleInstance::reopenRequested);

    // The later launch asks on its own thread while this one answers.
    std::optional<int> status;
    const std::unique_ptr<QThread> later(QThread::create([&] {
        SingleInstance launch(lock, cacheSocket);
        status = launch.exitStatusUnlessTheInstance();
    }));
    later->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return later->isFinished(); }, 30'000));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(reopens.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(cacheSocket));
}

// The folders above the lock's own are checked as well, links followed:
// another user who may write to one of them could move the lock's folder
// away and so let the next launch become a second instance.
TEST(SingleInstanceTest, ALockBelowAFolderOthersMayChangeIsNotUsed)
{
    const auto makeFolder = [](const QString& folder, mode_t mode) {
        return QDir().mkpath(folder) && ::chmod(QFile::encodeName(folder).constData(), mode) == 0;
    };
    struct Case {
        const char* name;
        // Makes `cache` (the folder above the lock's) and what lies above
        // it below `root`; false when this run cannot (another user's files
        // need root).
        std::function<bool(const QString& root, const QString& cache)> prepare;
        bool usable;
    };
    const Case cases[] = {
        {"folders of the user's own",
         [&](const QString&, const QString& cache) { return makeFolder(cache, 0755); }, true},
        {"a shared folder above that is sticky",
         [&](const QString& root, const QString& cache) {
             return makeFolder(root + QStringLiteral("/home"), 01777) && makeFolder(cache, 0755);
         },
         true},
        {"a folder above that others may write",
         [&](const QString& root, const QString& cache) {
             return makeFolder(root + QStringLiteral("/home"), 0777) && makeFolder(cache, 0755);
         },
         false},
        {"a folder above that a shared group may write",
         [&](const QString& root, const QString& cache) {
             return makeFolder(root + QStringLiteral("/home"), 0775) && giveToSharedGroup(root + QStringLiteral("/home"))
                 && makeFolder(cache, 0755);
         },
         false},
        {"a home that the user's private group may write",
         [&](const QString& root, const QString& cache) {
             return usersGroupIsPrivate() && makeFolder(root + QStringLiteral("/home"), 0755)
                 && makeFolder(root + QStringLiteral("/home/user"), 0775) && makeFolder(cache, 0775);
         },
         true},
        {"the cache folder a link into a folder others may write",
         [&](const QString& root, const QString& cache) {
             const QString shared = root + QStringLiteral("/shared");
             return makeFolder(shared, 0777) && makeFolder(shared + QStringLiteral("/cache"), 0755)
                 && QDir().mkpath(QFileInfo(cache).path())
                 && QFile::link(shared + QStringLiteral("/cache"), cache);
         },
         false},
        {"the cache folder a link to a folder of the user's own",
         [&](const QString& root, const QString& cache) {
             const QString own = root + QStringLiteral("/own");
             return makeFolder(own, 0700) && makeFolder(own + QStringLiteral("/cache"), 0755)
                 && QDir().mkpath(QFileInfo(cache).path()) && QFile::link(own + QStringLiteral("/cache"), cache);
         },
         true},
        {"a link above the cache folder, in a folder others may write",
         [&](const QString& root, const QString& cache) {
             // The link itself could be replaced: "home/user" links to a
             // folder of the user's own, but sits in a shared folder.
             const QString own = root + QStringLiteral("/own");
             return makeFolder(own + QStringLiteral("/.cache"), 0755) && makeFolder(root + QStringLiteral("/home"), 0777)
                 && QFile::link(own, root + QStringLiteral("/home/user")) && QDir(cache).exists();
         },
         false},
        {"a folder above of another user's",
         [&](const QString& root, const QString& cache) {
             return makeFolder(root + QStringLiteral("/home"), 0755) && giveToOtherUser(root + QStringLiteral("/home"))
                 && makeFolder(cache, 0755);
         },
         false},
    };
    for (const Case& c : cases) {
        test::TempHome home;
        const QString cache = home.path() + QStringLiteral("/home/user/.cache");
        if (!c.prepare(home.path(), cache)) {
            ASSERT_NE(::geteuid(), 0u) << c.name;
            continue;   // another user's files need root
        }
        const QString lock = cache + QStringLiteral("/instance/halvane.lock");
        SingleInstance launch(lock, uniqueName(home));
        EXPECT_EQ(launch.takeLock(), c.usable ? SingleInstance::Lock::taken : SingleInstance::Lock::unusable) << c.name;
        EXPECT_EQ(QFileInfo::exists(lock), c.usable) << c.name;
    }
}
