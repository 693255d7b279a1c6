#include "widget/widget_root_view.h"

#include "widget/widget_hover_state.h"
#include "library/widget_settings.h"
#include "platform/app_notifications.h"
#include "ui_kit/compositor_monitor.h"
#include "ui_kit/continuous_corners.h"
#include "ui_kit/perspective.h"
#include "widget/card_back_view.h"
#include "widget/card_flip_model.h"
#include "widget/compact_theme_view.h"
#include "playback/flip_sounds.h"
#include "widget/hud_capsule_view.h"
#include "widget/notch_island_view.h"
#include "widget/vinyl_theme_view.h"
#include "widget/widget_face_factory.h"
#include "widget/widget_menu_builder.h"
#include "widget/widget_metrics.h"
#include "widget/widget_notifications.h"
#include "widget/widget_quick_menu_button.h"
#include "widget/widget_services.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QSystemTrayIcon>

#include <cmath>

namespace halvane {

namespace {

QRectF centred(const QRectF& area, const QSizeF& size)
{
    return {area.center().x() - size.width() / 2, area.center().y() - size.height() / 2, size.width(),
            size.height()};
}

} // namespace

WidgetRootView::WidgetRootView(WidgetServices& music, WidgetSettings& settings, WidgetHoverState& hoverState,
                               NotchIslandState& island, QWidget* parent)
    : QWidget(parent)
    , m_music(music)
    , m_settings(settings)
    , m_hoverState(hoverState)
    , m_islandState(island)
    , m_commands(settings, [this] { flipCard(); }, [] { QCoreApplication::quit(); })
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    m_flip.setOnChange([this] { onFlipMoved(); });

    connect(&AppNotifications::shared(), &AppNotifications::posted, this, [this](const QString& name) {
        if (name == WidgetNotifications::toggleCardFlip)
            flipCard();
    });
    connect(&m_settings, &WidgetSettings::themeRawChanged, this, &WidgetRootView::scheduleRebuild);
    connect(&m_settings, &WidgetSettings::sizeRawChanged, this, [this] {
        updateGeometry();
        layoutFaces();
    });
    connect(&m_music, &WidgetServices::hudMessageChanged, this, [this] {
        if (m_hud)
            m_hud->setMessage(m_music.hudMessage());
    });

    m_theme = WidgetMetrics::themeFromRaw(m_settings.themeRaw());
    rebuildFaces();
}

WidgetRootView::~WidgetRootView() = default;

void WidgetRootView::flipCard()
{
    m_isFlipped = !m_isFlipped;
    if (m_front && m_back)
        startTurn();
    else
        m_flip.setImmediately(m_isFlipped ? 1.0 : 0.0);
    // The card turns whether or not a sound can play; it never waits for one.
    if (m_settings.enableFlipSound())
        m_music.flipSounds().playFlip(false, CardFlipModel::flipSoundVolume(m_settings.flipSoundVolume()));
    Q_EMIT cardFlipped();
}

void WidgetRootView::startTurn()
{
    // Both faces are photographed once per turn, not per frame; a turn
    // reversed midway keeps its photographs.
    if (m_frontShot.isNull()) {
        // The back's lines are laid out only once it shows: the picture of
        // its turn needs them, or the card stays without lyrics until the
        // spring has come to rest.
        auto* back = qobject_cast<CardBackView*>(m_back.data());
        if (back && m_isFlipped)
            back->prepareToShow();
        m_frontShot = m_front->grab();
        m_backShot = m_back->grab();
        m_front->hide();
        m_back->hide();
        Q_EMIT shapeChanged();
    }
    m_flip.animateTo(m_isFlipped ? 1.0 : 0.0, Spring::Params{CardFlipModel::kSpringResponse,
                                                            CardFlipModel::kSpringDamping});
}

void WidgetRootView::onFlipMoved()
{
    update();
    if (!m_flip.isAnimating())
        settle();
    else if (isTurning())
        Q_EMIT shapeChanged();   // each frame of the turn has its own outline
}

void WidgetRootView::settle()
{
    if (m_frontShot.isNull())
        return;
    m_frontShot = QPixmap();
    m_backShot = QPixmap();
    showFaceAtRest();
    Q_EMIT shapeChanged();
}

void WidgetRootView::showFaceAtRest()
{
    if (m_front)
        m_front->setVisible(!m_isFlipped);
    if (m_back)
        m_back->setVisible(m_isFlipped);
    if (m_hud)
        m_hud->raise();
}

QList<QRect> WidgetRootView::buttonsUnderTheHud() const
{
    // The buttons in the card's top corner: the quick menu's on the front
    // (shown while hovered; its place is kept clear always, so the capsule
    // does not jump) and the one that turns the card back.
    QList<QWidget*> buttons;
    if (m_isFlipped) {
        if (auto* back = qobject_cast<CardBackView*>(m_back.data()))
            buttons.append(back->flipBackButton());
    } else if (m_front) {
        for (WidgetQuickMenuButton* button : m_front->findChildren<WidgetQuickMenuButton*>())
            buttons.append(button);
    }
    QList<QRect> areas;
    for (QWidget* button : buttons) {
        const QPoint origin = m_hud ? button->mapTo(this, QPoint(0, 0)) - m_hud->pos() : QPoint();
        areas.append(QRect(origin, button->size()));
    }
    return areas;
}

void WidgetRootView::scheduleRebuild()
{
    if (m_rebuildQueued)
        return;
    m_rebuildQueued = true;
    QMetaObject::invokeMethod(this, &WidgetRootView::rebuildWhenNoMenuIsOpen, Qt::QueuedConnection);
}

void WidgetRootView::rebuildWhenNoMenuIsOpen()
{
    // The style may have been chosen in a menu that a face owns: that face
    // lives until the menu has closed.
    if (QWidget* popup = QApplication::activePopupWidget()) {
        if (m_awaitedPopup != popup) {
            m_awaitedPopup = popup;
            popup->installEventFilter(this);
        }
        return;
    }
    m_rebuildQueued = false;
    onThemeMaybeChanged();
}

bool WidgetRootView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_awaitedPopup && (event->type() == QEvent::Hide || event->type() == QEvent::Destroy)) {
        m_awaitedPopup->removeEventFilter(this);
        m_awaitedPopup = nullptr;
        QMetaObject::invokeMethod(this, &WidgetRootView::rebuildWhenNoMenuIsOpen, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void WidgetRootView::onThemeMaybeChanged()
{
    const WidgetTheme theme = WidgetMetrics::themeFromRaw(m_settings.themeRaw());
    if (theme == m_theme)
        return;
    m_theme = theme;
    rebuildFaces();
    updateGeometry();
}

void WidgetRootView::rebuildFaces()
{
    m_flip.setImmediately(m_isFlipped ? 1.0 : 0.0);
    m_frontShot = QPixmap();
    m_backShot = QPixmap();
    delete m_front;
    delete m_back;
    delete m_island;
    delete m_hud;
    m_hud = nullptr;

    const auto flip = [this] { flipCard(); };
    if (m_theme == WidgetTheme::notch) {
        m_island = makeIslandView(m_music, m_islandState, this);
        if (auto* island = qobject_cast<NotchIslandView*>(m_island))
            connect(island, &NotchIslandView::outlineChanged, this, &WidgetRootView::shapeChanged);
        m_island->show();
    } else {
        m_front = makeFrontFace(m_theme, m_music, m_settings, m_hoverState, flip, this);
        if (auto* vinyl = qobject_cast<VinylThemeView*>(m_front))
            connect(vinyl, &VinylThemeView::outlineChanged, this, &WidgetRootView::shapeChanged);
        m_back = new CardBackView(m_music, m_settings, flip, this);
        m_hud = new HudCapsuleView(this);
        m_hud->buttonsToKeepClear = [this] { return buttonsUnderTheHud(); };
        m_hud->setMessage(m_music.hudMessage());
        connect(m_hud, &HudCapsuleView::capsuleChanged, this, &WidgetRootView::shapeChanged);
        m_hud->show();
        showFaceAtRest();
    }
    layoutFaces();
    Q_EMIT shapeChanged();
}

void WidgetRootView::layoutFaces()
{
    // Every face fills the panel and draws its card centred in it, so its
    // shadows and effects have the card's padding to spill into.
    const QList<QWidget*> faces{m_front.data(), m_back.data(), m_island.data(), m_hud};
    for (QWidget* face : faces) {
        if (face)
            face->setGeometry(rect());
    }
    Q_EMIT shapeChanged();
}

void WidgetRootView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutFaces();
}

QSize WidgetRootView::sizeHint() const
{
    const QSizeF size = WidgetMetrics::panelSize(m_theme, WidgetMetrics::sizeFromRaw(m_settings.sizeRaw()));
    return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
}

QRectF WidgetRootView::faceCardRect(bool back) const
{
    const auto size = WidgetMetrics::sizeFromRaw(m_settings.sizeRaw());
    const QSizeF card = back ? WidgetMetrics::cardBackSize(m_theme, size) : WidgetMetrics::frontFaceSize(m_theme, size);
    return centred(QRectF(rect()), card);
}

QRegion WidgetRootView::inputRegion() const
{
    if (m_theme == WidgetTheme::notch)
        return QRegion(rect());
    const double pad = WidgetMetrics::kCardPadding;
    const auto padded = [&](bool back) {
        const QRectF area = faceCardRect(back).adjusted(-pad, -pad, pad, pad);
        const QPainterPath shape = continuousRoundedRect(area, WidgetMetrics::kHoverShapeRadius);
        return QRegion(shape.toFillPolygon().toPolygon());
    };
    QRegion region = isTurning() ? padded(false).united(padded(true)) : padded(m_isFlipped);
    if (m_hud)
        region += m_hud->capsuleRect().toAlignedRect().translated(m_hud->pos());
    return region;
}

QRegion WidgetRootView::blurRegion() const
{
    const auto* strip = qobject_cast<const CompactThemeView*>(m_front.data());
    if (!strip || m_isFlipped || isTurning())
        return {};
    const QPainterPath shape = strip->backdropShape().translated(QPointF(strip->mapTo(this, QPoint(0, 0))));
    return QRegion(shape.toFillPolygon().toPolygon());
}

void WidgetRootView::syncHoverWithPointer()
{
    // The pointer left while the menu held it: no leave event comes.
    if (m_theme != WidgetTheme::notch)
        m_hoverState.setHovered(inputRegion().contains(mapFromGlobal(QCursor::pos())));
}

QList<WidgetMenuEntry> WidgetRootView::contextMenuEntries() const
{
    return buildWidgetMenu(WidgetMenuKind::rightClick, m_settings.themeRaw(), m_settings.layerRaw(),
                           QSystemTrayIcon::isSystemTrayAvailable());
}

void WidgetRootView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    fillWidgetMenu(menu, contextMenuEntries(), [this](const WidgetMenuEntry& entry) { m_commands.run(entry); });
    menu.exec(event->globalPos());
    event->accept();
    syncHoverWithPointer();
}

void WidgetRootView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // The panel's backing store is cleared before each paint only where the
    // window has an alpha channel; without one, what the faces draw
    // half-transparent would land on the last frame's pixels. This view lies
    // under everything the panel draws, so it starts each paint from clear.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(event->rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (m_frontShot.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const auto poses = CardFlipModel::posesAt(m_flip.value());
    const QPointF anchor = QRectF(rect()).center();
    // Without a compositor a half-transparent face would show darkened, not
    // blended: the face turned towards the viewer is drawn whole.
    const bool blends = CompositorMonitor::shared().isActive();
    const auto draw = [&](const QPixmap& shot, const CardFlipModel::FacePose& pose, bool back) {
        if (!pose.visible)
            return;
        const double distance = perspectiveDistance(faceCardRect(back).size(), CardFlipModel::kPerspective);
        painter.setOpacity(blends ? pose.opacity : 1.0);
        drawProjected(painter, shot, QRectF(rect()), projectiveYRotation(pose.angleDegrees, anchor, distance));
    };
    draw(m_frontShot, poses.front, false);
    draw(m_backShot, poses.back, true);
}

} // namespace halvane
