#pragma once

#include <QObject>
#include <QRegion>

#include <functional>
#include <optional>

class QWidget;

namespace halvane {

// Whether windows can be laid over a blurred desktop now: a compositor runs
// and the window manager offers blur behind windows.
bool blurOverCompositedDesktop();

// A top-level window's request for blur behind it (see x11_blur_behind.h).
// At each show it asks whether blur is offered (blurOverCompositedDesktop)
// and, where it is, puts `region` on the window (none: the whole window); `refresh()`
// puts it there again when the outline changes. Where blur is offered the
// window's views paint their backdrops more see-through (`isOffered()`,
// read when painting); elsewhere they keep their tinted fill.
//
// Use: `new BlurBehind(window, region)` once.
class BlurBehind final : public QObject {
    Q_OBJECT
public:
    explicit BlurBehind(QWidget& window, std::function<std::optional<QRegion>()> region = {});

    // Whether the window manager offered blur when a window that asks for it
    // was last shown.
    static bool isOffered();

    void refresh();

Q_SIGNALS:
    // The answer of isOffered() changed at this window's show.
    void offeredChanged(bool offered);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& m_window;
    std::function<std::optional<QRegion>()> m_region;
    bool m_offered = false;
    // The region last put on the window (none inside: the whole window).
    std::optional<std::optional<QRegion>> m_applied;
};

} // namespace halvane
