#include "ui_kit/translucent_window_shaper.h"

#include "ui_kit/compositor_monitor.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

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
    connect(&CompositorMonitor::shared(), &CompositorMonitor::activeChanged, this, &TranslucentWindowShaper::refresh);
}

void TranslucentWindowShaper::refresh()
{
    if (CompositorMonitor::shared().isActive()) {
        if (!m_window.mask().isEmpty())
            m_window.clearMask();
        return;
    }
    if (!m_window.isVisible())
        return;
    QRegion painted = opaqueRegion(m_window.grab().toImage());
    // An empty shape would mean none at all: keep a single pixel instead.
    if (painted.isEmpty())
        painted = QRegion(0, 0, 1, 1);
    if (painted != m_window.mask())
        m_window.setMask(painted);
}

} // namespace halvane
