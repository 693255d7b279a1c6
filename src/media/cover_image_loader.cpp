#include "media/cover_image_loader.h"

#include "media/image_completeness.h"
#include "media/scaled_cover.h"
#include "platform/app_paths.h"
#include "platform/atomic_file.h"
#include "platform/bounded_file.h"
#include "platform/clock.h"
#include "platform/http_client.h"
#include "platform/installed.h"
#include "platform/logging.h"
#include "platform/native_path.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>

namespace halvane {

CoverImageLoader::CoverImageLoader(Clock& clock, QString diskDir, QObject* parent)
    : QObject(parent)
    , m_cache(kMemoryCacheBytes)
    , m_diskDir(std::move(diskDir))
    , m_largestSide(ScaledCover::kMaxSide)
    , m_backoff(clock)
{
    QDir().mkpath(m_diskDir);
}

CoverImageLoader& CoverImageLoader::shared()
{
    return Installed<CoverImageLoader>::require("CoverImageLoader");
}

QString CoverImageLoader::diskFileName(const QString& key)
{
    constexpr quint64 kOffsetBasis = 0xcbf29ce484222325ULL;
    constexpr quint64 kPrime = 0x100000001b3ULL;
    quint64 hash = kOffsetBasis;
    for (const char byte : key.toUtf8()) {
        hash ^= quint8(byte);
        hash *= kPrime;
    }
    return QStringLiteral("%1.jpg").arg(hash, 16, 16, QLatin1Char('0'));
}

bool CoverImageLoader::isDiskFileName(const QString& name)
{
    constexpr qsizetype kDigits = 16;
    const QLatin1String extension(".jpg");
    if (name.size() != kDigits + extension.size() || !name.endsWith(extension))
        return false;
    return std::all_of(name.cbegin(), name.cbegin() + kDigits,
                       [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); });
}

QString CoverImageLoader::diskPath(const QString& key) const
{
    return m_diskDir + u'/' + diskFileName(key);
}

QImage CoverImageLoader::image(const QString& urlString, const QString& cacheKey)
{
    const QString key = cacheKey.isEmpty() ? urlString : cacheKey;
    if (key.isEmpty())
        return {};
    if (const QImage* cached = m_cache.object(key))
        return *cached;
    // A prefetch on its way: a view wants it now.
    m_unasked.remove(key);

    if (const QImage fromDisk = readImageFile(diskPath(key), m_largestSide); !fromDisk.isNull()) {
        keep(key, fromDisk);
        return fromDisk;
    }

    if (urlString.isEmpty())
        return {};
    const QUrl url(urlString, QUrl::StrictMode);
    if (!url.isValid())
        return {};
    if (url.isLocalFile()) {
        const QImage local = readImageFile(NativePath::fromFileUrl(url), m_largestSide);
        if (!local.isNull())
            keep(key, local);
        return local;
    }
    // Only web addresses are downloaded.
    if (!HttpClient::isWebUrl(url) || m_inFlight.contains(key) || m_backoff.isWaiting(url.toString()))
        return {};

    m_inFlight.insert(key);
    download(QPointer<CoverImageLoader>(this), url, key, diskPath(key), m_largestSide);
    return {};
}

void CoverImageLoader::prefetch(const QString& urlString, const QString& cacheKey)
{
    const QString key = cacheKey.isEmpty() ? urlString : cacheKey;
    if (key.isEmpty() || m_cache.contains(key) || m_inFlight.contains(key))
        return;
    const QUrl url(urlString, QUrl::StrictMode);
    if (!url.isValid() || !HttpClient::isWebUrl(url) || m_backoff.isWaiting(url.toString()))
        return;
    const QString path = diskPath(key);
    if (QFileInfo(path).isFile())
        return;
    m_inFlight.insert(key);
    m_unasked.insert(key);
    download(QPointer<CoverImageLoader>(this), url, key, path, m_largestSide);
}

QImage CoverImageLoader::readImageFile(const QString& path, int largestSide)
{
    // Only a regular file of a sane size: a FIFO or a device named by an
    // address would block or never end. And only a whole picture: a file
    // still being written, or a half download another program kept, is no
    // cover.
    const std::optional<QByteArray> bytes = BoundedFile::read(path, kMaximumFileBytes);
    return bytes && ImageCompleteness::isComplete(*bytes) ? ScaledCover::decode(*bytes, largestSide) : QImage();
}

QCoro::Task<> CoverImageLoader::download(QPointer<CoverImageLoader> self, QUrl url, QString key, QString diskPath,
                                         int largestSide)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(kDownloadTimeoutMs);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    request.setRawHeader("User-Agent", kUserAgent);
    const HttpResponse response = co_await HttpClient::getImage(request);

    const QString step = QStringLiteral("cover download");
    const StepResult<QByteArray> body = HttpClient::bodyOf(response, lcArtwork(), step, HttpClient::Replies::anyStatus);
    QImage image;
    if (body) {
        image = co_await QtConcurrent::run(&CoverImageLoader::saveDownloaded, body.value(), diskPath, largestSide);
        if (image.isNull())
            logStepFailure(lcArtwork(), step, StepFailure::badReply, QStringLiteral("not a whole image"));
    }
    if (self)
        self->storeDownloaded(key, url.toString(), image);
}

QImage CoverImageLoader::saveDownloaded(const QByteArray& body, const QString& diskPath, int largestSide)
{
    // A picture cut short may still decode, with a grey part where its
    // bytes are missing: only a whole one is kept and stored. The disk copy
    // is the shrunk picture too: later runs read it as is.
    if (!ImageCompleteness::isComplete(body))
        return {};
    const QImage image = ScaledCover::decode(body);
    if (image.isNull())
        return image;
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    const bool encoded = image.save(&buffer, "JPG", kJpegQuality) && !jpeg.isEmpty();
    // A failed write costs only the disk copy; the image is still used.
    AtomicFile::write(diskPath, encoded ? jpeg : body);
    return ScaledCover::fitted(image, largestSide);
}

void CoverImageLoader::storeDownloaded(const QString& key, const QString& address, const QImage& image)
{
    m_inFlight.remove(key);
    const bool asked = !m_unasked.remove(key);
    if (image.isNull()) {
        m_backoff.recordFailure(address);
        return;
    }
    m_backoff.recordSuccess(address);
    // Nobody asked: the disk copy serves the first lookup.
    if (!asked)
        return;
    keep(key, image);
    ++m_revision;
    Q_EMIT revisionChanged(m_revision);
}

void CoverImageLoader::keep(const QString& key, const QImage& image)
{
    // Counted by its decoded bytes; the least recently used go first.
    m_cache.insert(key, new QImage(image), image.sizeInBytes());
}

} // namespace halvane
