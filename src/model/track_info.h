#pragma once

#include "model/demo_cover_design.h"
#include "model/lyric_line.h"
#include "model/music_source.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace halvane {

// The now-playing record that every view shows.
struct TrackInfo {
    QString id;
    QString title;
    QString artist;
    QString album;
    QString year;
    QString genre;                              // a shelf's short name for shelf tracks
    std::optional<DemoCoverDesign> demoCover;
    std::optional<QUrl> artworkURL;
    std::optional<QByteArray> artworkData;
    QString accentHex;
    QString secondaryHex;
    double duration = 0;
    double position = 0;
    bool isLiked = false;
    QList<QString> lyrics;                      // plain lines without times
    QList<LyricLine> syncedLyrics;              // ascending by time
    QString hotComment;
    QString hotCommentAuthor;
    MusicSource source = MusicSource::demo;
    std::optional<QString> neteaseEncryptedId;
    std::optional<QString> neteaseOriginalId;

    bool operator==(const TrackInfo&) const = default;

    // The lyric line being sung now (a little ahead for synced lines, by the
    // share of the track played for plain ones), or nothing.
    std::optional<int> currentLyricIndex() const;
    QString currentLyricText() const;
};

} // namespace halvane
