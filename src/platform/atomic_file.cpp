#include "platform/atomic_file.h"

#include <QSaveFile>

namespace halvane {

bool AtomicFile::write(const QString& path, const QByteArray& content)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(content) != content.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace halvane
