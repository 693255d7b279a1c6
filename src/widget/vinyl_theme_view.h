#pragma once

#include "platform/scheduler.h"
#include "ui_kit/animated_value.h"
#include "widget/vinyl_disc_painter.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace halvane {

class GalleryThemeView;
class WidgetHoverState;
class WidgetServices;
class WidgetSettings;

// The vintage vinyl style ("怀旧黑胶", reachable only through a stored
// style): the album card serves as the sleeve and a record sticks out to
// its right, further while playing, drawn in while flipping fast, turning
// 36 degrees a second while playing. Only the record's visible part is
// repainted on each turn.
class VinylThemeView final : public QWidget {
    Q_OBJECT
public:
    VinylThemeView(WidgetServices& music, WidgetSettings& settings, WidgetHoverState& hoverState,
                   std::function<void()> onFlipCard, Scheduler& scheduler = Scheduler::system(),
                   QWidget* parent = nullptr);
    ~VinylThemeView() override;

    QRectF frameRect() const;
    QRectF recordRect() const;
    double angle() const { return m_angle; }
    double recordOffset() const { return m_offset.value(); }
    GalleryThemeView* sleeve() const { return m_sleeve; }

    // One tick of the spin timer.
    void spinTick();

Q_SIGNALS:
    // The record moved out or in: what the view draws has another outline.
    void outlineChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void rebuildForSize();
    void retarget(bool fromRapidChange);
    void updateRecord();
    // Runs the spin timer exactly while shown, playing and not flipping fast.
    void updateSpin();

    WidgetServices& m_music;
    WidgetSettings& m_settings;
    GalleryThemeView* m_sleeve = nullptr;
    std::unique_ptr<VinylDiscPainter> m_disc;
    double m_scale = 1.08;
    double m_angle = 0;
    AnimatedValue m_offset{0.0};
    TimerHandle m_spin;
    bool m_playing = false;
    bool m_rapid = false;
    bool m_isShown = false;   // between a show and a hide event
};

} // namespace halvane
