#pragma once

#include "app/settings_view.h"

#include <QWidget>

class QScrollArea;

namespace halvane {

// The settings window "Halvane 系统设置": titled and closable only, sized to
// its view but never taller than its screen's available area, where the
// view scrolls. Closing hides it; it is shown again with its state, fully
// on screen.
class SettingsWindow final : public QWidget {
    Q_OBJECT
public:
    // Room kept for the title bar until the window system reports its frame.
    static constexpr int kAssumedTitleBarHeight = 40;

    explicit SettingsWindow(SettingsView::Dependencies dependencies, QWidget* parent = nullptr);

    SettingsView& view() const { return *m_view; }
    QScrollArea* scrollArea() const { return m_scroll; }

    // Brings the window to the front with focus, centred on its screen the
    // first time, and moved back inside the screen's available area.
    void present();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Sizes the window to the view, within the available height.
    void fitToScreen();
    // Moves the window's frame inside the available area.
    void keepOnScreen();
    QRect availableArea() const;
    QMargins frameMargins() const;

    SettingsView* m_view = nullptr;
    QScrollArea* m_scroll = nullptr;
    bool m_placed = false;
};

} // namespace halvane
