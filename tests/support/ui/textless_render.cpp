/*
 * Finds the text a widget paints and measures how well it stands out, by comparing two pictures of
 * the widget, one with text and one without. The textless one comes from rendering into a paint
 * device whose engine passes on all drawing but text. Pixels that differ are joined into runs, and
 * each run gets a box and its lowest contrast against the textless picture. faintTextsOf() ties
 * these steps together and returns the texts below a wanted contrast. The pictures are compared
 * pixel by pixel, so they must match in scale, and the widget must look the same in both.
 */
#include "support/ui/textless_render.h"

#include "ui_kit/readable_color.h"

#include <QGraphicsEffect>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace halvane::test {

namespace {

// A paint engine that hands every drawing call on to a plain painter on an
// image, except text, which it drops.
class TextlessEngine final : public QPaintEngine {
public:
    // Claims all features, so that QPainter hands calls over as they are and does not emulate some
    // of them. The image is held by reference and must outlive the engine.
    explicit TextlessEngine(QImage& target) : QPaintEngine(AllFeatures), m_target(target) {}

    bool begin(QPaintDevice*) override
    {
        // The inner painter is new here and has no clip yet, so the system clip becomes its first
        // one.
        m_painter.begin(&m_target);
        keepToSystemClip();
        return true;
    }
    bool end() override { return m_painter.end(); }
    Type type() const override { return User; }

    void updateState(const QPaintEngineState& state) override
    {
        // Only what changed since the last call is copied. The transform is set before the clips,
        // because a clip region or path is read in the coordinates of the transform in force when
        // it is set.
        const DirtyFlags dirty = state.state();
        if (dirty & DirtyPen)
            m_painter.setPen(state.pen());
        if (dirty & DirtyBrush)
            m_painter.setBrush(state.brush());
        if (dirty & DirtyBrushOrigin)
            m_painter.setBrushOrigin(state.brushOrigin());
        if (dirty & DirtyFont)
            m_painter.setFont(state.font());
        if (dirty & DirtyBackground)
            m_painter.setBackground(state.backgroundBrush());
        if (dirty & DirtyBackgroundMode)
            m_painter.setBackgroundMode(state.backgroundMode());
        if (dirty & DirtyTransform)
            m_painter.setTransform(state.transform());
        if (dirty & DirtyHints) {
            // Setting hints only adds to those already on, so the old ones are cleared first;
            // otherwise antialiasing, once on, would stay on after the widget turned it off.
            m_painter.setRenderHints(m_painter.renderHints(), false);
            m_painter.setRenderHints(state.renderHints(), true);
        }
        if (dirty & DirtyCompositionMode)
            m_painter.setCompositionMode(state.compositionMode());
        if (dirty & DirtyOpacity)
            m_painter.setOpacity(state.opacity());
        if (dirty & DirtyClipRegion) {
            clip(state.clipOperation(), [&](Qt::ClipOperation op) { m_painter.setClipRegion(state.clipRegion(), op); });
        }
        if (dirty & DirtyClipPath) {
            clip(state.clipOperation(), [&](Qt::ClipOperation op) { m_painter.setClipPath(state.clipPath(), op); });
        }
        if (dirty & DirtyClipEnabled) {
            // Turning clipping off would also lift the limit of the system clip, so that one is
            // put back at once.
            m_painter.setClipping(state.isClipEnabled());
            if (!state.isClipEnabled())
                keepToSystemClip();
        }
    }

    // Like the other drawing calls, syncs first: the system clip may have changed since the last
    // call without any state update.
    void drawRects(const QRect* rects, int count) override { sync(); m_painter.drawRects(rects, count); }
    void drawRects(const QRectF* rects, int count) override { sync(); m_painter.drawRects(rects, count); }
    void drawLines(const QLine* lines, int count) override { sync(); m_painter.drawLines(lines, count); }
    void drawLines(const QLineF* lines, int count) override { sync(); m_painter.drawLines(lines, count); }
    void drawEllipse(const QRectF& r) override { sync(); m_painter.drawEllipse(r); }
    void drawEllipse(const QRect& r) override { sync(); m_painter.drawEllipse(r); }
    void drawPath(const QPainterPath& path) override { sync(); m_painter.drawPath(path); }
    void drawPoints(const QPointF* points, int count) override { sync(); m_painter.drawPoints(points, count); }
    void drawPoints(const QPoint* points, int count) override { sync(); m_painter.drawPoints(points, count); }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override { polygon(points, count, mode); }
    void drawPolygon(const QPoint* points, int count, PolygonDrawMode mode) override { polygon(points, count, mode); }
    void drawPixmap(const QRectF& r, const QPixmap& pixmap, const QRectF& source) override
    {
        sync();
        m_painter.drawPixmap(r, pixmap, source);
    }
    void drawImage(const QRectF& r, const QImage& image, const QRectF& source, Qt::ImageConversionFlags flags) override
    {
        sync();
        m_painter.drawImage(r, image, source, flags);
    }
    void drawTiledPixmap(const QRectF& r, const QPixmap& pixmap, const QPointF& offset) override
    {
        sync();
        m_painter.drawTiledPixmap(r, pixmap, offset);
    }
    // Left empty on purpose: this is where text is dropped. Letters drawn as a painter path, or
    // already part of a pixmap, arrive through the other calls and stay in the picture.
    void drawTextItem(const QPointF&, const QTextItem&) override {}

private:
    template <typename Point>
    void polygon(const Point* points, int count, PolygonDrawMode mode)
    {
        sync();
        // A polyline is open and has no fill, so it needs a call of its own; of the closed shapes,
        // only the winding mode asks for the winding fill.
        if (mode == PolylineMode)
            m_painter.drawPolyline(points, count);
        else
            m_painter.drawPolygon(points, count, mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
    }

    template <typename SetClip>
    void clip(Qt::ClipOperation op, SetClip set)
    {
        // An intersection can only shrink a clip that is already inside the system clip, so it
        // needs no more work. Replacing or removing the clip can let drawing out of it, so the
        // system clip is applied again afterwards.
        if (op == Qt::NoClip) {
            m_painter.setClipping(false);
        } else {
            set(op);
            if (op == Qt::IntersectClip)
                return;
        }
        keepToSystemClip();
    }

    // Each widget of the tree is drawn within the region it is given, set
    // between its paints: a new region starts from it alone.
    void sync()
    {
        // Nothing to do while the region is the one last applied. If it has changed, the old clip
        // belongs to another widget's paint and is dropped first, since intersecting with it could
        // leave nothing to draw in.
        if (systemClip() == m_system)
            return;
        m_painter.setClipping(false);
        keepToSystemClip();
    }

    // The widget being drawn may paint only within the region it was given.
    void keepToSystemClip()
    {
        const QRegion system = systemClip();
        // Remembered even when empty, so that sync() does not take the same region for a new one.
        // An empty region sets no limit.
        m_system = system;
        if (system.isEmpty())
            return;
        // The system clip is in device coordinates, so it is set under an identity transform and
        // the widget's own is restored after. Under a shift of 10,0 it would otherwise land 10
        // pixels too far right.
        const QTransform transform = m_painter.transform();
        m_painter.setTransform(QTransform());
        // Narrows a clip the widget has set; with none in force there is nothing to intersect, so
        // the region becomes the clip.
        m_painter.setClipRegion(system, m_painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
        m_painter.setTransform(transform);
    }

    QImage& m_target;
    QPainter m_painter;
    QRegion m_system;
};

// Paint device that joins an image to the textless engine. The image is declared before the
// engine, which keeps a reference to it: members are built in that order and destroyed in reverse.
class TextlessCanvas final : public QPaintDevice {
public:
    explicit TextlessCanvas(const QSize& size) : image(size, QImage::Format_ARGB32_Premultiplied), m_engine(image)
    {
        // A new QImage holds undefined pixels, and whatever the widget leaves unpainted would show
        // them.
        image.fill(Qt::transparent);
    }
    ~TextlessCanvas() override = default;
    QPaintEngine* paintEngine() const override { return &m_engine; }

    QImage image;

protected:
    // Answers from the image, so the widget is laid out on the canvas as on the image itself. The
    // device pixel ratio is fixed at 1: one point of the widget is one pixel here.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return image.width();
        case PdmHeight: return image.height();
        case PdmWidthMM: return image.widthMM();
        case PdmHeightMM: return image.heightMM();
        case PdmNumColors: return image.colorCount();
        case PdmDepth: return image.depth();
        case PdmDpiX: return image.logicalDpiX();
        case PdmDpiY: return image.logicalDpiY();
        case PdmPhysicalDpiX: return image.physicalDpiX();
        case PdmPhysicalDpiY: return image.physicalDpiY();
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return QPaintDevice::metric(metric);
        }
    }

private:
    // Mutable because paintEngine() is const but has to return an engine that can be changed.
    mutable TextlessEngine m_engine;
};

constexpr double kLeastInk = 1.5;

double contrastOf(QRgb a, QRgb b)
{
    // QColor made from a QRgb ignores alpha and counts as opaque, which suits the RGB32 pictures
    // compared here.
    return contrastRatio(QColor(a), QColor(b));
}

} // namespace

QImage grabWithoutText(QWidget& widget)
{
    // Sized in the widget's points, so it matches a grab pixel for pixel where the widget's device
    // pixel ratio is 1.
    TextlessCanvas canvas(widget.size());
    // The window background and children are drawn too, so that what remains different from a grab
    // is the text.
    widget.render(&canvas, QPoint(), QRegion(widget.rect()),
                  QWidget::DrawWindowBackground | QWidget::DrawChildren | QWidget::IgnoreMask);
    return canvas.image.convertToFormat(QImage::Format_RGB32);
}

QList<PaintedText> paintedTexts(const QImage& shownPicture, const QImage& textlessPicture, int gap)
{
    // One format for both, so pixels compare channel by channel; the common width and height keep
    // the reads inside both pictures.
    const QImage shown = shownPicture.convertToFormat(QImage::Format_RGB32);
    const QImage textless = textlessPicture.convertToFormat(QImage::Format_RGB32);
    const int w = std::min(shown.width(), textless.width());
    const int h = std::min(shown.height(), textless.height());
    // Ink: pixels the text changed more than a faint antialiased edge does.
    const auto inked = [&](int x, int y) {
        const QRgb a = shown.pixel(x, y);
        const QRgb b = textless.pixel(x, y);
        // The channel that changed most decides: a difference of 24 is not ink, 25 is. Taking the
        // largest keeps coloured text that differs in one channel only.
        return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))})
            > 24;
    };
    // Runs: ink pixels joined to their neighbours `gap` pixels across and
    // one pixel up or down.
    QList<int> run(qsizetype(w) * h, -1);
    QList<QRect> boxes;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!inked(x, y) || run[y * w + x] >= 0)
                continue;
            // The id is the run's index in `boxes`, appended once the run is complete. Pixels are
            // marked when queued, not when taken out, so none is queued twice. The explicit list
            // replaces recursion, which could go very deep on a large run.
            const int id = int(boxes.size());
            QRect box(x, y, 1, 1);
            QList<QPoint> pending{{x, y}};
            run[y * w + x] = id;
            while (!pending.isEmpty()) {
                const QPoint p = pending.takeLast();
                box |= QRect(p, QSize(1, 1));
                // The reach is `gap` columns and two rows. With a gap of 3, ink at x = 10 and x =
                // 13 is one run, so the letters of a word join; the dot of an i joins its stem
                // across one blank row.
                for (int dy = -2; dy <= 2; ++dy) {
                    for (int dx = -gap; dx <= gap; ++dx) {
                        const int nx = p.x() + dx;
                        const int ny = p.y() + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h || run[ny * w + nx] >= 0 || !inked(nx, ny))
                            continue;
                        run[ny * w + nx] = id;
                        pending.append({nx, ny});
                    }
                }
            }
            boxes.append(box);
        }
    }
    QList<PaintedText> texts;
    for (int id = 0; id < boxes.size(); ++id) {
        const QRect& box = boxes.at(id);
        QRgb ink = 0;
        double strongest = 0;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x) {
                // Boxes of different runs can overlap, so pixels of another run are passed over.
                if (run[y * w + x] != id)
                    continue;
                const double c = contrastOf(shown.pixel(x, y), textless.pixel(x, y));
                // Edges of letters are blended with what lies below, so the pixel that stands out
                // most is taken as the text's real colour.
                if (c > strongest) {
                    strongest = c;
                    ink = shown.pixel(x, y);
                }
            }
        }
        // Ink that hardly stands from what it covers is no text: a picture
        // drawn a shade apart, a turning record caught a step on.
        if (strongest < kLeastInk)
            continue;
        // The ink is measured against each textless pixel in the box, also those between the
        // letters, and the lowest ratio counts. White text running from a black area onto a light
        // grey one is thus judged by the grey.
        double worst = 21;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x)
                worst = std::min(worst, contrastOf(ink, textless.pixel(x, y)));
        }
        texts.append({box, worst});
    }
    return texts;
}

std::string describe(const QList<PaintedText>& texts)
{
    // Each text starts on a new line, as in "4.50:1 at 12,8 60x14", so the result can follow a
    // heading; no texts give an empty string.
    QString text;
    for (const PaintedText& t : texts) {
        text += QStringLiteral("\n  %1:1 at %2,%3 %4x%5")
                    .arg(t.contrast, 0, 'f', 2)
                    .arg(t.box.x())
                    .arg(t.box.y())
                    .arg(t.box.width())
                    .arg(t.box.height());
    }
    return text.toStdString();
}

QList<PaintedText> faintTextsOf(QWidget& widget, double minimum, const QRect& area)
{
    const QRect within = area.isEmpty() ? widget.rect() : area;
    // Effects (a cross-fade's opacity) draw through pictures of their own:
    // both pictures are taken without them, as they look at rest.
    QList<QGraphicsEffect*> effects;
    // Looks at the widget's descendants, not the widget itself. Only effects that are on are
    // noted, so that those already off stay off when the list is turned on again.
    for (QWidget* w : widget.findChildren<QWidget*>()) {
        if (w->graphicsEffect() && w->graphicsEffect()->isEnabled()) {
            effects.append(w->graphicsEffect());
            w->graphicsEffect()->setEnabled(false);
        }
    }
    const QImage shown = widget.grab().toImage();
    const QImage textless = grabWithoutText(widget);
    // Put back as soon as both pictures exist, before any measuring, so the widget is left as it
    // was found.
    for (QGraphicsEffect* effect : std::as_const(effects))
        effect->setEnabled(true);
    const QList<PaintedText> texts = paintedTexts(shown, textless);
    // The variable's value is the folder for the pictures. The counter is shared by all calls in
    // the process and raised once per pair, giving contrast_1.png and contrast_1_textless.png.
    // Saving does not create the folder, so it has to exist.
    if (qEnvironmentVariableIsSet("HALVANE_CONTRAST_LOG")) {
        qInfo("%s: %s", qPrintable(widget.metaObject()->className()), describe(texts).c_str());
        const QString folder = qEnvironmentVariable("HALVANE_CONTRAST_LOG");
        static int picture = 0;
        shown.save(QStringLiteral("%1/contrast_%2.png").arg(folder).arg(++picture));
        textless.save(QStringLiteral("%1/contrast_%2_textless.png").arg(folder).arg(picture));
    }
    QList<PaintedText> faint;
    for (const PaintedText& text : texts) {
        // A text that only partly reaches into the area counts, and a contrast equal to the
        // minimum passes. The whole widget is measured either way; `area` merely picks from the
        // results.
        if (within.intersects(text.box) && text.contrast < minimum)
            faint.append(text);
    }
    return faint;
}

} // namespace halvane::test
