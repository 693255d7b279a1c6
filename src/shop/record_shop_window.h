#pragma once

#include "ui_kit/arrow_key_hold.h"
#include "shop/wheel_step_filter.h"

#include <QWidget>

#include <functional>

namespace halvane {

// The record shop's main window. Before any view sees them, the arrow keys
// step through the records (holding one flips fast) and the scroll wheel
// steps over the stage, unless a text field is being edited, a scrolling
// page is open or the pointer is over a scroll area with room to scroll;
// Return plays and Esc closes or collapses.
class RecordShopWindow final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 1120;
    static constexpr int kHeight = 670;
    // Fast steps of a held arrow, after the hold delay.
    static constexpr int kFastStepIntervalMs = 145;

    RecordShopWindow(Scheduler& scheduler, Clock& clock, QWidget* parent = nullptr);
    ~RecordShopWindow() override;

    std::function<void(int step, bool fast)> onStep;
    std::function<void()> onPlayCurrent;
    std::function<void()> onCollapse;
    std::function<void()> onRapidStop;
    std::function<bool()> shouldPassScrollToView;

    // The window's own turns with the widget.
    std::function<void()> onWillMiniaturize;
    std::function<void()> onWillClose;
    std::function<void()> onDidDeminiaturize;

    // Makes `view` the window's whole content.
    void setContentView(QWidget* view);

    // Whether a text field of this window is being edited.
    bool isTextFieldFocused() const;

    const ArrowKeyHold& arrowHold() const { return m_hold; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool handleWheel(QWheelEvent* event);

    ArrowKeyHold m_hold;
    WheelStepFilter m_wheel;
};

} // namespace halvane
