#include "onboarding/onboarding_style.h"

#include "model/color_hex.h"
#include "ui_kit/continuous_corners.h"
#include "ui_kit/painted_button.h"
#include "ui_kit/shadow_cache.h"
#include "ui_kit/symbols.h"
#include "ui_kit/text_helpers.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include <cmath>

namespace halvane::OnboardingStyle {

QColor color(const char* hex, double alpha)
{
    QColor c = colorFromHex(QString::fromLatin1(hex));
    c.setAlphaF(float(alpha));
    return c;
}

QLinearGradient diagonalGradient(const QRectF& rect, const QColor& from, const QColor& to)
{
    QLinearGradient g(rect.topLeft(), rect.bottomRight());
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    return g;
}

QLinearGradient accentGradient(const QRectF& rect)
{
    return diagonalGradient(rect, color("#FF6B5B"), color("#FF3D63"));
}

bool isSeasonalTheme(const QString& themeRaw)
{
    return themeRaw == QLatin1String("nordicSnow") || themeRaw == QLatin1String("cozyFireplace");
}

QWidget* footerRow(const QStringList& texts, int spacing)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (const QString& text : texts)
        layout->addWidget(label(text, uiFont(11.5), color("#94A3B8")));
    return row;
}

QLabel* label(const QString& text, const QFont& font, const QColor& c, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    l->setFont(font);
    setLabelColor(l, c);
    return l;
}

QLabel* wrappedLabel(const QString& text, const QFont& font, const QColor& c, QWidget* parent)
{
    QLabel* l = label(text, font, c, parent);
    l->setWordWrap(true);
    return l;
}

void setLabelColor(QLabel* l, const QColor& c)
{
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, c);
    palette.setColor(QPalette::Text, c);
    l->setPalette(palette);
}

qreal naturalWidth(const ButtonLook& look)
{
    qreal width = QFontMetricsF(look.font).horizontalAdvance(look.text) + 2 * look.paddingX;
    if (look.symbol)
        width += look.symbolSize + look.spacing;
    return width;
}

namespace {

void paintLook(const ButtonLook& look, QPainter& p, const QRectF& bounds, PaintedButton::State state)
{
    p.setRenderHint(QPainter::Antialiasing);
    const qreal radius = look.radius < 0 ? bounds.height() / 2 : look.radius;
    if (look.shadow) {
        const QRectF shape = bounds.adjusted(look.shadowRadius, 0, -look.shadowRadius, -look.shadowRadius);
        ShadowCache::shared().drawShadow(p, shape, radius, *look.shadow, look.shadowRadius, {0, look.shadowY});
    }
    const QRectF shapeRect = look.shadow ? bounds.adjusted(look.shadowRadius, 0, -look.shadowRadius, -look.shadowRadius)
                                         : bounds;
    const QPainterPath shape = look.radius < 0 ? capsulePath(shapeRect) : continuousRoundedRect(shapeRect, radius);
    if (!look.clear) {
        if (look.fill && look.fillTo)
            p.fillPath(shape, diagonalGradient(shapeRect, *look.fill, *look.fillTo));
        else if (look.fill)
            p.fillPath(shape, *look.fill);
        else
            p.fillPath(shape, accentGradient(shapeRect));
    }
    if (look.border)
        strokeInside(p, shapeRect, radius, QPen(*look.border, look.borderWidth));
    if (state.pressed)
        p.fillPath(shape, QColor(0, 0, 0, 30));
    else if (state.hovered)
        p.fillPath(shape, QColor(255, 255, 255, 28));

    QColor ink = look.textColor;
    if (!state.enabled)
        ink.setAlphaF(ink.alphaF() * 0.45f);
    const qreal textWidth = QFontMetricsF(look.font).horizontalAdvance(look.text);
    const qreal symbolWidth = look.symbol ? look.symbolSize + look.spacing : 0;
    qreal x = shapeRect.center().x() - (textWidth + symbolWidth) / 2;
    if (look.symbol) {
        drawSymbol(p, *look.symbol, QPointF(x + look.symbolSize / 2, shapeRect.center().y()), look.symbolSize,
                   look.symbolWeight, ink);
        x += symbolWidth;
    }
    p.setFont(look.font);
    p.setPen(ink);
    p.drawText(QRectF(x, shapeRect.top(), textWidth + 2, shapeRect.height()), Qt::AlignLeft | Qt::AlignVCenter,
               look.text);
}

} // namespace

PaintedButton* button(const ButtonLook& look, QWidget* parent)
{
    auto* b = new PaintedButton(parent);
    b->setHitShape(look.radius < 0 ? PaintedButton::HitShape::Capsule : PaintedButton::HitShape::Rect);
    b->setPainter([look](QPainter& p, const QRectF& r, PaintedButton::State s) { paintLook(look, p, r, s); });
    const qreal extra = look.shadow ? 2 * look.shadowRadius : 0;
    const int height = int(std::ceil(look.height + (look.shadow ? look.shadowRadius : 0)));
    if (look.expanding) {
        b->setMinimumSize(int(naturalWidth(look) + extra), height);
        b->setMaximumHeight(height);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        b->setFixedSize(int(std::ceil(naturalWidth(look) + extra)), height);
    }
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace halvane::OnboardingStyle
