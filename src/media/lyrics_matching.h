#pragma once

#include "model/lyric_line.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace halvane {

// The judging rules of the lyrics lookup: whether a search
// candidate is the track, and whether found lyrics are worth keeping.
// Pure functions, callable from any thread.
class LyricsMatching final {
public:
    // A candidate is judged only on its duration when both durations are
    // finite and above this many seconds.
    static constexpr double kShortestJudgedDuration = 15;
    // Durations may differ by this many seconds (the edge passes).
    static constexpr double kDurationTolerance = 5;
    // The last line may come this many seconds after the track's end.
    static constexpr double kLastLineGrace = 8;
    static constexpr int kFewestUsableLines = 4;
    // Lyrics of at most this many lines are searched for instrumental markers.
    static constexpr int kMarkerSearchLines = 6;

    // "live", "现场", "remix", "dj", "伴奏", "instrumental", "翻唱", "cover",
    // "karaoke", "ktv", in this order.
    static const QStringList& variantWords();
    // "纯音乐，请欣赏", "纯音乐,请欣赏", "纯音乐 请欣赏", "pure music",
    // "this is an instrumental".
    static const QStringList& instrumentalMarkers();

    // User-perceived characters (grapheme clusters).
    static int graphemeCount(QStringView text);

    // a == b, or the one of at least 2 characters is contained in the other.
    static bool containsEither(const QString& a, const QString& b);

    // Rule 2: normalize(cleanTitle()) of both non-empty and containsEither.
    static bool titlesMatch(const QString& trackTitle, const QString& candidateTitle);

    // Rule 3: the first variant word that stands in the candidate's title
    // but not in the track's ("Hant-Hans", lower case, not cleaned); empty
    // when there is none.
    static QString rejectingVariantWord(const QString& trackTitle, const QString& candidateTitle);

    // "Hant-Hans", lower case; "feat.", "feat " and "ft." become ","; split
    // at any of "&,/、;；×+"; each piece normalized; empty pieces dropped.
    static QStringList artistTokens(const QString& artist);

    // Some token of each side equal, or one of at least 2 characters
    // contained in the other; false when either side has no token.
    static bool artistsMatch(const QString& a, const QString& b);

    // Rule 5: true unless both durations are finite and above 15 s and they
    // differ by more than 5 s.
    static bool durationsMatch(double trackDuration, double candidateDuration);

    // Rules 2 to 5 in order, for one search candidate.
    static bool acceptsCandidate(const QString& trackTitle, const QString& trackArtist, double trackDuration,
                                 const QString& candidateTitle, const QString& candidateArtist,
                                 double candidateDuration);

    // At least 4 lines; for at most 6 lines no instrumental marker in the
    // lower-cased texts joined by spaces; for a finite duration above 15 s
    // the last line at most 8 s after it.
    static bool isUsable(const QList<LyricLine>& lines, double duration);
};

} // namespace halvane
