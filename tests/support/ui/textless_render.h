#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

#include <string>

class QWidget;

namespace halvane::test {

// `widget` drawn as `QWidget::grab()` draws it, but with every run of text
// left out: every path, fill, picture and symbol is drawn, no glyph is.
// What lies behind each text, however the view paints it.
QImage grabWithoutText(QWidget& widget);

// One run of painted text and how it reads on what lies behind it.
struct PaintedText {
    QRect box;          // where its ink lies, in the grabbed picture
    double contrast;    // its strongest ink pixel against the worst pixel behind it
};

// The texts of `shown` (a grab of a view), found where it differs from
// `textless` (the same view grabbed without text): ink closer than `gap`
// pixels side by side counts as one run. Each run's contrast is its
// strongest ink pixel (the one that stands furthest from the pixel behind
// it) held against every pixel behind the run, row by row.
QList<PaintedText> paintedTexts(const QImage& shown, const QImage& textless, int gap = 6);

// The runs, one a line: where each lies and its contrast.
std::string describe(const QList<PaintedText>& texts);

// The text runs of `widget` within `area` (the whole widget when empty)
// that read under `minimum` on what lies behind them. With
// HALVANE_CONTRAST_LOG naming a folder, every run measured is printed and
// the picture measured is kept there.
QList<PaintedText> faintTextsOf(QWidget& widget, double minimum, const QRect& area = {});

} // namespace halvane::test
