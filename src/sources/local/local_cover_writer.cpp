#include "sources/local/local_cover_writer.h"

#include "media/image_completeness.h"
#include "media/scaled_cover.h"
#include "platform/atomic_file.h"
#include "sources/local/local_cover_image.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>
#include <QMutex>
#include <QSet>
#include <QWaitCondition>

namespace halvane {

namespace {

const QString kCoverSuffix = QStringLiteral(".jpg");

// The cover paths being written right now, so that a second writer of one
// album waits for the first and then finds its file.
class CoverPathLocks final {
public:
    static CoverPathLocks& shared()
    {
        static CoverPathLocks locks;
        return locks;
    }

    void lock(const QString& path)
    {
        QMutexLocker locker(&m_mutex);
        while (m_busy.contains(path))
            m_released.wait(&m_mutex);
        m_busy.insert(path);
    }

    void unlock(const QString& path)
    {
        QMutexLocker locker(&m_mutex);
        m_busy.remove(path);
        m_released.wakeAll();
    }

private:
    QMutex m_mutex;
    QWaitCondition m_released;
    QSet<QString> m_busy;
};

class CoverPathGuard final {
public:
    explicit CoverPathGuard(const QString& path) : m_path(path) { CoverPathLocks::shared().lock(m_path); }
    ~CoverPathGuard() { CoverPathLocks::shared().unlock(m_path); }
    CoverPathGuard(const CoverPathGuard&) = delete;
    CoverPathGuard& operator=(const CoverPathGuard&) = delete;

private:
    QString m_path;
};

// An album id names a file inside the covers folder only: no separator, no
// NUL and not empty (".." gains the suffix and stays inside).
bool isPlainFileName(const QString& name)
{
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(QChar(0));
}

std::optional<QByteArray> encodedCover(const QByteArray& pictureBytes)
{
    // A picture cut short still decodes, partly grey or noise: the store
    // keeps only whole ones.
    if (!ImageCompleteness::isComplete(pictureBytes))
        return std::nullopt;
    const QSize pictureSize = LocalCoverImage::pixelSize(pictureBytes);
    if (!pictureSize.isValid())
        return std::nullopt;
    const QSize target = LocalCoverWriter::coverSize(pictureSize);
    const QImage image = LocalCoverImage::decodeScaled(pictureBytes, target);
    if (image.isNull())
        return std::nullopt;
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(LocalCoverWriter::kJpegQuality);
    if (!writer.write(image.convertToFormat(QImage::Format_RGB32)) || jpeg.isEmpty())
        return std::nullopt;
    return jpeg;
}

} // namespace

QSize LocalCoverWriter::coverSize(const QSize& pictureSize)
{
    return ScaledCover::fittedSize(pictureSize);
}

std::optional<QString> LocalCoverWriter::writeEmbeddedCover(const QByteArray& pictureBytes, const QString& albumId,
                                                            const QString& coversDir)
{
    if (!isPlainFileName(albumId))
        return std::nullopt;
    const QString target = coversDir + u'/' + albumId + kCoverSuffix;
    const CoverPathGuard guard(target);
    if (QFileInfo::exists(target))
        return target;
    const std::optional<QByteArray> jpeg = encodedCover(pictureBytes);
    if (!jpeg || !AtomicFile::write(target, *jpeg))
        return std::nullopt;
    return target;
}

} // namespace halvane
