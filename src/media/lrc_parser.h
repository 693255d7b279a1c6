#pragma once

#include "model/lyric_line.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace halvane {

// Parses LRC text into timed lines.
//
// A time stamp is "[m:ss]", "[mm:ss]" or either with "." and one to three
// fraction digits ("[01:02.345]"); lyrics kept beside audio files may also
// write the fraction after a colon ("[01:02:345]"); digits are ASCII digits. Every stamp of a
// line gives one entry with the text after the line's last stamp (spaces and
// tabs trimmed); lines without stamps or with an empty text give nothing.
// The entries are sorted by time (stable) and numbered from 0. Lines end at
// every line feed, carriage return, vertical tab, form feed, U+0085, U+2028
// and U+2029, each on its own. Seconds are not limited to 59.
//
// Pure; callable from any thread. Used by the lyrics lookup and by readers
// of embedded or side-car lyrics.
class LrcParser final {
public:
    // Which marks may introduce the fraction of a stamp.
    enum class FractionMark { point, pointOrColon };

    static QList<LyricLine> parse(const QString& text, FractionMark mark = FractionMark::point);

    // One stamp at `pos` of `line` ("[" included): its time in seconds and
    // the position after its "]"; nothing when no stamp starts there.
    struct Stamp {
        double seconds = 0;
        qsizetype end = 0;
    };
    static std::optional<Stamp> stampAt(QStringView line, qsizetype pos, FractionMark mark = FractionMark::point);
};

} // namespace halvane
