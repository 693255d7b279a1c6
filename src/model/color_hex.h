#pragma once

#include <QColor>
#include <QString>

namespace halvane {

// A colour text such as "#FF5E4D": trimmed of non-alphanumeric characters at
// both ends, exactly six hexadecimal characters give an opaque sRGB colour;
// any other text gives the fallback (255, 94, 126).
QColor colorFromHex(const QString& text);

} // namespace halvane
