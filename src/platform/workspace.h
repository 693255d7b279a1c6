#pragma once

#include <QMetaType>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

namespace halvane {

class EwmhDesktop;
class ProcessTable;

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

    // The application's workspace (LinuxWorkspace): the one the composition
    // root installed.
    static Workspace& shared();

Q_SIGNALS:
    // An application became the active one.
    void applicationActivated(const halvane::RunningApplication& application);
};

// Linux has no bundle identifiers: an application counts as running while a
// process of its Linux client's name runs (a fixed table from identifier to
// process names; identifiers outside it never run). The front application is
// the process of the window manager's active window, and activating or
// hiding an application activates its top window or iconifies its windows,
// all through EWMH on X11; without an EWMH window manager no application is
// in front and both do nothing. An application has ended when its process
// has. URLs open through the desktop's handlers, or through the executable
// named by HALVANE_URL_OPENER when it is set.
class LinuxWorkspace final : public Workspace {
    Q_OBJECT
public:
    static constexpr const char* kUrlOpenerVariable = "HALVANE_URL_OPENER";

    // Looks processes up in /proc and windows up on $DISPLAY.
    explicit LinuxWorkspace(QObject* parent = nullptr);
    // Looks processes up in `processes` and windows up in `desktop` (none: no
    // windows), which must outlive the workspace.
    explicit LinuxWorkspace(const ProcessTable& processes, EwmhDesktop* desktop = nullptr, QObject* parent = nullptr);
    ~LinuxWorkspace() override;

    // The process names of an identifier's Linux client; empty when unknown.
    static QStringList processNamesOf(const QString& bundleIdentifier);
    // The identifier whose Linux client has one of these names; empty when none.
    static QString bundleIdentifierOf(const QSet<QString>& processNames);

    bool isRunning(const QString& bundleIdentifier) const override;
    std::optional<RunningApplication> frontmostApplication() const override;
    bool isTerminated(const RunningApplication& application) const override;
    void hide(const RunningApplication& application) override;
    void activate(const RunningApplication& application) override;
    bool openURL(const QUrl& url) override;

private:
    std::unique_ptr<ProcessTable> m_ownTable;
    std::unique_ptr<EwmhDesktop> m_ownDesktop;
    const ProcessTable& m_processes;
    EwmhDesktop* m_desktop;
};

} // namespace halvane

Q_DECLARE_METATYPE(halvane::RunningApplication)
