#include "widget/widget_face_factory.h"

#include "widget/gallery_theme_view.h"

#include <QPainter>
#include <QPainterPath>

namespace halvane {

namespace {

// Stands in for the island until its own view exists: the collapsed pill.
class IslandPlaceholder final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF pill((width() - 236) / 2.0, 0, 236, 28);
        QPainterPath path;
        path.addRoundedRect(pill, 14, 14);
        painter.fillPath(path, Qt::black);
    }
};

} // namespace

QWidget* makeFrontFace(WidgetTheme theme, WidgetServices& music, WidgetSettings& settings,
                       WidgetHoverState& hoverState, std::function<void()> onFlipCard, QWidget* parent)
{
    switch (theme) {
    case WidgetTheme::halvane:
    case WidgetTheme::vinyl:
    case WidgetTheme::compact:
    case WidgetTheme::notch:
        break;
    }
    return new GalleryThemeView(music, settings, hoverState, std::move(onFlipCard), parent);
}

QWidget* makeIslandView(WidgetServices&, WidgetSettings&, QWidget* parent)
{
    auto* island = new IslandPlaceholder(parent);
    island->setAttribute(Qt::WA_TranslucentBackground);
    return island;
}

} // namespace halvane
