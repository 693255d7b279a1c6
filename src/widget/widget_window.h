#pragma once

#include "ui_kit/arrow_key_hold.h"

#include <QRegion>
#include <QWidget>

#include <functional>
#include <optional>

namespace halvane {

class BlurBehind;
class TranslucentWindowShaper;
class WidgetPlaybackControls;

// The desktop widget's frameless, translucent panel and its keys: the arrows
// flip records (holding one flips fast), F turns the card, space plays or
// pauses.
class WidgetWindow final : public QWidget {
    Q_OBJECT
public:
    explicit WidgetWindow(Scheduler& scheduler, QWidget* parent = nullptr);

    void setMusic(WidgetPlaybackControls* music) { m_music = music; }

    // Every move of the panel, by the user or by the program.
    std::function<void(const QPoint& origin)> onMoved;
    // The part of the panel that takes clicks; the rest lets them through.
    std::function<QRegion()> inputRegion;
    // The part of the panel the window manager is asked to blur behind,
    // where it offers that (none: nothing).
    std::function<QRegion()> blurRegion;

    // Lets clicks pass through the whole panel (the collapsed island).
    void setIgnoresMouseEvents(bool ignores);
    bool ignoresMouseEvents() const { return m_ignoresMouse; }

    // Fits the part that takes clicks to `inputRegion` (none while the
    // panel ignores the mouse), the blur behind it to `blurRegion` and,
    // without a compositor, the window's shape to what it paints.
    void updateShape();
    // The input region last applied, in window coordinates.
    QRegion inputShape() const { return m_inputShape; }
    // The window's shape while no compositor runs (none with one).
    std::optional<QRegion> windowShape() const;

    const ArrowKeyHold& arrowHold() const { return m_hold; }

    // Changes the window flags (which hides the panel) and lets the next
    // show make the native window anew with them, so that what the window
    // manager is told before mapping reaches the window it maps.
    void setLayerFlags(Qt::WindowFlags flags);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    WidgetPlaybackControls* m_music = nullptr;
    TranslucentWindowShaper* m_shaper = nullptr;
    BlurBehind* m_blur = nullptr;
    QRegion m_inputShape;
    bool m_inputShapeSent = false;
    ArrowKeyHold m_hold;
    bool m_ignoresMouse = false;
    // Shown, and not yet told to the window manager as a mapped window.
    bool m_awaitsMappedHints = false;
};

} // namespace halvane
