#pragma once

#include <QString>

#include <optional>

namespace halvane {

// Runs an AppleScript text and gives back its text result. Blocks the calling
// thread while the script runs, so callers run it off the GUI thread.
class ScriptRunner {
public:
    virtual ~ScriptRunner() = default;

    // The script's text result; nothing when the script cannot be compiled
    // or run, takes too long, or gives no text.
    virtual std::optional<QString> run(const QString& source) = 0;

    // Whether a script could run at all; when not, callers skip the work
    // that only prepares one (looking the player up among the processes).
    virtual bool canRun() const { return true; }

    // The application's runner (ProcessScriptRunner): the one the composition
    // root installed.
    static ScriptRunner& shared();
};

// The Linux runner: the executable named by HALVANE_SCRIPT_RUNNER gets the
// script on standard input and writes the result to standard output. When
// the variable is unset every script fails, as a failed script does.
class ProcessScriptRunner final : public ScriptRunner {
public:
    static constexpr const char* kRunnerVariable = "HALVANE_SCRIPT_RUNNER";
    // A runner that has not answered by then is killed and counts as failed.
    static constexpr int kTimeLimitMs = 8000;

    explicit ProcessScriptRunner(int timeLimitMs = kTimeLimitMs) : m_timeLimitMs(timeLimitMs) {}

    std::optional<QString> run(const QString& source) override;
    // Only while HALVANE_SCRIPT_RUNNER names a runner.
    bool canRun() const override;

private:
    int m_timeLimitMs;
};

} // namespace halvane
