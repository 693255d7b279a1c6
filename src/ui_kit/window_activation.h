#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class QWindow;

namespace halvane {

// Bringing this application's windows to the front after another program
// had the focus (a browser login, the Spotify app).
class WindowActivation final : public QObject {
    Q_OBJECT
public:
    // Follows the focus to remember the last active top-level window.
    explicit WindowActivation(QObject* parent = nullptr);

    // A shown window leaves the minimized state, is raised and asks for the
    // focus; a hidden or missing one stays as it is.
    static void bringForward(QWidget* window);

    // The last top-level window of this application that had the focus;
    // none once it is gone.
    QWidget* lastActiveWindow() const { return m_last; }

    // Brings the last active window forward (see bringForward).
    void bringLastActiveForward();

private:
    void remember(QWindow* window);

    QPointer<QWidget> m_last;
};

} // namespace halvane
