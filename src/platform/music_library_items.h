#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <utility>

namespace halvane {

// The values the system's music library hands out: artwork, songs,
// playlists and playlist entries, and the result of one library request.

// A cover that can be asked for at any pixel size. The address template
// holds "{w}" and "{h}" where the size goes.
struct MusicArtwork {
    QString urlTemplate;

    // The address for `width` by `height` pixels; none when the template is
    // empty or does not form an absolute address.
    std::optional<QUrl> url(int width, int height) const
    {
        QString text = urlTemplate;
        text.replace(QStringLiteral("{w}"), QString::number(width));
        text.replace(QStringLiteral("{h}"), QString::number(height));
        const QUrl address(text, QUrl::StrictMode);
        if (text.isEmpty() || !address.isValid() || address.isRelative())
            return std::nullopt;
        return address;
    }

    bool operator==(const MusicArtwork&) const = default;
};

// One song of the user's library.
struct MusicLibrarySong {
    QString id;
    QString title;
    QString artistName;
    std::optional<QString> albumTitle;        // absent differs from empty
    std::optional<double> duration;           // seconds
    std::optional<MusicArtwork> artwork;
    QStringList genreNames;
    std::optional<double> libraryAddedDate;   // seconds since 1970-01-01 UTC

    bool operator==(const MusicLibrarySong&) const = default;
};

// One playlist of the user's library (its entries are loaded apart).
struct MusicLibraryPlaylist {
    QString id;
    QString name;
    std::optional<MusicArtwork> artwork;

    bool operator==(const MusicLibraryPlaylist&) const = default;
};

// One entry of a playlist: a song, a music video or something else; only a
// song entry carries a song.
struct MusicPlaylistEntry {
    enum class Kind { song, musicVideo, other };

    Kind kind = Kind::other;
    std::optional<MusicLibrarySong> song;

    bool operator==(const MusicPlaylistEntry&) const = default;
};

// The answer to one library request: a value, or the failure's description
// in the user's language.
template <typename T>
struct MusicLibraryResult {
    std::optional<T> value;
    QString errorDescription;

    static MusicLibraryResult success(T result) { return {std::move(result), {}}; }
    static MusicLibraryResult failure(QString description) { return {std::nullopt, std::move(description)}; }

    bool succeeded() const { return value.has_value(); }
};

} // namespace halvane
