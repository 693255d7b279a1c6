/*
 * Checks how tools are found, run, limited and stopped, using real shell scripts in a temporary
 * folder. ToolLocator turns a name into a path, or an empty string when there is none, and
 * ToolRunner takes that path and reports an outcome. The tests cover the ways a run can end: by
 * itself, by never starting, by too much output or by its time limit. Several scripts would run
 * for 30 seconds or forever if they were not stopped.
 */
#include "platform/tool_locator.h"
#include "platform/tool_runner.h"

#include "support/temp_home.h"
#include "support/tool_folder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

using namespace halvane;

namespace {

class ToolRunnerTest : public ::testing::Test {
protected:
    QString tool(const QString& name) { return ToolLocator::locate(name); }

    test::TempHome home;
    // Takes home in its constructor, so home has to be declared first.
    test::ToolFolder tools{home};
};

} // namespace

TEST(ToolLocator, FolderListPutsTheCallersFoldersFirstAndTheVariableReplacesIt)
{
    test::TempHome home;
    home.setEnv(ToolLocator::kFoldersVariable, "");
    EXPECT_EQ(ToolLocator::searchFolders({QStringLiteral("/opt/x/bin"), QStringLiteral("/usr/local/bin")}),
              (QStringList{QStringLiteral("/opt/x/bin"), QStringLiteral("/usr/local/bin"),
                           QDir::homePath() + QStringLiteral("/.local/bin"), QStringLiteral("/usr/bin")}));

    // The empty entry between the colons is dropped, the slash at the end goes, and the caller's
    // own folder is left out as well.
    home.setEnv(ToolLocator::kFoldersVariable, "/first::/second/");
    EXPECT_EQ(ToolLocator::searchFolders({QStringLiteral("/opt/x/bin")}),
              (QStringList{QStringLiteral("/first"), QStringLiteral("/second")}));
}

TEST_F(ToolRunnerTest, LocatesOnlyExecutableFilesAndLooksAgainOnEveryUse)
{
    EXPECT_EQ(tool(QStringLiteral("ncm-cli")), QString());

    // Has the right name and place but no permission to execute.
    QFile plain(tools.path() + QStringLiteral("/ncm-cli"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    EXPECT_EQ(tool(QStringLiteral("ncm-cli")), QString()) << "a file that cannot run is no tool";

    // The same name is found now, although the two searches before it failed, so a miss must not
    // be remembered.
    tools.addTool(QStringLiteral("ncm-cli"), "{}");
    EXPECT_EQ(tool(QStringLiteral("ncm-cli")), tools.path() + QStringLiteral("/ncm-cli"));
}

TEST_F(ToolRunnerTest, PassesArgumentsWithoutAShellAndReadsAllOutput)
{
    // 300 KB of output: more than a pipe holds, so the reader must drain it.
    tools.addScript(QStringLiteral("talker"), "head -c 300000 /dev/zero | tr '\\0' 'x'\nexit 3");
    // A shell would split the first value, run the command in the second and expand the third; the
    // script has to receive all four unchanged.
    const QStringList arguments{QStringLiteral("a b"), QStringLiteral("$(touch pwned)"), QStringLiteral("*"),
                                QStringLiteral("中文")};
    const ToolRun run = QCoro::waitFor(ToolRunner::run(tool(QStringLiteral("talker")), arguments, 5000));

    EXPECT_EQ(run.outcome, ToolRun::Outcome::exited);
    // Exiting with 3 still counts as having exited, with all output kept; only succeeded() tells
    // it from a good run.
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_FALSE(run.succeeded());
    EXPECT_EQ(run.output.size(), 300000);
    EXPECT_EQ(tools.invocations(QStringLiteral("talker")), QList<QStringList>{arguments});
    EXPECT_FALSE(QFile::exists(QDir::currentPath() + QStringLiteral("/pwned")));
}

TEST_F(ToolRunnerTest, AToolWritingPastTheOutputLimitIsStoppedAndItsOutputDropped)
{
    tools.addScript(QStringLiteral("endless"), "exec yes");
    const ToolRun run = QCoro::waitFor(ToolRunner::run(tool(QStringLiteral("endless")), {}, 20'000));
    EXPECT_EQ(run.outcome, ToolRun::Outcome::outputTooLarge);
    EXPECT_TRUE(run.output.isEmpty());
    EXPECT_FALSE(run.ranToEnd());

    // Output right at the limit is still a report.
    tools.addScript(QStringLiteral("full"), "head -c " + QByteArray::number(ToolRunner::kMaximumOutputBytes) + " /dev/zero");
    const ToolRun full = QCoro::waitFor(ToolRunner::run(tool(QStringLiteral("full")), {}, 20'000));
    EXPECT_EQ(full.outcome, ToolRun::Outcome::exited);
    EXPECT_EQ(full.output.size(), ToolRunner::kMaximumOutputBytes);
}

TEST_F(ToolRunnerTest, MissingAndUnlaunchableToolsFailWithoutRunning)
{
    // An empty path is missing, while a path with no file behind it is tried and fails to launch.
    EXPECT_EQ(QCoro::waitFor(ToolRunner::run(QString(), {}, 1000)).outcome, ToolRun::Outcome::missing);
    EXPECT_EQ(ToolRunner::runBlocking(tools.path() + QStringLiteral("/absent"), {}, 1000).outcome,
              ToolRun::Outcome::launchFailed);
    EXPECT_FALSE(ToolRunner::startDetached(QString(), {}, 1000));
}

TEST_F(ToolRunnerTest, AToolThatHangsIsStoppedWithWhatItStartedAtItsTimeLimit)
{
    const QString marker = tools.path() + QStringLiteral("/grandchild-alive");
    // The tool starts a child of its own that would write the marker later.
    tools.addScript(QStringLiteral("hang"), "echo partial\n(sleep 2; touch '" + marker.toUtf8() + "') &\nsleep 30");
    QElapsedTimer clock;
    clock.start();
    const ToolRun run = QCoro::waitFor(ToolRunner::run(tool(QStringLiteral("hang")), {}, 300));

    EXPECT_EQ(run.outcome, ToolRun::Outcome::timedOut);
    EXPECT_TRUE(run.output.isEmpty()) << "a timed-out run is a failed one";
    EXPECT_LT(clock.elapsed(), 5000);
    // Together with the 300 ms before it, this waits past the moment the marker would have been
    // written.
    QTest::qWait(2500);
    EXPECT_FALSE(QFile::exists(marker));
}

TEST_F(ToolRunnerTest, DetachedCommandsRunAndAreStoppedAtTheirTimeLimit)
{
    const QString stopped = tools.path() + QStringLiteral("/stopped");
    // Bash runs a trap only after the command in the foreground has ended, but wait is interrupted
    // at once. So the sleep goes to the background, and the file shows that the script was asked
    // to end with TERM.
    tools.addScript(QStringLiteral("slow"),
                    "trap \"touch '" + stopped.toUtf8() + "'; exit 1\" TERM\nsleep 30 &\nwait");
    ASSERT_TRUE(ToolRunner::startDetached(tool(QStringLiteral("slow")), {QStringLiteral("pause")}, 300));

    // The script runs on its own, so the test polls for its traces instead of waiting for a
    // result.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !tools.invocations(QStringLiteral("slow")).isEmpty(); }, 5000));
    EXPECT_EQ(tools.invocations(QStringLiteral("slow")).value(0), QStringList{QStringLiteral("pause")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(stopped); }, 5000));
}

TEST(ToolRunner, ValuesStartingWithADashAreUnsafe)
{
    // A dash inside a value and an empty value are both accepted; only a leading dash makes the
    // list fail.
    EXPECT_TRUE(ToolRunner::areSafeValues({QStringLiteral("abc"), QStringLiteral("12-3"), QString()}));
    EXPECT_FALSE(ToolRunner::areSafeValues({QStringLiteral("abc"), QStringLiteral("--help")}));
    EXPECT_FALSE(ToolRunner::areSafeValues({QStringLiteral("-5")}));
}
