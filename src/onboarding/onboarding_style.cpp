/*
 * Builds the colours, labels, layouts and painted buttons that the onboarding pages and sheets
 * share. Colours start as hex texts and, where text must stay legible, pass through readableOn()
 * against the surface they sit on. A button starts as a ButtonLook value: button() sizes the
 * widget from it and stores a copy, and paintLook() draws from that copy on each repaint. The two
 * must agree on the room a shadow takes, since one adds it and the other subtracts it.
 */
#include "onboarding/onboarding_style.h"

#include "model/color_hex.h"
#include "ui_kit/continuous_corners.h"
#include "ui_kit/painted_button.h"
#include "ui_kit/readable_color.h"
#include "ui_kit/shadow_cache.h"
#include "ui_kit/symbols.h"
#include "ui_kit/text_helpers.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace halvane::OnboardingStyle {

QColor color(const char* hex, double alpha)
{
    QColor c = colorFromHex(QString::fromLatin1(hex));
    c.setAlphaF(float(alpha));
    return c;
}

QColor pageSurface()
{
    // The backdrop's sky under the darkest genre glow (the rock shelf's
    // #EF4444 at 0.11) at the glow's centre.
    return color("#F2E2E8");
}

QColor tinted(const QColor& tint, const QColor& surface)
{
    return readableOn(tint, surface, 0);
}

QColor readableInk(const QColor& ink, const QColor& surface)
{
    return readableOn(ink, surface);
}

QLinearGradient diagonalGradient(const QRectF& rect, const QColor& from, const QColor& to)
{
    // The stops are pinned to the corners of `rect` in painter coordinates, so pass the same
    // rectangle that gets filled.
    QLinearGradient g(rect.topLeft(), rect.bottomRight());
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    return g;
}

QColor fillUnderWhite(const QColor& fill)
{
    // Contrast is the same in both directions: a fill that reads on white is also one that white
    // reads on.
    return readableOn(fill, Qt::white);
}

QLinearGradient accentGradient(const QRectF& rect)
{
    return diagonalGradient(rect, fillUnderWhite(color("#FF6B5B")), fillUnderWhite(color("#FF3D63")));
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
        layout->addWidget(label(text, uiFont(11.5), readableInk(color("#94A3B8"))));
    return row;
}

QLabel* label(const QString& text, const QFont& font, const QColor& c, QWidget* parent)
{
    auto* l = new QLabel(parent);
    // Set before the text, because a label's default format would detect markup in it and render
    // it as rich text.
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

QLabel* denialLabel(qreal size)
{
    QLabel* l = wrappedLabel({}, uiFont(size, QFont::Medium), color("#E11D48"));
    l->setAlignment(Qt::AlignHCenter);
    // An explicit hide keeps the label hidden when its parent is shown, until showText() or
    // another caller shows it.
    l->hide();
    return l;
}

std::function<void(const QString&)> showText(QLabel* label)
{
    // The closure may outlive the label, for instance when an access request is answered after its
    // page is gone, so it holds a guarded pointer.
    return [guarded = QPointer<QLabel>(label)](const QString& text) {
        if (!guarded)
            return;
        guarded->setText(text);
        guarded->show();
    };
}

void setLabelColor(QLabel* l, const QColor& c)
{
    // Works on a copy of the label's own palette, so the roles not set here keep their colours.
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, c);
    palette.setColor(QPalette::Text, c);
    l->setPalette(palette);
}

QVBoxLayout* centredColumn(QWidget* host, int maxWidth, const QMargins& margins)
{
    // `host` must not have a layout yet. The inner widget's maximum width does the centring: in a
    // host 700 wide with side margins of 20 and a maxWidth of 560, 660 is available and 50 stays
    // free on each side.
    auto* outer = new QHBoxLayout(host);
    outer->setContentsMargins(margins);
    auto* inner = new QWidget;
    inner->setMaximumWidth(maxWidth);
    outer->addWidget(inner);
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

QScrollArea* transparentScrollArea(QWidget* content)
{
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, so wrapped labels break their lines to fit; this
    // matters because there is no horizontal scroll bar to reach anything wider.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setAutoFillBackground(false);
    // The viewport is a widget of its own with its own background, so clearing the scroll area
    // alone would not let the page show through.
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(content);
    // setWidget() makes the content fill its background: undone here.
    content->setAutoFillBackground(false);
    return scroll;
}

QLabel* symbolLabel(const QString& name, qreal size, QFont::Weight weight, const QColor& ink, int side,
                    const QList<QColor>& plate)
{
    auto* label = new QLabel;
    // Drawn at twice the size for sharp edges on dense screens: a side of 28 gives 56 by 56
    // pixels, while the painter still works in 28 units because of the device pixel ratio.
    QImage image(side * 2, side * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF rect(0, 0, side, side);
    // Only the first two plate colours are used; an empty list leaves the symbol on a transparent
    // ground.
    if (plate.size() >= 2)
        p.fillPath(continuousRoundedRect(rect, 8), diagonalGradient(rect, plate[0], plate[1]));
    else if (plate.size() == 1)
        p.fillPath(continuousRoundedRect(rect, 8), plate[0]);
    drawSymbol(p, name, rect.center(), size, weight, ink);
    p.end();
    label->setPixmap(QPixmap::fromImage(image));
    label->setFixedSize(side, side);
    return label;
}

ButtonLook backButtonLook(const QString& text, const QColor& fill, const std::optional<QColor>& border)
{
    ButtonLook look;
    look.text = text;
    look.font = uiFont(12.5, QFont::DemiBold);
    look.textColor = color("#475569");
    look.fill = fill;
    look.border = border;
    look.borderWidth = 0.8;
    look.symbol = QStringLiteral("chevron.left");
    look.paddingX = 12;
    look.height = 28;
    return look;
}

ButtonLook localFolderLook(const QString& text)
{
    ButtonLook look;
    look.text = text;
    look.font = uiFont(12, QFont::DemiBold);
    look.textColor = color("#475569");
    look.fill = color("#F1F5F9");
    look.radius = 9;
    look.height = 32;
    look.symbol = QStringLiteral("folder.badge.plus");
    look.symbolSize = 11.5;
    look.symbolWeight = QFont::DemiBold;
    look.spacing = 5;
    look.expanding = true;
    return look;
}

qreal naturalWidth(const ButtonLook& look)
{
    // Leaves out the shadow, which button() adds. A text 60 wide with padding 14 gives 88; a
    // symbol of size 11 with spacing 4 makes it 103.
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
        // The shadow gets room at the left, right and bottom but none at the top, matching what
        // button() adds. With a shadow radius of 8, bounds of 119 by 38 leave a shape of 103 by 30
        // that starts at x 8, y 0.
        const QRectF shape = bounds.adjusted(look.shadowRadius, 0, -look.shadowRadius, -look.shadowRadius);
        ShadowCache::shared().drawShadow(p, shape, radius, *look.shadow, look.shadowRadius, {0, look.shadowY});
    }
    const QRectF shapeRect = look.shadow ? bounds.adjusted(look.shadowRadius, 0, -look.shadowRadius, -look.shadowRadius)
                                         : bounds;
    const QPainterPath shape = look.radius < 0 ? capsulePath(shapeRect) : continuousRoundedRect(shapeRect, radius);
    // `fillTo` counts only together with `fill`; on its own it falls through to the accent
    // gradient. `clear` drops just the background: border, hover and press tints are still
    // painted.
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
    // Pressed wins over hovered. The tint goes on before the symbol and text, so it does not
    // change their colour.
    if (state.pressed)
        p.fillPath(shape, QColor(0, 0, 0, 30));
    else if (state.hovered)
        p.fillPath(shape, QColor(255, 255, 255, 28));

    QColor ink = look.textColor;
    // Scales the alpha instead of replacing it, so an ink that is already translucent fades in
    // proportion: 0.8 becomes 0.36.
    if (!state.enabled)
        ink.setAlphaF(ink.alphaF() * 0.45f);
    const qreal textWidth = QFontMetricsF(look.font).horizontalAdvance(look.text);
    const qreal symbolWidth = look.symbol ? look.symbolSize + look.spacing : 0;
    // Symbol and text are centred as one group. With a text of 60, a symbol part of 15 and a shape
    // from 0 to 103, x is 14; the symbol's centre lies at 19.5 and the text starts at 29.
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
    // The look is captured by value, so the caller's copy may go away, and later changes to it do
    // not reach the button.
    b->setPainter([look](QPainter& p, const QRectF& r, PaintedButton::State s) { paintLook(look, p, r, s); });
    const qreal extra = look.shadow ? 2 * look.shadowRadius : 0;
    const int height = int(std::ceil(look.height + (look.shadow ? look.shadowRadius : 0)));
    if (look.expanding) {
        // An expanding button can grow in width but not shrink below its content; its height is
        // held by the equal minimum and maximum.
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
