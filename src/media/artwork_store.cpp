#include "media/artwork_store.h"

#include "media/image_completeness.h"
#include "media/placeholder_painter.h"
#include "platform/clock.h"
#include "platform/http_client.h"
#include "platform/installed.h"
#include "platform/logging.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

// The packaged images live in the core library's resources.
static void initImageResources()
{
    Q_INIT_RESOURCE(images);
}

namespace halvane {

namespace {

// The most one entry of a budgeted cache may count: a quarter of the budget.
template <typename T>
qsizetype largestEntry(const QCache<QString, T>& cache)
{
    return std::max<qsizetype>(1, cache.maxCost() / 4);
}

} // namespace

QString ArtworkStore::defaultCoverResource()
{
    return QStringLiteral(":/images/halvane-cover.png");
}

ArtworkStore::ArtworkStore(Clock& clock, QString defaultCoverPath, QObject* parent)
    : QObject(parent)
    , m_backoff(clock)
    , m_defaultCoverPath(std::move(defaultCoverPath))
{
    initImageResources();
}

ArtworkStore& ArtworkStore::shared()
{
    return Installed<ArtworkStore>::require("ArtworkStore");
}

QImage ArtworkStore::image(const TrackInfo& track)
{
    if (const QImage* real = m_realCoverCache.object(track.id))
        return *real;
    if (track.artworkURL)
        loadRemoteCover(*track.artworkURL, track.id);
    if (track.artworkData) {
        if (std::optional<QImage> embedded = acceptEmbedded(track.id, *track.artworkData))
            return *embedded;
    }
    const QImage& fallback = defaultCover();
    if (track.source != MusicSource::demo && !fallback.isNull())
        return fallback;
    if (const auto painted = m_placeholderCache.constFind(track.id); painted != m_placeholderCache.cend())
        return *painted;
    if (!fallback.isNull())
        return fallback;
    const QImage painted = PlaceholderPainter::render(track.demoCover.value_or(kDefaultDesign), track.album, track.artist);
    m_placeholderCache.insert(track.id, painted);
    return painted;
}

std::optional<QImage> ArtworkStore::acceptEmbedded(const QString& trackId, const QByteArray& data)
{
    // Artwork already found unusable for this record is not decoded again.
    if (const QByteArray* rejected = m_rejectedEmbedded.object(trackId)) {
        if (rejected->isSharedWith(data) || *rejected == data)
            return std::nullopt;
    }
    ++m_embeddedDecodes;
    // A picture cut short may still decode, partly grey: only a whole one.
    const QImage decoded = ImageCompleteness::isComplete(data) ? QImage::fromData(data) : QImage();
    if (decoded.isNull() || decoded.width() < kMinEmbeddedWidth) {
        // Counted at most as the largest entry, so that even a huge one is
        // kept and not decoded again at every redraw.
        m_rejectedEmbedded.insert(trackId, new QByteArray(data),
                                  std::clamp<qsizetype>(data.size(), 1, largestEntry(m_rejectedEmbedded)));
        return std::nullopt;
    }
    m_rejectedEmbedded.remove(trackId);
    return keepRealCover(trackId, decoded);
}

void ArtworkStore::loadRemoteCover(const QUrl& url, const QString& trackId)
{
    // Only web addresses are downloaded.
    if (!HttpClient::isWebUrl(url) || m_inFlightURLs.contains(url) || m_backoff.isWaiting(url.toString()))
        return;
    m_inFlightURLs.insert(url);
    download(QPointer<ArtworkStore>(this), url, trackId);
}

QCoro::Task<> ArtworkStore::download(QPointer<ArtworkStore> self, QUrl url, QString trackId)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(kDownloadTimeoutMs);
    request.setRawHeader("User-Agent", kUserAgent);
    const HttpResponse response = co_await HttpClient::getImage(request);
    const StepResult<QByteArray> body =
        HttpClient::bodyOf(response, lcArtwork(), QStringLiteral("artwork download"), HttpClient::Replies::anyStatus);
    if (self)
        self->storeRemoteCover(url, trackId, body.valueOr(QByteArray()));
}

void ArtworkStore::storeRemoteCover(const QUrl& url, const QString& trackId, const QByteArray& body)
{
    m_inFlightURLs.remove(url);
    // A picture cut short may still decode, partly grey: only a whole one.
    const QImage cover = ImageCompleteness::isComplete(body) ? QImage::fromData(body) : QImage();
    if (cover.isNull() || cover.width() < kMinDownloadedWidth) {
        m_backoff.recordFailure(url.toString());
        return;
    }
    m_backoff.recordSuccess(url.toString());
    keepRealCover(trackId, cover);
    ++m_revision;
    Q_EMIT revisionChanged(m_revision);
}

QImage ArtworkStore::keepRealCover(const QString& trackId, const QImage& cover)
{
    // One cover takes at most a quarter of the budget: a larger one is kept
    // scaled down, so that it is never dropped at once and fetched again.
    QImage kept = cover;
    const qsizetype most = largestEntry(m_realCoverCache);
    if (kept.sizeInBytes() > most) {
        const double scale = std::sqrt(double(most) / double(kept.sizeInBytes()));
        kept = kept.scaled(QSize(std::max(1, int(kept.width() * scale)), std::max(1, int(kept.height() * scale))),
                           Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    m_realCoverCache.insert(trackId, new QImage(kept), std::max<qsizetype>(1, kept.sizeInBytes()));
    return kept;
}

const QImage& ArtworkStore::defaultCover()
{
    // Read when a view first needs it: many runs never show it, and its
    // pixels would stay in memory all along.
    if (!m_defaultImage)
        m_defaultImage = QImage(m_defaultCoverPath);
    return *m_defaultImage;
}

QColor ArtworkStore::averageColor(const QImage& image, const QColor& fallback)
{
    if (image.isNull())
        return fallback;
    const QImage pixels = image.format() == QImage::Format_ARGB32_Premultiplied || image.format() == QImage::Format_RGB32
        ? image
        : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Red and blue are summed together in one 32-bit word (blue in the low
    // half): a chunk of 256 pixels cannot carry blue into red, and the plain
    // loop vectorises.
    constexpr int kChunk = 256;
    quint64 red = 0;
    quint64 green = 0;
    quint64 blue = 0;
    const int width = pixels.width();
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* line = reinterpret_cast<const quint32*>(pixels.constScanLine(y));
        for (int start = 0; start < width; start += kChunk) {
            const int end = std::min(width, start + kChunk);
            quint32 redBlue = 0;
            quint32 greens = 0;
            for (int x = start; x < end; ++x) {
                redBlue += line[x] & 0x00FF00FFu;
                greens += (line[x] >> 8) & 0xFFu;
            }
            red += redBlue >> 16;
            blue += redBlue & 0xFFFFu;
            green += greens;
        }
    }
    const double count = double(width) * pixels.height();
    const auto channel = [count](quint64 sum) { return qRound(double(sum) / count); };
    return QColor(channel(red), channel(green), channel(blue));
}

} // namespace halvane
