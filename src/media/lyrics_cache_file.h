#pragma once

#include "model/lyric_line.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace halvane {

// The tables that the lyrics cache file keeps between runs:
// found lyric lines and the times of misses (seconds since 1970 UTC, with
// their fraction), each by cache key.
struct LyricsDiskPayload {
    QHash<QString, QList<LyricLine>> lyrics;
    QHash<QString, double> misses;

    bool operator==(const LyricsDiskPayload&) const = default;
};

// "lyrics_cache_v1.json": one compact JSON object with the members "lyrics"
// (key -> array of {"id", "time", "text"}) and "misses" (key -> number).
// Callable from any thread.
class LyricsCacheFile final {
public:
    static constexpr const char* kFileName = "lyrics_cache_v1.json";
    // A larger file is not read (logged): far above any real cache.
    static constexpr qint64 kMaximumFileBytes = 256LL * 1024 * 1024;
    // A line whose text is longer (in the file, as UTF-8) is dropped unread:
    // far above any real lyric line, and small beside the file's own bound.
    static constexpr qint64 kMaximumTextBytes = 1LL * 1024 * 1024;

    static QByteArray encode(const LyricsDiskPayload& payload);

    // Nothing when the bytes are not a JSON object with an object "lyrics"
    // and an object "misses". Inside them each entry is decoded on its own:
    // an entry of the wrong shape (a line without an integer "id", a number
    // "time" or a string "text" of at most kMaximumTextBytes; a miss that is
    // not a number; a number no double holds) is left out and the others
    // are kept. `droppedEntries`, when given, counts them.
    static std::optional<LyricsDiskPayload> decode(const QByteArray& bytes, int* droppedEntries = nullptr);

    // The file read and decoded; nothing when it cannot be read or decoded,
    // or is larger than kMaximumFileBytes.
    static std::optional<LyricsDiskPayload> read(const QString& path);

    // Encodes and writes the whole file atomically, creating its folder
    // first (a failure to create it is ignored). False when the write failed.
    static bool write(const QString& path, const LyricsDiskPayload& payload);
};

} // namespace halvane
