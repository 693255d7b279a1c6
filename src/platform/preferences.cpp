#include "platform/preferences.h"

#include "platform/app_paths.h"
#include "platform/atomic_file.h"
#include "platform/bounded_file.h"
#include "platform/logging.h"
#include "platform/native_path.h"

#include <sys/stat.h>

namespace halvane {

namespace {

// Far above a real preferences file.
constexpr qint64 kMaximumCopiedBytes = 16LL * 1024 * 1024;

// QSettings saves through the link at its file's place, into the link's
// target, and keeps the link; every other file of this program is saved in
// the link's place, its target left alone. The preferences go the same way:
// a link found there is replaced, atomically, by a file of its own holding
// what the target holds (nothing, when the target cannot be read), so what
// QSettings reads and writes from then on is that file.
void replaceLinkByCopy(const QString& path)
{
    struct stat status {};
    if (::lstat(NativePath::encode(path).constData(), &status) != 0 || !S_ISLNK(status.st_mode))
        return;
    const std::optional<QByteArray> content = BoundedFile::read(path, kMaximumCopiedBytes);
    if (!content)
        qCWarning(lcPlatform, "The preferences file %s links to nothing readable: starting from empty preferences",
                  qUtf8Printable(path));
    if (AtomicFile::write(path, content.value_or(QByteArray())))
        qCInfo(lcPlatform, "The preferences file %s was a link: it is now a file of its own, the link's target is left as it was",
               qUtf8Printable(path));
    else
        qCWarning(lcPlatform, "The preferences file %s is a link and could not be replaced", qUtf8Printable(path));
}

} // namespace

std::unique_ptr<QSettings> Preferences::open()
{
    const QString path = AppPaths::preferencesFile();
    replaceLinkByCopy(path);
    return std::make_unique<QSettings>(path, QSettings::IniFormat);
}

} // namespace halvane
