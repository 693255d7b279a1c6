/*
 * Turns LRC lyrics into a list of lines ordered by time. parse cuts the text at line breaks,
 * parseLine collects the stamps of one line and pairs each with the text behind the last of them,
 * and stampAt recognises a single stamp. The entries are sorted once all lines are read, and only
 * then numbered from 0.
 */
#include "media/lrc_parser.h"

#include "model/text_lines.h"
#include "media/lyrics_key.h"

#include <QVarLengthArray>

#include <algorithm>

namespace halvane {

namespace {

// Gives -1 past the end too, so stampAt can look ahead without checking the length first. Digits
// of other scripts do not count.
int asciiDigit(QStringView text, qsizetype pos)
{
    if (pos >= text.size())
        return -1;
    const char16_t c = text[pos].unicode();
    return (c >= u'0' && c <= u'9') ? int(c - u'0') : -1;
}

struct Entry {
    double time;
    QString text;
};

void parseLine(QStringView line, LrcParser::FractionMark mark, QList<Entry>& entries)
{
    // Stamps anywhere in the line, left to right, not overlapping.
    QVarLengthArray<double, 8> times;
    qsizetype lastEnd = -1;
    qsizetype pos = line.indexOf(u'[');
    while (pos >= 0) {
        if (const auto stamp = LrcParser::stampAt(line, pos, mark)) {
            times.append(stamp->seconds);
            lastEnd = stamp->end;
            pos = line.indexOf(u'[', stamp->end);
        } else {
            // A bracket that opens no stamp is passed by one character only, so in "[[00:01]x" the
            // second bracket is still found.
            pos = line.indexOf(u'[', pos + 1);
        }
    }
    if (times.isEmpty())
        return;
    // Text between stamps is lost: "[00:10]a[00:20]b" gives "b" at 10 and at 20 seconds. A stamp
    // was found, so lastEnd is set by now.
    const QStringView text = LyricsKey::trimSpacesAndTabs(line.sliced(lastEnd));
    if (text.isEmpty())
        return;
    // Entries of a line with several stamps share this one string's data.
    const QString owned = text.toString();
    for (double time : times)
        entries.append({time, owned});
}

} // namespace

std::optional<LrcParser::Stamp> LrcParser::stampAt(QStringView line, qsizetype pos, FractionMark mark)
{
    if (pos >= line.size() || line[pos] != u'[')
        return std::nullopt;
    qsizetype i = pos + 1;
    // One or two digits of minutes, then ":".
    const int m1 = asciiDigit(line, i);
    if (m1 < 0)
        return std::nullopt;
    int minutes = m1;
    ++i;
    if (const int m2 = asciiDigit(line, i); m2 >= 0) {
        minutes = minutes * 10 + m2;
        ++i;
    }
    if (i >= line.size() || line[i] != u':')
        return std::nullopt;
    ++i;
    // Exactly two digits of seconds.
    const int s1 = asciiDigit(line, i);
    const int s2 = asciiDigit(line, i + 1);
    if (s1 < 0 || s2 < 0)
        return std::nullopt;
    i += 2;
    // "[03:25]" gives 3 * 60 + 2 * 10 + 5 = 205. Seconds above 59 are accepted, so "[00:75]" means
    // 75.
    double seconds = minutes * 60.0 + s1 * 10 + s2;
    // Optionally "." (or ":" where allowed) and one to three digits of fraction.
    const bool fractionMark = i < line.size()
        && (line[i] == u'.' || (mark == FractionMark::pointOrColon && line[i] == u':'));
    // With pointOrColon "[01:23:45]" is 83.45 seconds; with the other mark its second colon fails
    // the test for "]" below.
    if (fractionMark) {
        qsizetype j = i + 1;
        int fraction = 0;
        int digits = 0;
        while (digits < 3) {
            const int d = asciiDigit(line, j);
            if (d < 0)
                break;
            fraction = fraction * 10 + d;
            ++digits;
            ++j;
        }
        if (digits > 0 && j < line.size() && line[j] == u']') {
            static constexpr double kScale[] = {1, 10, 100, 1000};
            // The number of digits picks the divisor: ".4" adds 4 / 10 and ".045" adds 45 / 1000.
            // The end returned is the position just after "]".
            return Stamp{seconds + fraction / kScale[digits], j + 1};
        }
        // "." without digits, or four digits: not a stamp (the fraction is
        // optional, but "]" must follow the seconds then, and it does not).
        return std::nullopt;
    }
    if (i < line.size() && line[i] == u']')
        return Stamp{seconds, i + 1};
    return std::nullopt;
}

QList<LyricLine> LrcParser::parse(const QString& text, FractionMark mark)
{
    QList<Entry> entries;
    const QStringView all(text);
    qsizetype begin = 0;
    const qsizetype size = all.size();
    // The loop runs one step past the last character to close a final line that has no break. Two
    // breaks in a row leave an empty piece, which is skipped.
    for (qsizetype i = 0; i <= size; ++i) {
        if (i == size || isLineBreak(all[i])) {
            if (i > begin)
                parseLine(all.sliced(begin, i - begin), mark, entries);
            begin = i + 1;
        }
    }
    // Repeated stamps put entries out of order, as when a chorus is written once for several
    // times. The stable sort keeps lines with equal times in the order of the text.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.time < b.time; });
    QList<LyricLine> lines;
    lines.reserve(entries.size());
    // The number is the place after sorting, so this must follow the sort. The texts are moved
    // out, which leaves `entries` of no further use.
    for (qsizetype i = 0; i < entries.size(); ++i)
        lines.append(LyricLine{int(i), entries[i].time, std::move(entries[i].text)});
    return lines;
}

} // namespace halvane
