/*
 * Checks how an application identifier is answered as running or not from the names of the
 * processes found. LinuxWorkspace is driven first by a fake table whose names are switched on and
 * off, then by a ProcProcessTable reading a temporary folder laid out like /proc, and last the
 * table alone reads the real one. The workspace asks its table anew on each question, so a change
 * in the table shows in the next answer.
 */
#include "platform/process_table.h"
#include "platform/workspace.h"

#include "support/fake_process_table.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace halvane;
using namespace halvane::test;

namespace {

// Opening for writing creates the file but not its folder, so the folders are made first. A failed
// ASSERT_TRUE leaves only this helper, and it needs the helper to return void.
void writeProcFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(LinuxWorkspace, AnApplicationRunsWhileItsLinuxClientsProcessRuns)
{
    FakeProcessTable processes;
    LinuxWorkspace workspace(processes);
    const QString netEase = QStringLiteral("com.netease.163music");
    const QString spotify = QStringLiteral("com.spotify.client");

    EXPECT_FALSE(workspace.isRunning(netEase));
    processes.setRunning(QStringLiteral("netease-cloud-music"), true);
    EXPECT_TRUE(workspace.isRunning(netEase));
    EXPECT_FALSE(workspace.isRunning(spotify));
    processes.setRunning(QStringLiteral("spotify"), true);
    EXPECT_TRUE(workspace.isRunning(spotify));
    processes.setRunning(QStringLiteral("netease-cloud-music"), false);
    EXPECT_FALSE(workspace.isRunning(netEase));

    // Identifiers without a Linux client never run, whatever runs.
    processes.setRunning(QStringLiteral("com.apple.Music"), true);
    processes.setRunning(QStringLiteral("Music"), true);
    EXPECT_FALSE(workspace.isRunning(QStringLiteral("com.apple.Music")));
    EXPECT_FALSE(workspace.isRunning(QString()));
}

TEST(ProcProcessTable, NamesComeFromCommAndTheProgramFileName)
{
    QTemporaryDir proc;
    // The kernel cuts "comm" to 15 characters: the command line gives the whole name.
    writeProcFile(proc.path() + "/101/comm", "netease-cloud-m\n");
    // The length is given because a plain C string would stop at the first NUL, which separates
    // the arguments: 32 bytes of path + 1 + 12 of option + 1 = 46.
    writeProcFile(proc.path() + "/101/cmdline", QByteArray("/opt/netease/netease-cloud-music\0--no-sandbox\0", 46));
    writeProcFile(proc.path() + "/202/comm", "spotify\n");
    writeProcFile(proc.path() + "/202/cmdline", QByteArray());   // a kernel thread or a zombie
    writeProcFile(proc.path() + "/self/comm", "not-a-process\n");
    QDir().mkpath(proc.path() + "/303");                         // ended while being read

    // Process 202 counts by its comm alone, "self" is no process number and 303 has no files to
    // read, which leaves three names from two processes.
    const QSet<QString> names = ProcProcessTable(proc.path()).runningProcessNames();
    EXPECT_EQ(names, (QSet<QString>{"netease-cloud-m", "netease-cloud-music", "spotify"}));

    ProcProcessTable table(proc.path());
    LinuxWorkspace workspace(table);
    EXPECT_TRUE(workspace.isRunning(QStringLiteral("com.netease.163music")));
    EXPECT_TRUE(workspace.isRunning(QStringLiteral("com.spotify.client")));
}

TEST(ProcProcessTable, TheRealProcFindsThisTestProgram)
{
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    EXPECT_TRUE(ProcProcessTable().runningProcessNames().contains(self));
}
