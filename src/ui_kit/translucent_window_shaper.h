#pragma once

#include <QObject>
#include <QRegion>

#include <optional>

class QImage;
class QWidget;

namespace halvane {

// The pixels of `image` that are mostly opaque (alpha of at least
// `TranslucentWindowShaper::kOpaqueAlpha`), as a region; soft shadows and
// faint glows fall outside.
QRegion opaqueRegion(const QImage& image);

// Keeps a translucent top-level window free of black boxes on an X11 desktop
// without a compositing manager: while none runs, the window's shape is
// fitted to what it paints, taken again at each `refresh`; while one runs,
// the window has no shape and blends as drawn. It follows the compositor
// starting and stopping, and applies the shape again to each new native
// window (a shown window).
//
// Use: `new TranslucentWindowShaper(window)` once, and `refresh()` whenever
// the window is resized or its content changes outline.
class TranslucentWindowShaper final : public QObject {
    Q_OBJECT
public:
    static constexpr int kOpaqueAlpha = 96;

    explicit TranslucentWindowShaper(QWidget& window);

    void refresh();
    // The shape last applied; none while a compositor runs.
    std::optional<QRegion> shape() const { return m_shape; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& m_window;
    std::optional<QRegion> m_shape;
    bool m_applied = false;
    bool m_refreshing = false;
};

} // namespace halvane
