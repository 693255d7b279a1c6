#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <optional>

namespace halvane {

// Which file a path reaches: its device and inode.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;

    bool operator==(const FileIdentity&) const = default;
};

// One audio file found in a music folder. Paths are path texts (see
// NativePath): they keep every byte of the names.
struct DiscoveredAudioFile {
    QString path;           // absolute path of the file
    QString folderKey;      // path of its parent folder
    QString folderName;     // last path component of its parent folder, as shown
    std::optional<qint64> modifiedMs;   // modification time seen by the walk, if it could stat the file
    std::optional<FileIdentity> identity;   // the file reached, if it could stat it
    bool linkedEntry = false;    // the file's own entry is a link
    bool linkedFolder = false;   // the chosen folder's path passes a link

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
        QHash<QString, QString> covers;     // folder key -> its cover picture, for folders with files
        int unsupportedCount = 0;           // recognised audio we cannot read
    };

    // Walks every folder deeply, skipping hidden entries and not following
    // links to folders; a folder reached twice (the chosen folders overlap)
    // is walked once. Only regular files (or links to them) are taken; the
    // lower-cased extension decides: a supported one adds the file, an
    // unsupported one is counted, anything else is ignored. A folder that
    // cannot be read is passed over. Stops early once `cancelled` is set.
    // Each folder is listed once: the same listing finds the folder's cover
    // picture (see FolderCoverFinder), and each added file is stat'ed once,
    // relative to its open folder, for its modification time.
    // One file reached by several paths (a link beside it, a hard link, a
    // chosen folder that is a link to a folder below another) is found once:
    // by its real path, the one that passes no link, where there is one
    // (chosen folders reached without a link are walked first); else by a
    // path whose only link is the chosen folder's own, so that a folder
    // chosen through a link keeps the paths the real one keeps; else by the
    // path that sorts first. `expectedFiles`, when known (say from the last
    // scan), saves growing the file list.
    static Result discover(const QStringList& folders, const std::atomic_bool& cancelled,
                           qsizetype expectedFiles = 0);
};

} // namespace halvane
