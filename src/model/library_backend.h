#pragma once

#include "model/enum_text.h"

#include <QHashFunctions>

namespace halvane {

// The active library source, stored as its raw text under "sd.libraryBackend".
enum class LibraryBackend {
    appleMusic,
    localFiles,
    netease,
    spotify,
};

template <>
struct EnumTextTable<LibraryBackend> {
    static constexpr std::pair<LibraryBackend, const char*> entries[] = {
        {LibraryBackend::appleMusic, "Apple Music"},
        {LibraryBackend::localFiles, "本地音乐"},
        {LibraryBackend::netease, "网易云音乐 (ncm-cli)"},
        {LibraryBackend::spotify, "Spotify"},
    };
};

// The name of the backend's library cache file in the Application Support folder.
inline QString libraryCacheFileName(LibraryBackend backend)
{
    switch (backend) {
    case LibraryBackend::appleMusic:
        return QStringLiteral("apple_library_cache_v1.json");
    case LibraryBackend::localFiles:
        return QStringLiteral("local_library_cache_v1.json");
    case LibraryBackend::netease:
        return QStringLiteral("library_cache_v1.json");
    case LibraryBackend::spotify:
        return QStringLiteral("spotify_library_cache_v1.json");
    }
    return {};
}

inline size_t qHash(LibraryBackend backend, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(backend), seed);
}

} // namespace halvane
