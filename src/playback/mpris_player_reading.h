#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace halvane {

// One MPRIS player as one reading of its properties found it: the bus name,
// who it is, and what its `org.mpris.MediaPlayer2.Player` interface said.
// A value of the wrong type, or a text longer than kMaximumTextLength, is
// left out as if the player had not given it; the reading itself survives.
struct MprisPlayerReading {
    static constexpr qsizetype kMaximumTextLength = 2048;
    static constexpr const char* kNoTrack = "/org/mpris/MediaPlayer2/TrackList/NoTrack";

    QString busName;                   // "org.mpris.MediaPlayer2.<name>[.<instance>]"
    QString desktopEntry;              // of the root interface, empty when not given
    QString identity;                  // likewise
    QString playbackStatus;            // "Playing", "Paused", "Stopped" or empty
    std::optional<QString> title;      // xesam:title
    std::optional<QString> artist;     // xesam:artist, its names joined by ", "
    std::optional<QString> album;      // xesam:album
    std::optional<QString> artUrl;     // mpris:artUrl
    std::optional<QString> trackId;    // mpris:trackid, never the no-track path
    std::optional<qint64> lengthUs;    // mpris:length
    std::optional<qint64> positionUs;  // Position, taken when read
    std::optional<double> rate;        // Rate
    // The characters of the metadata's texts as sent, those too long to
    // keep included.
    qsizetype metadataChars = 0;

    bool isPlaying() const { return playbackStatus == QLatin1String("Playing"); }
    // The player names a track: a title that is more than white space.
    bool hasTrack() const { return title && !title->trimmed().isEmpty(); }
    // What identifies the player to the source table: its bus name's part
    // after the prefix, its desktop entry and its identity.
    QString playerIdentifier() const;
    // What a change of track or state shows in.
    QString changeKey() const;

    // The reading of `player` (the Player interface's properties, as the
    // Properties.GetAll reply gives them) and `root` (the root interface's).
    static MprisPlayerReading read(const QString& busName, const QVariantMap& player, const QVariantMap& root);
    // The `Metadata` map, whatever shape the variant came in; empty when it is not an a{sv}.
    static QVariantMap metadataMap(const QVariant& value);
};

} // namespace halvane
