#pragma once

#include "ui_kit/animated_value.h"
#include "widget/notch_island_model.h"

#include <QWidget>

namespace halvane {

class NotchIslandState;
class WidgetServices;

// The island style ("灵动岛"): a black island hanging from the top of its
// 420 x 176 panel. Collapsed it is as tall as the notch (a 236-wide pill on
// a screen without one) with the cover, the lyric or title line and a small
// equalizer; expanded (the panel's controller decides when) it grows to
// 384 x 152 with the cover, the track's texts, a bar that seeks on a tap and
// ⏮ ⏯ ⏭. A new track gives a short peek; on a notched screen a paused
// island all but disappears. Time, length and the playing flag come from
// the active library source.
class NotchIslandView final : public QWidget {
    Q_OBJECT
public:
    static constexpr double kCollapsedEar = 9;
    static constexpr double kExpandedEar = 14;
    static constexpr double kCollapsedCorner = 12;
    static constexpr double kExpandedCorner = 22;
    static constexpr double kIdleFadeSeconds = 0.3;
    static constexpr double kContentPaddingH = 26;
    // A new collapsed line replaces the old one with this cross-fade.
    static constexpr double kLineFadeSeconds = 0.22;
    static inline const QString kOpenShopToolTip = QStringLiteral("回到主界面");

    NotchIslandView(WidgetServices& music, NotchIslandState& state, QWidget* parent = nullptr);

    NotchIslandModel::Reading reading() const;
    QRectF islandRect() const;
    // The collapsed line now, the one fading out (empty once gone) and how
    // far the new one has faded in (0 ... 1).
    QString collapsedLine() const { return m_line; }
    QString fadingLine() const { return m_previousLine; }
    double lineFade() const { return m_lineFade.value(); }
    double islandOpacity() const { return m_opacity.value(); }
    // The collapsed row's equalizer (a child widget placed at the island's end).
    const QWidget* collapsedBars() const { return m_collapsedBars; }

    // Expanded-panel hit areas, in this widget's coordinates.
    enum class Control { cover, expand, bar, previous, playPause, next };
    QRectF controlRect(Control control) const;
    // A tap at `point`: what it hits runs (only while expanded).
    bool tap(QPointF point);

Q_SIGNALS:
    // The island grew, shrank or faded: what it draws has another outline.
    void outlineChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void onStateChanged();
    void onNowPlaying();
    void updateCollapsedLine();
    void openMainWindow();
    void paintCollapsed(QPainter& painter, const QRectF& island, double opacity);
    void paintExpanded(QPainter& painter, const QRectF& island, double opacity);
    void paintThumb(QPainter& painter, const QRectF& rect, double radius);
    void layoutBars();
    QRectF expandedIsland() const;
    double expandedTop() const;

    WidgetServices& m_music;
    NotchIslandState& m_state;
    AnimatedValue m_expansion{0.0};
    AnimatedValue m_opacity{1.0};
    QString m_trackId;
    QString m_line;
    QString m_previousLine;
    AnimatedValue m_lineFade{1.0};
    QWidget* m_collapsedBars = nullptr;
    QWidget* m_panelBars = nullptr;
};

} // namespace halvane
