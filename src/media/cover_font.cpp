/*
 * Builds the cover font from a family list, so that a character missing from the first family can
 * come from the second.
 */
#include "media/cover_font.h"

#include <QStringList>

namespace halvane {

QFont coverFont(int pixelSize, QFont::Weight weight, qreal letterSpacing)
{
    QFont font;
    font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans")});
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    // Zero leaves the font's own spacing untouched.
    if (letterSpacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return font;
}

} // namespace halvane
