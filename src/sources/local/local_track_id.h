#pragma once

#include <QString>

namespace halvane {

// A local track's id is this prefix followed by the file's plain path.
inline constexpr QLatin1StringView kLocalTrackIdPrefix{"local-file://"};

inline QString localTrackId(const QString& filePath)
{
    return kLocalTrackIdPrefix + filePath;
}

// The id of the playlist that holds every local track.
inline constexpr QLatin1StringView kLocalAllTracksPlaylistId{"__LOCAL_ALL__"};

} // namespace halvane
