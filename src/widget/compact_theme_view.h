#pragma once

#include "ui_kit/animated_value.h"
#include "widget/album_artwork_painter.h"

#include <QPainterPath>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QGraphicsOpacityEffect;

namespace halvane {

class WidgetHoverState;
class WidgetServices;
class WidgetSettings;
struct TrackInfo;

// The lyric strip ("歌词条"): a frosted 316 x 76 strip, centred in this
// widget, with a 56-pixel cover, the title with a small equalizer, and a
// second line showing the current lyric (or the artist) that turns into
// ⏮ ⏯ ⏭ and a lyrics button while hovered or flipping fast.
class CompactThemeView final : public QWidget {
    Q_OBJECT
public:
    static constexpr double kCornerRadius = 20;
    static constexpr double kPaddingH = 12;
    static constexpr double kPaddingV = 10;
    static constexpr double kSpacing = 12;
    static constexpr double kCoverSide = 56;
    static constexpr double kTitleFontSize = 13.5;
    static constexpr double kLineFontSize = 11.5;
    static constexpr double kTitleHeight = 19;
    static constexpr double kColumnSpacing = 4;
    static constexpr double kControlsHeight = 24;
    static constexpr double kLineHeight = 15;
    static constexpr double kEqualizerScale = 0.82;
    static constexpr double kHoverFadeSeconds = 0.16;
    static inline const QString kLyricsToolTip = QStringLiteral("翻转查看歌词与乐评");

    // The second line's text, or nothing while the controls take its place.
    static std::optional<QString> secondLineText(const TrackInfo& track, bool hovered, bool rapidFlipping);

    CompactThemeView(WidgetServices& music, WidgetSettings& settings, WidgetHoverState& hoverState,
                     std::function<void()> onFlipCard, QWidget* parent = nullptr);
    ~CompactThemeView() override;

    QRectF stripRect() const;
    // The strip's body: where the window manager is asked to blur what lies
    // behind it.
    QPainterPath backdropShape() const;
    QRectF coverRect() const;
    QRectF secondLineRect() const;
    bool controlsShown() const;
    QWidget* controls() const { return m_controls; }
    // What the controls row's fade repaints: the strip's text column in
    // either layout (title, the line or the row) and the row itself.
    QRect fadeArea() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* makeControlsRow(std::function<void()> onFlipCard);
    void layoutChildren();
    void updateSecondLine(bool animated);
    // The controls row shows, fades or hides as the opacity stands now.
    void applyControlsOpacity();
    void onPosition();

    WidgetServices& m_music;
    WidgetSettings& m_settings;
    WidgetHoverState& m_hoverState;
    AlbumArtworkPainter m_artwork;
    QWidget* m_controls = nullptr;
    QGraphicsOpacityEffect* m_controlsFade = nullptr;
    QWidget* m_equalizer = nullptr;
    AnimatedValue m_controlsOpacity{0.0};
    bool m_showControls = false;
    QString m_lineText;
};

} // namespace halvane
