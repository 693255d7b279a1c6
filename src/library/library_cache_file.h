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
// seconds since 2001-01-01 00:00:00 UTC. Files are written whole and
// atomically, so a reader sees either the old or the new file.
class LibraryCacheFile final {
public:
    // "<Application Support>/Halvane/<the backend's cache file name>";
    // the folder is created when missing.
    static QString location(LibraryBackend backend);

    static std::optional<PersistedLibraryPayload> read(const QString& path);
    static bool write(const PersistedLibraryPayload& payload, const QString& path);

    static std::optional<PersistedLibraryPayload> decode(const QByteArray& json);
    static QByteArray encode(const PersistedLibraryPayload& payload);
};

} // namespace halvane
