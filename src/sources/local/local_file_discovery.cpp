#include "sources/local/local_file_discovery.h"

#include "sources/local/local_audio_extensions.h"
#include "sources/local/natural_sort.h"
#include "sources/local/unsupported_audio_extensions.h"

#include <QDirIterator>
#include <QFileInfo>

namespace halvane {

LocalFileDiscovery::Result LocalFileDiscovery::discover(const QStringList& folders, const std::atomic_bool& cancelled)
{
    Result result;
    const QSet<QString>& supported = LocalAudioExtensions::supported();
    const QSet<QString>& unsupported = UnsupportedAudioExtensions::all();
    for (const QString& folder : folders) {
        // Without QDir::Hidden the walk neither lists nor enters hidden
        // entries; without FollowSymlinks it stays inside the chosen tree.
        QDirIterator it(folder, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            if (cancelled.load(std::memory_order_relaxed))
                return result;
            it.next();
            const QFileInfo info = it.fileInfo();
            const QString extension = info.suffix().toLower();
            if (extension.isEmpty() || info.fileName().startsWith(u'.'))
                continue;
            if (supported.contains(extension)) {
                const QString parent = info.path();
                result.files.append({info.filePath(), parent, QFileInfo(parent).fileName()});
            } else if (unsupported.contains(extension)) {
                ++result.unsupportedCount;
            }
        }
    }
    naturalSort(result.files, [](const DiscoveredAudioFile& file) { return file.path; });
    return result;
}

} // namespace halvane
