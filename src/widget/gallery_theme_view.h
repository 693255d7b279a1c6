#pragma once

#include "ui_kit/animated_value.h"
#include "widget/album_artwork_painter.h"
#include "widget/album_card_model.h"
#include "widget/playback_times.h"
#include "widget/widget_metrics.h"

#include <QPixmap>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QGraphicsOpacityEffect;

namespace halvane {

class CoverControlsOverlay;
class EqualizerBarsView;
class WidgetHoverState;
class WidgetQuickMenuButton;
class WidgetServices;
class WidgetSettings;

// The album card ("专辑卡"), the widget's default style: a rounded card
// holding the cover with a thin progress capsule, a title row with the
// artist and album and the equalizer, and an info strip with the current
// lyric line. While hovered or flipping fast the capsule gives way to the
// transport and time controls; on hover (not while flipping) the quick-menu
// button shows in the cover's corner. The card is centred in this widget
// unless placed with `setCardOrigin`; the room around it takes the shadows.
class GalleryThemeView final : public QWidget {
    Q_OBJECT
public:
    static constexpr double kHoverFadeSeconds = 0.18;
    static constexpr double kCardRadius = 26;
    static constexpr double kBorderWidth = 1.1;
    static constexpr double kShadowRadius = 7;
    static constexpr double kShadowOffsetY = 3;
    static constexpr double kCapsuleInset = 12;      // each side: width = side - 24
    static constexpr double kCapsuleHeight = 3;
    static constexpr double kCapsuleBottom = 10;
    static constexpr double kQuickMenuInset = 10;
    static constexpr double kTitleFontSize = WidgetMetrics::kAlbumTitleFontSize;
    static constexpr double kSubtitleFontSize = 11.5;
    static constexpr double kInfoFontSize = 11.5;
    static constexpr double kTitleRowPadding = 3;
    static constexpr double kTitleRowSpacing = 8;
    static constexpr double kInfoPaddingH = 10;
    static constexpr double kInfoRadius = 11;
    static constexpr double kInfoBorderWidth = 0.7;

    GalleryThemeView(WidgetServices& music, WidgetSettings& settings, WidgetHoverState& hoverState,
                     std::function<void()> onFlipCard, QWidget* parent = nullptr);
    ~GalleryThemeView() override;

    void setCardOrigin(std::optional<QPointF> origin);
    QRectF cardRect() const;
    QRectF coverRect() const;
    QRectF capsuleRect() const;
    QRectF titleRowRect() const;
    QRectF infoStripRect() const;
    QRectF titleTextRect() const;
    double coverSide() const;

    PlaybackTimes::Clock times() const;
    AlbumCardModel::OverlayVisibility overlays() const { return m_overlays; }
    CoverControlsOverlay* controls() const { return m_controls; }
    WidgetQuickMenuButton* quickMenuButton() const { return m_quickMenu; }
    EqualizerBarsView* equalizer() const { return m_equalizer; }

    // The equalizer's tap: the other style is stored and announced, then named in the HUD.
    void equalizerTapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void rebuildForSize();
    void layoutChildren();
    void updateOverlays(bool animated);
    void onNowPlaying();
    void onPosition();
    AlbumCardModel::Palette palette() const;
    void updateEqualizerPill();
    void paintCard(QPainter& painter, const AlbumCardModel::Palette& colors);
    // The card's shadow, fill and border, drawn once per look and size.
    const QPixmap& cardLayer(const AlbumCardModel::Palette& colors, qreal dpr);
    // Everything the face draws itself within `dirty` (its children come on top).
    void paintFace(QPainter& painter, const QRectF& dirty);
    void paintCapsule(QPainter& painter);
    void paintTitleRow(QPainter& painter, const AlbumCardModel::Palette& colors);
    void paintInfoStrip(QPainter& painter, const AlbumCardModel::Palette& colors);

    WidgetServices& m_music;
    WidgetSettings& m_settings;
    WidgetHoverState& m_hoverState;
    std::function<void()> m_onFlipCard;
    std::optional<QPointF> m_cardOrigin;
    std::unique_ptr<AlbumArtworkPainter> m_artwork;
    CoverControlsOverlay* m_controls = nullptr;
    QGraphicsOpacityEffect* m_controlsFade = nullptr;
    WidgetQuickMenuButton* m_quickMenu = nullptr;
    EqualizerBarsView* m_equalizer = nullptr;
    AlbumCardModel::OverlayVisibility m_overlays;
    AnimatedValue m_capsuleOpacity{1.0};
    AnimatedValue m_controlsOpacity{0.0};
    AnimatedValue m_menuOpacity{0.0};
    QString m_infoText;
    double m_capsuleFill = -1;   // device pixels of the capsule's last fill
    QString m_cardLayerKey;
    QPixmap m_cardLayer;
};

} // namespace halvane
