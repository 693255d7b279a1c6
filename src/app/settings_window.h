#pragma once

#include "app/settings_view.h"

#include <QWidget>

class QScrollArea;

namespace halvane {

// The settings window "Halvane 系统设置": titled and closable only, sized to
// its view but never taller than its screen's available area, where the
// view scrolls. Closing hides it; it is shown again with its state, fully
// on screen. When the labs gesture completes, the version label and its
// toast stay in view however the view's height changed.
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
    QScrollArea* scrollArea() const { return m_scroll; }

    // Brings the window to the front with focus, centred on its screen the
    // first time, and moved back inside the screen's available area.
    void present();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Sizes the window to the view within the available area and, once
    // shown (or when `move` is set), moves it inside that area.
    void fitToScreen(bool move = false);
    QRect availableArea() const;
    QMargins frameMargins() const;
    // After the labs gesture: the view takes its new height at once and the
    // tapped label and its toast are scrolled into view.
    void keepFooterInView();

    SettingsView* m_view = nullptr;
    QScrollArea* m_scroll = nullptr;
    bool m_placed = false;
};

} // namespace halvane
