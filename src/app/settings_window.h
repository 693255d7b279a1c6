#pragma once

#include "app/settings_view.h"

#include <QWidget>

class QScrollArea;

namespace halvane {

// The settings window "Halvane 系统设置": titled and closable only, sized to
// its view but never taller than its screen's available area; there the
// view's groups scroll between its header and its footer, which stay whole
// in view. Closing hides it; it is shown again with its state, fully on
// screen, and it is fitted again whenever the view's height changes.
class SettingsWindow final : public QWidget {
    Q_OBJECT
public:
    // Room kept for the title bar until the window system reports its frame.
    static constexpr int kAssumedTitleBarHeight = 40;

    explicit SettingsWindow(SettingsView::Dependencies dependencies, QWidget* parent = nullptr);

    // Where a window showing a view of `content` goes on `available`, its
    // frame (`frame` around the client area) starting at `origin`: the
    // client size (the view's, no taller than the area leaves, wider by
    // `scrollBarWidth` when it scrolls) and the frame's origin moved inside
    // the area. An empty area changes nothing.
    struct Fit {
        QPoint origin;
        QSize size;
        bool scrolls = false;
    };
    static Fit fit(const QSize& content, int scrollBarWidth, const QMargins& frame, const QRect& available,
                   const QPoint& origin);

    SettingsView& view() const { return *m_view; }
    QScrollArea* scrollArea() const { return m_view->scrollArea(); }

    // Brings the window to the front with focus, centred on its screen the
    // first time, and moved back inside the screen's available area.
    void present();

private:
    // Sizes the window to the view within the available area and, once
    // shown (or when `move` is set), moves it inside that area.
    void fitToScreen(bool move = false);
    QRect availableArea() const;
    QMargins frameMargins() const;

    SettingsView* m_view = nullptr;
    bool m_placed = false;
};

} // namespace halvane
