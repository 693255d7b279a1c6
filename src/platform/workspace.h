#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

namespace halvane {

// One running application as the workspace reports it.
struct RunningApplication {
    qint64 processId = 0;
    QString bundleIdentifier;   // empty when the application has none

    bool operator==(const RunningApplication&) const = default;
};

// The desktop's running applications and URL opening. Queries may be made
// from any thread; commands and the activation signal belong to the GUI
// thread.
class Workspace : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Whether at least one running application has this bundle identifier.
    virtual bool isRunning(const QString& bundleIdentifier) const = 0;
    virtual std::optional<RunningApplication> frontmostApplication() const = 0;
    virtual bool isTerminated(const RunningApplication& application) const = 0;
    virtual void hide(const RunningApplication& application) = 0;
    virtual void activate(const RunningApplication& application) = 0;
    virtual bool openURL(const QUrl& url) = 0;

    // The application's workspace (LinuxWorkspace).
    static Workspace& shared();

Q_SIGNALS:
    // An application became the active one.
    void applicationActivated(const halvane::RunningApplication& application);
};

// Linux has no bundle identifiers: no application is reported running or in
// front, and URLs open through the desktop's handlers, or through the
// executable named by HALVANE_URL_OPENER when it is set.
class LinuxWorkspace final : public Workspace {
    Q_OBJECT
public:
    static constexpr const char* kUrlOpenerVariable = "HALVANE_URL_OPENER";

    using Workspace::Workspace;

    bool isRunning(const QString&) const override { return false; }
    std::optional<RunningApplication> frontmostApplication() const override { return std::nullopt; }
    bool isTerminated(const RunningApplication&) const override { return true; }
    void hide(const RunningApplication&) override {}
    void activate(const RunningApplication&) override {}
    bool openURL(const QUrl& url) override;
};

} // namespace halvane

Q_DECLARE_METATYPE(halvane::RunningApplication)
