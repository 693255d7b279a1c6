/*
 * Runs scripts through ProcessScriptRunner with small bash files standing in as the runner, and
 * checks a few answers of LinuxWorkspace. An environment variable names the runner, and each test
 * sets it before calling run. The script text goes to the runner's standard input, and its output
 * comes back as the result, or no value when the run fails.
 */
#include "platform/script_runner.h"
#include "platform/workspace.h"

#include "support/temp_home.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace halvane;
using namespace halvane::test;

namespace {

QString writeRunner(TempHome& home, const QByteArray& body)
{
    const QString path = home.path() + QStringLiteral("/runner.sh");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/usr/bin/env bash\n" + body + "\n");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

} // namespace

TEST(ProcessScriptRunner, ScriptGoesInOnStandardInputAndTheResultComesBack)
{
    TempHome home;
    ProcessScriptRunner runner;
    // An empty variable means there is no runner, so run has no value to give.
    home.setEnv(ProcessScriptRunner::kRunnerVariable, QByteArray());
    EXPECT_FALSE(runner.run(QStringLiteral("return 1")).has_value());

    // The cat reads until its input ends, so the runner's input must be closed after the script.
    // The line feed echo adds is not part of the result.
    home.setEnv(ProcessScriptRunner::kRunnerVariable, writeRunner(home, "script=$(cat); echo \"got:$script\"").toUtf8());
    EXPECT_EQ(runner.run(QString::fromUtf8("tell application \"Music\" to next track")),
              QString::fromUtf8("got:tell application \"Music\" to next track"));

    // Output does not count when the exit status is not zero.
    home.setEnv(ProcessScriptRunner::kRunnerVariable, writeRunner(home, "cat >/dev/null; echo oops; exit 1").toUtf8());
    EXPECT_FALSE(runner.run(QStringLiteral("x")).has_value());
}

TEST(ProcessScriptRunner, HungRunnerIsCutOff)
{
    TempHome home;
    // With exec the sleep takes the shell's place, so the process started is the one that hangs.
    home.setEnv(ProcessScriptRunner::kRunnerVariable, writeRunner(home, "exec sleep 30").toUtf8());
    ProcessScriptRunner runner(200);
    EXPECT_FALSE(runner.run(QStringLiteral("x")).has_value());
}

TEST(ProcessScriptRunner, ARunnerWritingPastTheOutputLimitIsCutOff)
{
    TempHome home;
    home.setEnv(ProcessScriptRunner::kRunnerVariable, writeRunner(home, "cat >/dev/null; exec yes").toUtf8());
    // The time limit is long, as yes fills the output limit well before it.
    ProcessScriptRunner runner(20'000);
    EXPECT_FALSE(runner.run(QStringLiteral("x")).has_value());
}

TEST(LinuxWorkspace, ReportsNoApplicationsAndOpensOnlyWebOrFileAddresses)
{
    LinuxWorkspace workspace;
    EXPECT_FALSE(workspace.isRunning(QStringLiteral("com.apple.Music")));
    EXPECT_FALSE(workspace.frontmostApplication().has_value());
    EXPECT_FALSE(workspace.openURL(QUrl(QStringLiteral("javascript:alert(1)"))));
}
