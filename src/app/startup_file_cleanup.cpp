/*
 * Sweeps the application support directory, the preferences file's directory and two cover cache
 * folders, handing each to StaleSaveTemporaries::remove with its own test on file names. The first
 * two tests accept exact names only; the cover folders are tested by the form of the name.
 */
#include "app/startup_file_cleanup.h"

#include "model/library_backend.h"
#include "media/cover_image_loader.h"
#include "media/lyrics_cache_file.h"
#include "media/online_cover_lookup.h"
#include "platform/app_paths.h"
#include "platform/stale_save_temporaries.h"

#include <QFileInfo>
#include <QSet>

namespace halvane {

void removeStaleSaveTemporaries()
{
    QSet<QString> supportFiles{QString::fromLatin1(LyricsCacheFile::kFileName)};
    // Names come from the enum's own table, so a backend added there is covered without a change
    // here.
    for (const auto& [backend, text] : EnumTextTable<LibraryBackend>::entries)
        supportFiles.insert(libraryCacheFileName(backend));
    StaleSaveTemporaries::remove(AppPaths::applicationSupportDir(),
                                 [&supportFiles](const QString& name) { return supportFiles.contains(name); });

    // Directory and name are both taken from one path: for /a/b.conf, path() gives /a and
    // fileName() gives b.conf.
    const QFileInfo preferences(AppPaths::preferencesFile());
    StaleSaveTemporaries::remove(preferences.path(),
                                 [&preferences](const QString& name) { return name == preferences.fileName(); });

    // The cover folders hold only our own JPEG files.
    StaleSaveTemporaries::remove(AppPaths::cachesSubdir(QString::fromUtf16(CoverImageLoader::kCacheFolder)),
                                 &CoverImageLoader::isDiskFileName);
    StaleSaveTemporaries::remove(AppPaths::cachesSubdir(QString::fromUtf16(OnlineCoverLookup::kLocalCoversFolder)),
                                 [](const QString& name) { return name.endsWith(QLatin1String(".jpg")); });
}

} // namespace halvane
