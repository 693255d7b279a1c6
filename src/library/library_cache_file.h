#pragma once

#include "model/library_backend.h"
#include "library/persisted_library_payload.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace halvane {

// The per-source library cache file: one JSON object holding one
// PersistedLibraryPayload. Reading is all or nothing: one missing required
// key or one unknown shelf text anywhere rejects the whole file. Dates count
// seconds since 2001-01-01 00:00:00 UTC; a date that is not finite or lies
// beyond about 10,000 years rejects the file too, as does a file larger than
// kMaximumFileBytes. Files are written whole and atomically, so a reader sees
// either the old or the new file.
class LibraryCacheFile final {
public:
    // Far above a real library's cache (tens of MB for 100,000 tracks).
    static constexpr qint64 kMaximumFileBytes = 512LL * 1024 * 1024;

    // "<Application Support>/Halvane/<the backend's cache file name>";
    // the folder is created when missing.
    static QString location(LibraryBackend backend);

    static std::optional<PersistedLibraryPayload> read(const QString& path);
    static bool write(const PersistedLibraryPayload& payload, const QString& path);

    static std::optional<PersistedLibraryPayload> decode(const QByteArray& json);
    static QByteArray encode(const PersistedLibraryPayload& payload);
};

} // namespace halvane
