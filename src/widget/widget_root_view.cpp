#include "widget/widget_root_view.h"

#include "widget/widget_hover_state.h"
#include "widget/widget_playback_controls.h"
#include "library/widget_settings.h"
#include "platform/app_notifications.h"

#include <QPainter>
#include <QPainterPath>

namespace halvane {

namespace {

const QString kToggleCardFlip = QStringLiteral("Spindara.toggleCardFlip");

constexpr QSize kSmallSize(240, 140);
constexpr QSize kMediumSize(300, 176);
constexpr QSize kLargeSize(360, 212);

} // namespace

WidgetRootView::WidgetRootView(WidgetPlaybackControls& music, WidgetSettings& settings,
                               WidgetHoverState& hoverState, QWidget* parent)
    : QWidget(parent)
    , m_music(music)
    , m_settings(settings)
    , m_hoverState(hoverState)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    connect(&AppNotifications::shared(), &AppNotifications::posted, this,
            [this](const QString& name) {
                if (name != kToggleCardFlip)
                    return;
                m_isFlipped = !m_isFlipped;
                update();
                Q_EMIT cardFlipped();
            },
            Qt::QueuedConnection);
    connect(&m_settings, &WidgetSettings::sizeRawChanged, this, [this] { updateGeometry(); });
    connect(&m_hoverState, &WidgetHoverState::isHoveredChanged, this, qOverload<>(&QWidget::update));
    refresh();
}

QSize WidgetRootView::sizeHint() const
{
    const QString size = m_settings.sizeRaw();
    if (size == QLatin1String("S"))
        return kSmallSize;
    if (size == QLatin1String("L"))
        return kLargeSize;
    return kMediumSize;
}

QRegion WidgetRootView::inputRegion() const
{
    return QRegion(rect().adjusted(kCardMargin, kCardMargin, -kCardMargin, -kCardMargin));
}

void WidgetRootView::refresh()
{
    m_title = m_music.nowPlayingTitle();
    update();
}

void WidgetRootView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(kCardMargin, kCardMargin, -kCardMargin, -kCardMargin);
    QPainterPath path;
    path.addRoundedRect(card, kCardRadius, kCardRadius);
    const QColor face = m_isFlipped ? QColor(28, 28, 34, 235) : QColor(250, 250, 252, 240);
    painter.fillPath(path, m_hoverState.isHovered() ? face.lighter(104) : face);
    painter.setPen(m_isFlipped ? Qt::white : QColor(30, 30, 36));
    painter.drawText(card.adjusted(16, 12, -16, -12), Qt::AlignCenter | Qt::TextWordWrap, m_title);
}

} // namespace halvane
