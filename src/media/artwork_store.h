#pragma once

#include "model/demo_cover_design.h"
#include "model/track_info.h"
#include "media/cover_backoff.h"

#include <QColor>
#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <optional>

namespace halvane {

class Clock;

// The cover of every now-playing record, at once and never none: a real
// cover held in memory, the record's embedded artwork when it is large
// enough, a cover downloaded in the background from its artwork address, the
// packaged default cover, or a painted placeholder in one of the demo designs.
// Each stored download raises `revision` by one. Lives on the GUI thread.
class ArtworkStore final : public QObject {
    Q_OBJECT
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)

public:
    static constexpr int kMinEmbeddedWidth = 400;
    static constexpr int kMinDownloadedWidth = 300;
    static constexpr int kDownloadTimeoutMs = 8000;
    static constexpr const char* kUserAgent = "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7)";
    static constexpr DemoCoverDesign kDefaultDesign = DemoCoverDesign::cityPopSunset;
    // Real covers kept in memory, in bytes of decoded pixels; the least
    // recently shown go first, and come back from their source when asked.
    static constexpr qsizetype kRealCoverBudgetBytes = 96 * 1024 * 1024;
    static constexpr qsizetype kRejectedArtworkBudgetBytes = 8 * 1024 * 1024;

    // The packaged default cover.
    static QString defaultCoverResource();

    // `defaultCoverPath` names the default cover (tests pass a missing file);
    // it is decoded the first time a record falls back to it.
    explicit ArtworkStore(Clock& clock, QString defaultCoverPath = defaultCoverResource(), QObject* parent = nullptr);

    // The application's store, the one the composition root built.
    static ArtworkStore& shared();

    // The image to show for a record.
    QImage image(const TrackInfo& track);

    int revision() const { return m_revision; }

    // A download of the address is running.
    bool isDownloading(const QUrl& url) const { return m_inFlightURLs.contains(url); }

    // The mean of the image's premultiplied red, green and blue, fully
    // opaque; `fallback` for a null image.
    static QColor averageColor(const QImage& image, const QColor& fallback);

    // How many times embedded artwork was decoded (each rejected one is
    // decoded once per record and content).
    int embeddedDecodeCount() const { return m_embeddedDecodes; }

    // A smaller budget than kRealCoverBudgetBytes, for tests.
    void setRealCoverBudget(qsizetype bytes) { m_realCoverCache.setMaxCost(bytes); }

Q_SIGNALS:
    void revisionChanged(int revision);

private:
    std::optional<QImage> acceptEmbedded(const QString& trackId, const QByteArray& data);
    void loadRemoteCover(const QUrl& url, const QString& trackId);
    static QCoro::Task<> download(QPointer<ArtworkStore> self, QUrl url, QString trackId);
    void storeRemoteCover(const QUrl& url, const QString& trackId, const QByteArray& body);
    const QImage& defaultCover();

    QImage keepRealCover(const QString& trackId, const QImage& cover);

    QCache<QString, QImage> m_realCoverCache{kRealCoverBudgetBytes};
    QHash<QString, QImage> m_placeholderCache;
    QSet<QUrl> m_inFlightURLs;
    // Per record, the artwork found unusable, within a budget of its bytes:
    // one dropped is at worst decoded once more.
    QCache<QString, QByteArray> m_rejectedEmbedded{kRejectedArtworkBudgetBytes};
    CoverBackoff m_backoff;
    QString m_defaultCoverPath;
    std::optional<QImage> m_defaultImage;            // set at first use, null when it failed
    int m_revision = 0;
    int m_embeddedDecodes = 0;
};

} // namespace halvane
