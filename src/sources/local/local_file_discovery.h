#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>

namespace halvane {

// One audio file found in a music folder.
struct DiscoveredAudioFile {
    QString path;           // absolute path of the file
    QString folderKey;      // path of its parent folder
    QString folderName;     // last path component of its parent folder

    bool operator==(const DiscoveredAudioFile&) const = default;
};

} // namespace halvane

Q_DECLARE_TYPEINFO(halvane::DiscoveredAudioFile, Q_RELOCATABLE_TYPE);

namespace halvane {

// Finds the audio files below the chosen folders.
class LocalFileDiscovery final {
public:
    struct Result {
        QList<DiscoveredAudioFile> files;   // in natural order of their paths
        int unsupportedCount = 0;           // recognised audio we cannot read
    };

    // Walks every folder deeply, skipping hidden entries and not following
    // links to folders. Only regular files (or links to them) are taken; the
    // lower-cased extension decides: a supported one adds the file, an
    // unsupported one is counted, anything else is ignored. A folder that
    // cannot be read is passed over. Stops early once `cancelled` is set.
    static Result discover(const QStringList& folders, const std::atomic_bool& cancelled);
};

} // namespace halvane
