#include "model/color_hex.h"

namespace halvane {

namespace {

const QColor kFallback(255, 94, 126);

QStringView trimmedToAlphanumerics(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && !text.at(begin).isLetterOrNumber())
        ++begin;
    while (end > begin && !text.at(end - 1).isLetterOrNumber())
        --end;
    return text.sliced(begin, end - begin);
}

// Reads a hexadecimal number from the start, with an optional "0x" prefix,
// stopping at the first character that is no hexadecimal digit (0 if none).
quint32 leadingHexValue(QStringView text)
{
    if (text.size() > 2 && text.at(0) == u'0' && (text.at(1) == u'x' || text.at(1) == u'X'))
        text = text.sliced(2);
    quint32 value = 0;
    for (QChar c : text) {
        const int digit = (c >= u'0' && c <= u'9') ? c.unicode() - u'0'
            : (c >= u'a' && c <= u'f') ? c.unicode() - u'a' + 10
            : (c >= u'A' && c <= u'F') ? c.unicode() - u'A' + 10
            : -1;
        if (digit < 0)
            break;
        value = (value << 4) | quint32(digit);
    }
    return value;
}

} // namespace

QColor colorFromHex(const QString& text)
{
    const QStringView trimmed = trimmedToAlphanumerics(text);
    if (trimmed.size() != 6)
        return kFallback;
    const quint32 value = leadingHexValue(trimmed);
    return QColor(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
}

} // namespace halvane
