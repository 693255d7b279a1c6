#pragma once

#include <QList>
#include <QObject>

class QWidget;

namespace halvane {

// The backdrop of a window laid on the system's blur material (the settings
// window). Where windows can be laid over a blurred desktop
// (blurOverCompositedDesktop) when the backdrop is made, before the window's
// first show, the window turns translucent, `surfaces` (widgets that would fill it
// opaquely: a scroll area's viewport and content) stop filling, and the
// window is painted with a see-through fill of its palette's window colour
// over the blur, which covers the whole window. Elsewhere the window keeps
// its plain, opaque background.
class BlurBackdrop final : public QObject {
    Q_OBJECT
public:
    static constexpr double kFillOpacity = 0.8;

    BlurBackdrop(QWidget& window, const QList<QWidget*>& surfaces);

    bool isSeeThrough() const { return m_seeThrough; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& m_window;
    bool m_seeThrough = false;
};

} // namespace halvane
