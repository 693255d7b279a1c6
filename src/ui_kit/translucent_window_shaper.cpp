#include "ui_kit/translucent_window_shaper.h"

#include "ui_kit/compositor_monitor.h"
#include "ui_kit/x11_window_shape.h"

#include <QEvent>
#include <QImage>
#include <QPixmap>
#include <QScopedValueRollback>
#include <QWidget>
#include <QWindow>

#include <vector>

namespace halvane {

QRegion opaqueRegion(const QImage& source)
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const double scale = image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1.0;
    // One rectangle per run of opaque pixels, row by row: already in the
    // banded order a region is built from.
    std::vector<QRect> runs;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int x = 0;
        while (x < image.width()) {
            while (x < image.width() && qAlpha(row[x]) < TranslucentWindowShaper::kOpaqueAlpha)
                ++x;
            const int start = x;
            while (x < image.width() && qAlpha(row[x]) >= TranslucentWindowShaper::kOpaqueAlpha)
                ++x;
            if (x > start)
                runs.emplace_back(start, y, x - start, 1);
        }
    }
    QRegion region;
    region.setRects(runs.data(), int(runs.size()));
    if (scale == 1.0)
        return region;
    QRegion scaled;
    for (const QRect& rect : region) {
        scaled += QRect(QPoint(int(rect.left() / scale), int(rect.top() / scale)),
                        QPoint(int((rect.right() + 1) / scale + 0.999) - 1, int((rect.bottom() + 1) / scale + 0.999) - 1));
    }
    return scaled;
}

TranslucentWindowShaper::TranslucentWindowShaper(QWidget& window)
    : QObject(&window)
    , m_window(window)
{
    window.installEventFilter(this);
    connect(&CompositorMonitor::shared(), &CompositorMonitor::activeChanged, this, &TranslucentWindowShaper::refresh);
}

void TranslucentWindowShaper::refresh()
{
    // A hidden window is shaped when it is shown; rendering the window may
    // lay out its content, which asks for a refresh again.
    if (!m_window.isVisible() || m_refreshing)
        return;
    const QScopedValueRollback refreshing(m_refreshing, true);
    std::optional<QRegion> shape;
    if (!CompositorMonitor::shared().isActive()) {
        shape = opaqueRegion(m_window.grab().toImage());
        // An empty shape would show nothing at all, not even a new outline.
        if (shape->isEmpty())
            shape = QRegion(0, 0, 1, 1);
    }
    if (m_applied && shape == m_shape)
        return;
    // The X server takes a new shape at once, but the frame it was taken
    // from reaches the window only when the backing store is next flushed:
    // until then the old frame would show cut to the new outline, or pixels
    // no frame paints now where that outline is wider. So the new frame is
    // painted and flushed first and the shape follows it at once.
    if (shape && m_applied && m_window.windowHandle() && m_window.windowHandle()->isExposed())
        m_window.repaint();
    m_shape = shape;
    m_applied = true;
    setWindowShape(m_window, WindowShapeKind::bounding, m_shape);
}

bool TranslucentWindowShaper::eventFilter(QObject* watched, QEvent* event)
{
    // A change of window flags makes a new native window, without a shape.
    if (watched == &m_window && event->type() == QEvent::Show) {
        m_applied = false;
        refresh();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace halvane
