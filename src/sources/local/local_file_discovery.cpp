#include "sources/local/local_file_discovery.h"

#include "sources/local/folder_cover_finder.h"
#include "sources/local/local_audio_extensions.h"
#include "sources/local/local_track_builder.h"
#include "sources/local/natural_sort.h"
#include "sources/local/unsupported_audio_extensions.h"
#include "platform/native_path.h"

#include <QFile>

#include <algorithm>
#include <cstdlib>
#include <unordered_map>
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

struct Entry {
    EntryKind kind = EntryKind::other;
    struct stat status {};
    bool statted = false;   // `status` holds the file's own (followed) status
    bool link = false;      // the entry is a symbolic link
};

Entry entryOf(int folderFd, const dirent& listed)
{
    Entry entry;
    unsigned char type = listed.d_type;
    if (type == DT_UNKNOWN) {
        if (::fstatat(folderFd, listed.d_name, &entry.status, AT_SYMLINK_NOFOLLOW) != 0)
            return entry;
        const mode_t mode = entry.status.st_mode;
        type = S_ISLNK(mode) ? DT_LNK : S_ISDIR(mode) ? DT_DIR : S_ISREG(mode) ? DT_REG : DT_UNKNOWN;
        entry.statted = type == DT_REG;
    }
    if (type == DT_DIR)
        entry.kind = EntryKind::folder;
    else if (type == DT_REG)
        entry.kind = EntryKind::file;
    if (type != DT_LNK)
        return entry;
    // A link counts as the file it points to; links to folders are not
    // followed and broken links are passed over.
    entry.link = true;
    entry.statted = ::fstatat(folderFd, listed.d_name, &entry.status, 0) == 0 && S_ISREG(entry.status.st_mode);
    entry.kind = entry.statted ? EntryKind::file : EntryKind::other;
    return entry;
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

    // `nativePath` is the folder as the file system spells it; `linkedFolder`
    // tells that the chosen folder's path passes a link.
    void folder(QByteArray nativePath, bool linkedFolder)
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
            Entry found = entryOf(fd, *entry);
            if (found.kind == EntryKind::folder)
                folder(nativePath + entry->d_name, linkedFolder);
            else if (found.kind == EntryKind::file)
                holdsAudio |= file(fd, *entry, found, {nativePath, key, name, linkedFolder}, cover);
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
        bool linkedFolder;
    };

    // Adds a supported audio file (true), counts an unsupported one, or
    // offers any other file as the folder's cover.
    bool file(int folderFd, const dirent& entry, Entry& found, const Place& place, FolderCoverFinder& cover)
    {
        // Decoded only for its extension and to be offered as a cover: both
        // are plain ASCII, so bytes lost here never matter.
        const QString fileName = QFile::decodeName(entry.d_name);
        const QString extension = extensionOf(fileName);
        if (extension.isEmpty())
            return false;
        if (m_supported.contains(extension)) {
            if (!found.statted)
                found.statted = ::fstatat(folderFd, entry.d_name, &found.status, 0) == 0;
            const bool statted = found.statted;
            m_result.files.append({NativePath::decode(place.folder + entry.d_name), place.key, place.name,
                                   statted ? std::optional(LocalTrackBuilder::modificationTimeMs(found.status.st_mtim)) : std::nullopt,
                                   statted ? std::optional(identityOf(found.status)) : std::nullopt,
                                   found.link, place.linkedFolder});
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

// How far a path is from a file's real one: a link of its own is further
// than a chosen folder reached through a link.
int linkRank(const DiscoveredAudioFile& file)
{
    return (file.linkedEntry ? 2 : 0) + (file.linkedFolder ? 1 : 0);
}

// Keeps one path of each file reached by several: the first of the lowest
// link rank.
void dropRepeatedFiles(QList<DiscoveredAudioFile>& files)
{
    std::unordered_map<FileIdentity, qsizetype, IdentityHash> kept;
    kept.reserve(size_t(files.size()));
    bool repeated = false;
    for (qsizetype index = 0; index < files.size(); ++index) {
        const DiscoveredAudioFile& file = files.at(index);
        if (!file.identity)
            continue;
        const auto [place, added] = kept.try_emplace(*file.identity, index);
        if (added)
            continue;
        repeated = true;
        if (linkRank(file) < linkRank(files.at(place->second)))
            place->second = index;
    }
    if (!repeated)
        return;
    qsizetype index = -1;
    files.removeIf([&kept, &index](const DiscoveredAudioFile& file) {
        ++index;
        return file.identity && kept.at(*file.identity) != index;
    });
}

// Whether a folder's path passes a link: its real path differs.
bool passesLink(const QByteArray& nativePath)
{
    char* real = ::realpath(nativePath.constData(), nullptr);
    if (!real)
        return false;
    QByteArray spelled = nativePath;
    while (spelled.size() > 1 && spelled.endsWith('/'))
        spelled.chop(1);
    const bool differs = spelled != real;
    std::free(real);
    return differs;
}

} // namespace

LocalFileDiscovery::Result LocalFileDiscovery::discover(const QStringList& folders, const std::atomic_bool& cancelled,
                                                       qsizetype expectedFiles)
{
    Result result;
    result.files.reserve(expectedFiles);
    Walk walk(result, cancelled);
    // A folder reached twice is walked once, by the first path: chosen
    // folders whose path passes no link go first, so theirs is the one kept.
    QList<std::pair<QByteArray, bool>> chosen;
    for (const QString& folder : folders) {
        const QByteArray path = NativePath::encode(folder);
        chosen.append({path, passesLink(path)});
    }
    std::stable_partition(chosen.begin(), chosen.end(), [](const auto& folder) { return !folder.second; });
    for (const auto& [path, linkedFolder] : std::as_const(chosen)) {
        if (cancelled.load(std::memory_order_relaxed))
            return result;
        walk.folder(path, linkedFolder);
    }
    if (cancelled.load(std::memory_order_relaxed))
        return result;
    naturalSort(result.files, [](const DiscoveredAudioFile& file) { return NativePath::displayText(file.path); });
    dropRepeatedFiles(result.files);
    return result;
}

} // namespace halvane
