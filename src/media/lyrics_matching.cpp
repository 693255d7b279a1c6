/*
 * Judges search candidates against a track, and found lines against the track's length.
 * acceptsCandidate runs the title, variant word, artist and duration checks and stops at the first
 * that fails; isUsable stands apart and looks only at the lines. Titles and artists are compared
 * in the normalized form from LyricsKey, while variant words are sought in the uncleaned titles.
 * The word lists are constants built on first use, so calls share no changing state.
 */
#include "media/lyrics_matching.h"

#include "media/hant_hans.h"
#include "media/lyrics_key.h"

#include <QTextBoundaryFinder>

#include <cmath>

namespace halvane {

namespace {

bool isPlainText(QStringView text)
{
    // ASCII without control characters: every code unit is one grapheme
    // (a CR LF pair is one grapheme, so control characters take the slow way).
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() >= 0x7F)
            return false;
    }
    return true;
}

QString simplifiedLower(const QString& text)
{
    return HantHans::toSimplified(text).toLower();
}

} // namespace

const QStringList& LyricsMatching::variantWords()
{
    // Entries must be lower case and simplified, because the titles are converted that way before
    // the search. The order decides which word is reported: "Song (DJ Remix)" gives "remix", not
    // "dj".
    static const QStringList words{
        QStringLiteral("live"), QStringLiteral("现场"),         QStringLiteral("remix"),
        QStringLiteral("dj"),   QStringLiteral("伴奏"),         QStringLiteral("instrumental"),
        QStringLiteral("翻唱"), QStringLiteral("cover"),        QStringLiteral("karaoke"),
        QStringLiteral("ktv"),
    };
    return words;
}

const QStringList& LyricsMatching::instrumentalMarkers()
{
    // The joined lyrics are lower-cased but not converted to simplified script, so a marker
    // matches only in the script written here.
    static const QStringList markers{
        QStringLiteral("纯音乐，请欣赏"), QStringLiteral("纯音乐,请欣赏"), QStringLiteral("纯音乐 请欣赏"),
        QStringLiteral("pure music"),     QStringLiteral("this is an instrumental"),
    };
    return markers;
}

int LyricsMatching::graphemeCount(QStringView text)
{
    if (isPlainText(text))
        return int(text.size());
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.constData(), text.size());
    int count = 0;
    // The finder starts at position 0, so each boundary it reaches closes one cluster, and -1
    // means the end has been passed.
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

bool LyricsMatching::containsEither(const QString& a, const QString& b)
{
    // Equality comes first so that one-character names can still match themselves. Containment
    // needs two characters: "ai" matches "aimer", but "v" does not match "vava". Two empty strings
    // count as equal, so callers must drop empty text beforehand.
    if (a == b)
        return true;
    if (b.contains(a) && graphemeCount(a) >= 2)
        return true;
    return a.contains(b) && graphemeCount(b) >= 2;
}

bool LyricsMatching::titlesMatch(const QString& trackTitle, const QString& candidateTitle)
{
    const QString a = LyricsKey::normalize(LyricsKey::cleanTitle(trackTitle));
    const QString b = LyricsKey::normalize(LyricsKey::cleanTitle(candidateTitle));
    if (a.isEmpty() || b.isEmpty())
        return false;
    return containsEither(a, b);
}

QString LyricsMatching::rejectingVariantWord(const QString& trackTitle, const QString& candidateTitle)
{
    // Cleaning would cut away "(Live)" and hide the very word sought. The test works one way: a
    // word found only in the track's title rejects nothing.
    const QString a = simplifiedLower(trackTitle);
    const QString b = simplifiedLower(candidateTitle);
    for (const QString& word : variantWords()) {
        if (b.contains(word) && !a.contains(word))
            return word;
    }
    return {};
}

QStringList LyricsMatching::artistTokens(const QString& artist)
{
    QString text = simplifiedLower(artist);
    // These replacements must come before the split and before normalize, which would strip the
    // dots and spaces they look for. "A feat. B & C" becomes "a , b & c" and yields "a", "b" and
    // "c".
    text.replace(QStringLiteral("feat."), QStringLiteral(","));
    text.replace(QStringLiteral("feat "), QStringLiteral(","));
    text.replace(QStringLiteral("ft."), QStringLiteral(","));
    static const QString separators = QStringLiteral(u"&,/、;；×+");
    QStringList tokens;
    qsizetype begin = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        // The loop runs one step past the last character to close the final piece; the size test
        // must stay first, as it keeps text[i] in range.
        if (i == text.size() || separators.contains(text[i])) {
            const QString token = LyricsKey::normalize(text.sliced(begin, i - begin));
            if (!token.isEmpty())
                tokens.append(token);
            begin = i + 1;
        }
    }
    return tokens;
}

bool LyricsMatching::artistsMatch(const QString& a, const QString& b)
{
    const QStringList x = artistTokens(a);
    const QStringList y = artistTokens(b);
    for (const QString& left : x) {
        for (const QString& right : y) {
            // One matching pair is enough, so a collaboration matches a candidate that credits
            // just one of its artists.
            if (containsEither(left, right))
                return true;
        }
    }
    return false;
}

bool LyricsMatching::durationsMatch(double trackDuration, double candidateDuration)
{
    // An unknown or very short duration on either side lets the candidate pass. For a 200 s track,
    // 205 s passes and 206 s fails, while 0 s passes unjudged.
    const bool judged = std::isfinite(trackDuration) && trackDuration > kShortestJudgedDuration
        && std::isfinite(candidateDuration) && candidateDuration > kShortestJudgedDuration;
    return !judged || std::abs(trackDuration - candidateDuration) <= kDurationTolerance;
}

bool LyricsMatching::acceptsCandidate(const QString& trackTitle, const QString& trackArtist, double trackDuration,
                                      const QString& candidateTitle, const QString& candidateArtist,
                                      double candidateDuration)
{
    return titlesMatch(trackTitle, candidateTitle)
        && rejectingVariantWord(trackTitle, candidateTitle).isEmpty()
        && artistsMatch(trackArtist, candidateArtist)
        && durationsMatch(trackDuration, candidateDuration);
}

bool LyricsMatching::isUsable(const QList<LyricLine>& lines, double duration)
{
    // This also guarantees that lines.last() below has an element to return.
    if (lines.size() < kFewestUsableLines)
        return false;
    if (lines.size() <= kMarkerSearchLines) {
        QStringList texts;
        for (const LyricLine& line : lines)
            texts.append(line.text);
        // Joining with spaces finds a marker split over two lines: "Pure" followed by "Music"
        // reads "pure music".
        const QString joined = texts.join(u' ').toLower();
        for (const QString& marker : instrumentalMarkers()) {
            if (joined.contains(marker))
                return false;
        }
    }
    // Only the final element's time is read, so the lines must be in time order. With a 200 s
    // track, a last line at 208 s passes and one at 209 s fails.
    if (std::isfinite(duration) && duration > kShortestJudgedDuration)
        return lines.last().time <= duration + kLastLineGrace;
    return true;
}

} // namespace halvane
