#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace halvane {

class ScriptRunner;
class Workspace;

// The way to the Music app: whether it runs, and its scripts, each run off
// the GUI thread with the output handed back on it.
class MusicAppBridge {
public:
    // The Music app's bundle identifier.
    static inline const QString kMusicAppBundleId = QStringLiteral("com.apple.Music");

    virtual ~MusicAppBridge() = default;

    virtual bool isMusicAppRunning() const = 0;
    // The script's output trimmed of white space at both ends; none when the
    // script could not be run (or its runner timed out). A caller that does
    // not want the output may drop the task: the script still runs.
    virtual QCoro::Task<std::optional<QString>> run(QString script) = 0;
};

// The application's bridge: the workspace says whether the app runs, the
// script runner (with its time limit) runs scripts on worker threads.
class ScriptRunnerMusicAppBridge final : public MusicAppBridge {
public:
    ScriptRunnerMusicAppBridge(ScriptRunner& runner, Workspace& workspace);

    // The application's bridge, the one the composition root built.
    static ScriptRunnerMusicAppBridge& shared();

    bool isMusicAppRunning() const override;
    QCoro::Task<std::optional<QString>> run(QString script) override;

private:
    ScriptRunner& m_runner;
    Workspace& m_workspace;
};

} // namespace halvane
