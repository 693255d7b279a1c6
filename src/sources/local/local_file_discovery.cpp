#include "sources/local/local_file_discovery.h"

#include "sources/local/folder_cover_finder.h"
#include "sources/local/local_audio_extensions.h"
#include "sources/local/local_track_builder.h"
#include "sources/local/natural_sort.h"
#include "sources/local/unsupported_audio_extensions.h"
#include "platform/native_path.h"

#include <QFile>

#include <unordered_set>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace halvane {

namespace {

// What a listed entry is, as far as the walk cares. The entry's type from
// the listing answers without a stat for plain files and folders; links and
// file systems that report no type need one.
enum class EntryKind { file, folder, other };

EntryKind kindOf(int folderFd, const dirent& entry, struct stat& status, bool& statted)
{
    unsigned char type = entry.d_type;
    if (type == DT_UNKNOWN) {
        if (::fstatat(folderFd, entry.d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
            return EntryKind::other;
        type = S_ISLNK(status.st_mode) ? DT_LNK : S_ISDIR(status.st_mode) ? DT_DIR : S_ISREG(status.st_mode) ? DT_REG : DT_UNKNOWN;
        statted = type == DT_REG;
    }
    if (type == DT_DIR)
        return EntryKind::folder;
    if (type == DT_REG)
        return EntryKind::file;
    if (type != DT_LNK)
        return EntryKind::other;
    // A link counts as the file it points to; links to folders are not
    // followed and broken links are passed over.
    statted = ::fstatat(folderFd, entry.d_name, &status, 0) == 0 && S_ISREG(status.st_mode);
    return statted ? EntryKind::file : EntryKind::other;
}

// The lower-cased text after the last dot of a file name, empty when none.
QString extensionOf(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot < 0 ? QString() : fileName.mid(dot + 1).toLower();
}

FileIdentity identityOf(const struct stat& status)
{
    return {quint64(status.st_dev), quint64(status.st_ino)};
}

struct IdentityHash {
    size_t operator()(const FileIdentity& identity) const { return qHashMulti(0, identity.device, identity.inode); }
};

// The last component of a folder's native path with its final slash.
QByteArray lastComponent(const QByteArray& folderWithSlash)
{
    const QByteArray folder = folderWithSlash.chopped(1);
    return folder.mid(folder.lastIndexOf('/') + 1);
}

class Walk final {
public:
    Walk(LocalFileDiscovery::Result& result, const std::atomic_bool& cancelled)
        : m_result(result), m_cancelled(cancelled)
    {
    }

    // `nativePath` is the folder as the file system spells it.
    void folder(QByteArray nativePath)
    {
        DIR* listing = ::opendir(nativePath.constData());
        if (!listing)
            return;
        const int fd = ::dirfd(listing);
        struct stat self {};
        if (::fstat(fd, &self) == 0 && !m_walkedFolders.insert(identityOf(self)).second) {
            ::closedir(listing);   // walked already, by a folder that holds it
            return;
        }
        if (!nativePath.endsWith('/'))
            nativePath.append('/');
        // A file's folder key is its path up to the last slash.
        const QString key = NativePath::decode(nativePath.size() > 1 ? nativePath.chopped(1) : nativePath);
        const QString name = NativePath::displayText(lastComponent(nativePath));
        FolderCoverFinder cover;
        bool holdsAudio = false;
        while (const dirent* entry = ::readdir(listing)) {
            if (m_cancelled.load(std::memory_order_relaxed))
                break;
            // Hidden entries, "." and ".." among them, are neither listed nor entered.
            if (entry->d_name[0] == '.')
                continue;
            struct stat status {};
            bool statted = false;
            const EntryKind kind = kindOf(fd, *entry, status, statted);
            if (kind == EntryKind::folder)
                folder(nativePath + entry->d_name);
            else if (kind == EntryKind::file)
                holdsAudio |= file(fd, *entry, status, statted, {nativePath, key, name}, cover);
        }
        ::closedir(listing);
        const std::optional<QString> picture = cover.best();
        if (picture && holdsAudio)
            m_result.covers.insert(key, NativePath::decode(nativePath + picture->toUtf8()));
    }

private:
    struct Place {
        const QByteArray& folder;   // the folder's native path with a final slash
        const QString& key;
        const QString& name;
    };

    // Adds a supported audio file (true), counts an unsupported one, or
    // offers any other file as the folder's cover.
    bool file(int folderFd, const dirent& entry, struct stat& status, bool statted, const Place& place,
              FolderCoverFinder& cover)
    {
        // Decoded only for its extension and to be offered as a cover: both
        // are plain ASCII, so bytes lost here never matter.
        const QString fileName = QFile::decodeName(entry.d_name);
        const QString extension = extensionOf(fileName);
        if (extension.isEmpty())
            return false;
        if (m_supported.contains(extension)) {
            if (!statted)
                statted = ::fstatat(folderFd, entry.d_name, &status, 0) == 0;
            m_result.files.append({NativePath::decode(place.folder + entry.d_name), place.key, place.name,
                                   statted ? std::optional(LocalTrackBuilder::modificationTimeMs(status.st_mtim)) : std::nullopt,
                                   statted ? std::optional(identityOf(status)) : std::nullopt});
            return true;
        }
        if (m_unsupported.contains(extension))
            ++m_result.unsupportedCount;
        else
            cover.offer(fileName);
        return false;
    }

    LocalFileDiscovery::Result& m_result;
    const std::atomic_bool& m_cancelled;
    const QSet<QString>& m_supported = LocalAudioExtensions::supported();
    const QSet<QString>& m_unsupported = UnsupportedAudioExtensions::all();
    std::unordered_set<FileIdentity, IdentityHash> m_walkedFolders;
};

// Keeps the first path of each file reached by several.
void dropRepeatedFiles(QList<DiscoveredAudioFile>& files)
{
    std::unordered_set<FileIdentity, IdentityHash> seen;
    seen.reserve(size_t(files.size()));
    files.removeIf([&seen](const DiscoveredAudioFile& file) {
        return file.identity && !seen.insert(*file.identity).second;
    });
}

} // namespace

LocalFileDiscovery::Result LocalFileDiscovery::discover(const QStringList& folders, const std::atomic_bool& cancelled,
                                                       qsizetype expectedFiles)
{
    Result result;
    result.files.reserve(expectedFiles);
    Walk walk(result, cancelled);
    for (const QString& folder : folders) {
        if (cancelled.load(std::memory_order_relaxed))
            return result;
        walk.folder(NativePath::encode(folder));
    }
    if (cancelled.load(std::memory_order_relaxed))
        return result;
    naturalSort(result.files, [](const DiscoveredAudioFile& file) { return NativePath::displayText(file.path); });
    dropRepeatedFiles(result.files);
    return result;
}

} // namespace halvane
