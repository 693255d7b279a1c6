#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace halvane {

// Line breaks as the platform's newline set counts them: line feed, vertical
// tab, form feed, carriage return, U+0085, U+2028 and U+2029, each on its own.
inline bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// Splits at every line break; "\r\n" leaves an empty piece between them.
inline QStringList splitAtLineBreaks(const QString& text)
{
    QStringList lines;
    qsizetype begin = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isLineBreak(text.at(i))) {
            lines.append(text.mid(begin, i - begin));
            begin = i + 1;
        }
    }
    lines.append(text.mid(begin));
    return lines;
}

// `text` without the characters at both ends for which `drop` holds.
template <typename Predicate>
QStringView trimmedWhere(QStringView text, Predicate drop)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && drop(text[begin]))
        ++begin;
    while (end > begin && drop(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

} // namespace halvane
