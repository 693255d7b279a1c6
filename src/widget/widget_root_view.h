#pragma once

#include "model/widget_settings_enums.h"
#include "ui_kit/animated_value.h"
#include "widget/widget_menu_commands.h"
#include "widget/widget_menu_model.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

namespace halvane {

class HudCapsuleView;
class NotchIslandState;
class WidgetHoverState;
class WidgetServices;
class WidgetSettings;

// The whole content of the widget panel. It shows the stored style: the
// island alone, or for every other style a card whose front is the style's
// view and whose back is the lyrics card, with the HUD capsule floating at
// its top. The card turns over about its vertical axis on
// "Spindara.toggleCardFlip", the menus and the faces' flip buttons, with the
// flip sound. At rest only the face towards the viewer is a live widget;
// during the turn both faces are painted from snapshots under a perspective
// transform. The flipped state belongs to this view and survives style
// changes; a new style is built once no menu is open, since a face may own
// the menu that chose it. Right-clicking anywhere opens the widget menu.
class WidgetRootView final : public QWidget {
    Q_OBJECT
public:
    // `island` is the island style's state (not owned).
    WidgetRootView(WidgetServices& music, WidgetSettings& settings, WidgetHoverState& hoverState,
                   NotchIslandState& island, QWidget* parent = nullptr);
    ~WidgetRootView() override;

    // Turns the card over (and plays the flip sound when enabled).
    void flipCard();
    bool isCardFlipped() const { return m_isFlipped; }
    // 0 while the front faces the viewer, 1 for the back; between during a turn.
    double flipProgress() const { return m_flip.value(); }
    bool isTurning() const { return !m_frontShot.isNull(); }

    WidgetTheme theme() const { return m_theme; }
    QWidget* frontFace() const { return m_front; }
    QWidget* backFace() const { return m_back; }
    HudCapsuleView* hud() const { return m_hud; }

    // The panel size: both faces plus the card's padding (the island's own
    // size in the island style).
    QSize sizeHint() const override;

    // The part that takes clicks, in this view's coordinates: the padded
    // card of the face towards the viewer (both during a turn), with round
    // corners, and the HUD capsule while it shows; the whole view in the
    // island style.
    QRegion inputRegion() const;
    // Where the window manager is asked to blur what lies behind the panel:
    // the lyric strip's body, the one face drawn on a blur material, while
    // it faces the viewer at rest; nothing otherwise (the album card and the
    // vinyl's sleeve are nearly opaque, the back is its own blurred cover).
    QRegion blurRegion() const;

    // The right-click menu's entries for the current settings, and what
    // choosing one does.
    QList<WidgetMenuEntry> contextMenuEntries() const;
    WidgetMenuCommands& menuCommands() { return m_commands; }

Q_SIGNALS:
    void cardFlipped();
    // The input region or the outline of what is drawn changed: on every
    // frame of a turn, of the record moving and of the HUD coming and going.
    void shapeChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void onThemeMaybeChanged();
    void scheduleRebuild();
    void rebuildWhenNoMenuIsOpen();
    void rebuildFaces();
    void layoutFaces();
    void startTurn();
    void onFlipMoved();
    void settle();
    void showFaceAtRest();
    QList<QRect> buttonsUnderTheHud() const;
    QRectF faceCardRect(bool back) const;
    void syncHoverWithPointer();

    WidgetServices& m_music;
    WidgetSettings& m_settings;
    WidgetHoverState& m_hoverState;
    NotchIslandState& m_islandState;
    WidgetMenuCommands m_commands;
    WidgetTheme m_theme = WidgetTheme::halvane;
    bool m_isFlipped = false;
    AnimatedValue m_flip{0.0};
    QPointer<QWidget> m_front;
    QPointer<QWidget> m_back;
    QPointer<QWidget> m_island;
    HudCapsuleView* m_hud = nullptr;
    QPixmap m_frontShot;
    QPixmap m_backShot;
    bool m_rebuildQueued = false;
    QPointer<QWidget> m_awaitedPopup;
};

} // namespace halvane
