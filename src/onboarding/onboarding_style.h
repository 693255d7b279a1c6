#pragma once

#include <QColor>
#include <QFont>
#include <QLinearGradient>
#include <QRectF>
#include <QList>
#include <QMargins>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace halvane {

class PaintedButton;

// The look shared by the onboarding pages and the two sheets: colours from
// hex texts, the accent gradient, plain-text labels and painted buttons.
namespace OnboardingStyle {

// `hex` ("#0F172A") at `alpha`.
QColor color(const char* hex, double alpha = 1.0);

// The darkest surface pages and sheets sit on: the shop's stage backdrop
// where a genre's glow tints it most (the sheets' own backdrop is lighter).
// Texts measured against it read wherever the page lands.
QColor pageSurface();
// A translucent `tint` laid over `surface`, as an opaque colour.
QColor tinted(const QColor& tint, const QColor& surface = pageSurface());
// `ink` where it reads at 4.5:1 on `surface`, else the nearest darker (or
// lighter) shade of it that does: faint greys, greens and ambers on light
// pages and pills stay their hue and become readable.
QColor readableInk(const QColor& ink, const QColor& surface = pageSurface());

// `fill` darkened just enough that white text on it reads at 4.5:1: the
// coral, crimson and green buttons keep their hue.
QColor fillUnderWhite(const QColor& fill);

// #FF6B5B to #FF3D63 (each made a fill under white), top-leading to
// bottom-trailing of `rect`.
QLinearGradient accentGradient(const QRectF& rect);
// Two stops across `rect`, top-leading to bottom-trailing.
QLinearGradient diagonalGradient(const QRectF& rect, const QColor& from, const QColor& to);

// A label that shows `text` verbatim (never as rich text).
QLabel* label(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr);
QLabel* wrappedLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr);
void setLabelColor(QLabel* label, const QColor& color);
// A hidden, centred, wrapped red line for the reason a connect was denied.
QLabel* denialLabel(qreal size);
// Shows the text it is given in `label` (nothing once the label is gone).
std::function<void(const QString&)> showText(QLabel* label);

// The shop theme `themeRaw` is a seasonal one (titles turn light).
bool isSeasonalTheme(const QString& themeRaw);

// The footers' word on where things are kept: the library stays on this
// machine (an anonymous usage signal does leave it; the README says what).
inline const QString kLocalLibraryNote = QStringLiteral("曲库仅保存在本机");

// A row of small grey texts, `spacing` apart (the pages' footers).
QWidget* footerRow(const QStringList& texts, int spacing);

// A column at most `maxWidth` wide, centred in `host` with `margins`
// around it; no spacing of its own.
QVBoxLayout* centredColumn(QWidget* host, int maxWidth, const QMargins& margins);

// A vertical scroll area around `content` that paints nothing of its own,
// so the page behind it shows through whatever the desktop's palette.
QScrollArea* transparentScrollArea(QWidget* content);

// A symbol (by name) drawn into a `side`-square label, optionally on a
// rounded plate of radius 8 (a colour, or a diagonal gradient of two).
QLabel* symbolLabel(const QString& name, qreal size, QFont::Weight weight, const QColor& ink, int side,
                    const QList<QColor>& plate = {});

// A painted button with a text (and an optional leading symbol) on a
// filled shape.
struct ButtonLook {
    QString text;
    QFont font;
    QColor textColor = Qt::white;
    std::optional<QColor> fill;                // none: the accent gradient (unless `clear`)
    std::optional<QColor> fillTo;              // a second stop: a diagonal gradient
    bool clear = false;                        // no background at all
    qreal radius = -1;                         // < 0: a capsule
    std::optional<QColor> border;
    qreal borderWidth = 1;
    std::optional<QString> symbol;
    qreal symbolSize = 11;
    QFont::Weight symbolWeight = QFont::Bold;
    qreal spacing = 4;
    qreal paddingX = 14;
    qreal height = 30;
    bool expanding = false;                    // stretches to the full width, text centred
    std::optional<QColor> shadow;
    qreal shadowRadius = 8;
    qreal shadowY = 3;
};
PaintedButton* button(const ButtonLook& look, QWidget* parent = nullptr);
// The pages' back button: a chevron and `text` on a white capsule.
ButtonLook backButtonLook(const QString& text, const QColor& fill, const std::optional<QColor>& border = {});
// The local-folder button: a folder symbol and `text` in slate on a light
// grey rounded rectangle across the full width.
ButtonLook localFolderLook(const QString& text);
// The button's text width plus padding (and symbol).
qreal naturalWidth(const ButtonLook& look);

} // namespace OnboardingStyle

} // namespace halvane
