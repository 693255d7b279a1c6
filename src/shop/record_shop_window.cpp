/*
 * Turns keys, wheel movement and window state changes into calls on the owner's closures. An
 * application-wide event filter sees input before the child widgets: arrows go to m_hold, which
 * reports single and fast steps, and wheel movement goes through m_wheel. Other keys go to the
 * focused widget first and reach keyPressEvent if it ignores them. Closing, minimising, hiding or
 * deactivating the window cancels the hold, since the key's release may then never arrive.
 */
#include "shop/record_shop_window.h"

#include "ui_kit/shop_key_routing.h"
#include "ui_kit/light_palette.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindowStateChangeEvent>

namespace halvane {

namespace {

const QColor kBackground = QColor::fromRgbF(0.96f, 0.975f, 0.995f);

// A read-only text view is no input, so arrows still step through the records while it has focus.
// Line edits and spin boxes count even when read-only.
bool isTextInput(const QWidget* widget)
{
    if (!widget)
        return false;
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget))
        return true;
    if (const auto* edit = qobject_cast<const QTextEdit*>(widget))
        return !edit->isReadOnly();
    if (const auto* edit = qobject_cast<const QPlainTextEdit*>(widget))
        return !edit->isReadOnly();
    return false;
}

// Whether `widget` lies in a scroll area of its window that has room to
// scroll: its pages take the wheel.
bool inScrollingArea(const QWidget* widget)
{
    // The pointer is usually over the area's viewport or something inside it, hence the walk up
    // the parents. Only vertical room counts.
    for (const QWidget* w = widget; w && !w->isWindow(); w = w->parentWidget()) {
        const auto* area = qobject_cast<const QAbstractScrollArea*>(w);
        if (area && area->verticalScrollBar()->maximum() > area->verticalScrollBar()->minimum())
            return true;
    }
    return false;
}

// Wheel movement in points: the touchpad's pixels, else the wheel's degrees.
QPointF wheelDelta(const QWheelEvent* event)
{
    if (!event->pixelDelta().isNull())
        return QPointF(event->pixelDelta());
    // angleDelta is in eighths of a degree: a common wheel notch of 120 becomes 15.
    return QPointF(event->angleDelta()) / 8.0;
}

} // namespace

// The closures look up onStep and onRapidStop when they fire, so the owner can set both after
// construction.
RecordShopWindow::RecordShopWindow(Scheduler& scheduler, Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_hold(scheduler, kFastStepIntervalMs,
             {.step = [this](int direction) { if (onStep) onStep(direction, false); },
              .beginFast = {},
              .fastRepeat = [this](int direction) { if (onStep) onStep(direction, true); },
              .endFast = [this] { if (onRapidStop) onRapidStop(); }})
    , m_wheel(clock)
{
    setWindowTitle(QStringLiteral("Halvane 私人歌单播放器"));
    setFocusPolicy(Qt::StrongFocus);
    // The shop keeps its light look on a dark desktop theme too.
    setPalette(lightPalette(kBackground));
    setAutoFillBackground(true);
    resize(kWidth, kHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Keys and wheel reach the window before the views under it.
    qApp->installEventFilter(this);
}

RecordShopWindow::~RecordShopWindow()
{
    qApp->removeEventFilter(this);
}

void RecordShopWindow::setContentView(QWidget* view)
{
    // The layout makes this window the view's parent. A second call would add another view below
    // the first, so call it once.
    layout()->addWidget(view);
}

bool RecordShopWindow::isTextFieldFocused() const
{
    return isTextInput(focusWidget());
}

bool RecordShopWindow::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // The filter sees every event of the application, so unrelated ones leave here first.
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::Wheel)
        return false;
    // Native window objects get key events too and are not widgets, so this test must come before
    // the cast. Dialogs and popups are windows of their own and keep their input.
    if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != this)
        return false;

    if (type == QEvent::Wheel)
        return !inScrollingArea(static_cast<QWidget*>(watched)) && handleWheel(static_cast<QWheelEvent*>(event));

    auto* key = static_cast<QKeyEvent*>(event);
    // Some platforms send a release before each auto-repeated press. Those of the held key are
    // swallowed too, so the focused view does not see them.
    if (type == QEvent::KeyRelease) {
        // The release of the held arrow ends the hold, whoever has focus.
        return m_hold.release(key->key(), key->isAutoRepeat())
            || (key->isAutoRepeat() && m_hold.activeKey() == key->key());
    }
    if (routeShopKeyPress(key->key(), isTextFieldFocused()) != ShopKeyAction::arrow)
        return false;
    return m_hold.press(key->key(), arrowDirection(key->key()), key->isAutoRepeat());
}

void RecordShopWindow::keyPressEvent(QKeyEvent* event)
{
    switch (routeShopKeyPress(event->key(), isTextFieldFocused())) {
    case ShopKeyAction::endTextEdit:
        // Moving focus to the window makes isTextFieldFocused() false, so the next key is routed
        // as outside a text field.
        setFocus(Qt::OtherFocusReason);
        return;
    case ShopKeyAction::playCurrent:
        if (onPlayCurrent)
            onPlayCurrent();
        return;
    case ShopKeyAction::closeOrCollapse:
        if (onCollapse)
            onCollapse();
        return;
    case ShopKeyAction::arrow:
        m_hold.press(event->key(), arrowDirection(event->key()), event->isAutoRepeat());
        return;
    case ShopKeyAction::normal:
        break;
    }
    QWidget::keyPressEvent(event);
}

bool RecordShopWindow::handleWheel(QWheelEvent* event)
{
    const bool pass = shouldPassScrollToView && shouldPassScrollToView();
    // The event was addressed to a child, so its local position would be in that child's
    // coordinates; the global one is mapped instead.
    const QPointF inWindow = mapFromGlobal(event->globalPosition());
    const WheelStepFilter::Decision decision = m_wheel.filter(wheelDelta(event), inWindow.y(), pass);
    if (decision.outcome == WheelStepFilter::Outcome::passToView)
        return false;
    if (decision.outcome == WheelStepFilter::Outcome::stepped && onStep)
        onStep(decision.step, true);
    // Movement that made no step is consumed as well, so the views below do not react to it.
    return true;
}

void RecordShopWindow::closeEvent(QCloseEvent* event)
{
    // Closing only hides the window; it is shown again as it was.
    m_hold.cancel();
    if (onWillClose)
        onWillClose();
    event->accept();
}

void RecordShopWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange) {
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        // Maximising also sends this event, so only a change of the minimised flag counts.
        const bool wasMinimized = change->oldState() & Qt::WindowMinimized;
        const bool isMinimized = windowState() & Qt::WindowMinimized;
        if (!wasMinimized && isMinimized) {
            m_hold.cancel();
            if (onWillMiniaturize)
                onWillMiniaturize();
        } else if (wasMinimized && !isMinimized && onDidDeminiaturize) {
            onDidDeminiaturize();
        }
    } else if (event->type() == QEvent::ActivationChange && !isActiveWindow()) {
        // The release of a held arrow does not come to an inactive window.
        m_hold.cancel();
    }
    QWidget::changeEvent(event);
}

void RecordShopWindow::hideEvent(QHideEvent* event)
{
    // Hiding the window directly sends no close event, so the hold has to end here as well.
    m_hold.cancel();
    QWidget::hideEvent(event);
}

} // namespace halvane
