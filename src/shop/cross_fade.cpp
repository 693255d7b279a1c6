/*
 * Fades a widget in while a picture of its old look, or of the widget it replaces, fades out on
 * top. begin takes that picture at once, so it must run while the old look is still there; the
 * progress then goes from 0 to 1 and apply turns it into the two opacities. With animations off,
 * or without a visible parent, nothing fades and the widget simply shows as it is.
 */
#include "shop/cross_fade.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace halvane {

// Paints the grabbed old look over the faded widget's place.
class CrossFade::Overlay final : public QWidget {
public:
    explicit Overlay(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }
    QPixmap picture;
    double opacity = 0.0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (picture.isNull() || opacity <= 0.0)
            return;
        QPainter p(this);
        p.setOpacity(opacity);
        p.drawPixmap(QPointF(0, 0), picture);
    }
};

namespace {

// The widget and its children as they look over whatever lies behind them
// (QWidget::grab would fill the background in).
QPixmap transparentGrab(QWidget& widget)
{
    const qreal ratio = widget.devicePixelRatioF();
    QPixmap picture(widget.size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    widget.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    return picture;
}

} // namespace

CrossFade::CrossFade(QWidget* widget) : QObject(widget), m_widget(widget)
{
    m_progress.setOnChange([this] { apply(); });
}

CrossFade::~CrossFade()
{
    // The overlay is a child of the widget's parent, so it would not go away with the widget.
    if (m_overlay)
        m_overlay->deleteLater();
}

// A spring can pass 1 before it settles, while an opacity has to stay within 0 and 1.
double CrossFade::progress() const { return std::clamp(m_progress.value(), 0.0, 1.0); }

void CrossFade::begin(EaseCurve curve, QWidget* leaving)
{
    if (!start(leaving))
        return;
    m_progress.animateTo(1.0, curve);
    apply();
}

void CrossFade::begin(Spring::Params spring, QWidget* leaving)
{
    if (!start(leaving))
        return;
    m_progress.animateTo(1.0, spring);
    apply();
}

bool CrossFade::start(QWidget* leaving)
{
    QWidget* parent = m_widget->parentWidget();
    if (!AnimationTicker::animationsEnabled() || !parent || !parent->isVisible())
        return false;
    QWidget* old = leaving ? leaving : m_widget;
    m_progress.setImmediately(0.0);
    if (!m_overlay)
        m_overlay = new Overlay(parent);
    m_overlay->picture = old->isVisible() ? transparentGrab(*old) : QPixmap();
    // Geometry is relative to the parent, so `leaving` has to be a sibling of the widget for its
    // picture to land in place.
    m_overlay->setGeometry(old->geometry());
    if (!m_effect) {
        m_effect = new QGraphicsOpacityEffect(m_widget);
        m_widget->setGraphicsEffect(m_effect);
    }
    m_overlay->show();
    m_overlay->raise();
    return true;
}

void CrossFade::apply()
{
    const double p = progress();
    const bool done = !m_progress.isAnimating();
    if (m_effect) {
        // At a progress of 0.25 the widget is drawn at 0.25 and the picture at 0.75. Once done,
        // the disabled effect lets the widget paint directly again.
        m_effect->setOpacity(p);
        m_effect->setEnabled(!done);
    }
    if (!m_overlay)
        return;
    m_overlay->opacity = 1.0 - p;
    if (done) {
        m_overlay->hide();
        m_overlay->picture = QPixmap();
    } else {
        m_overlay->update();
    }
}

} // namespace halvane
