#pragma once

#include "media/cover_backoff.h"

#include <QCache>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

namespace halvane {

class Clock;

// The cover cache of the record shop and the library. A lookup answers at
// once from memory, from the disk cache of downloaded covers or from a local
// file; otherwise it answers "nothing yet" and starts at most one download
// for the cover. Each stored download raises `revision` by one, so views that
// observe it redraw and ask again. Every cover, read or downloaded, is
// shrunk to the size the views draw (ScaledCover) before it is kept, and the
// memory cache is bounded by the decoded bytes of its images. Lives on the
// GUI thread.
class CoverImageLoader final : public QObject {
    Q_OBJECT
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)

public:
    // The decoded bytes the memory cache holds at most: about 90 covers of
    // the largest size, more of smaller ones.
    static constexpr qsizetype kMemoryCacheBytes = 128LL * 1024 * 1024;
    static constexpr int kDownloadTimeoutMs = 12'000;
    static constexpr int kJpegQuality = 84;
    static constexpr const char* kUserAgent = "Halvane/1.0";
    static constexpr const char16_t* kCacheFolder = u"covers";
    // Local and cached cover files larger than this are not read.
    static constexpr qint64 kMaximumFileBytes = 48LL * 1024 * 1024;

    // `diskDir` holds the downloaded covers; it is created when missing.
    CoverImageLoader(Clock& clock, QString diskDir, QObject* parent = nullptr);

    // The application's loader, on Caches/Halvane/covers: the one the
    // composition root built.
    static CoverImageLoader& shared();

    // The cover held under `cacheKey` (or under the address itself when no
    // key is given), else a null image. `urlString` is a web address (then a
    // download may start) or a local file URL (read in place, never copied
    // into the disk cache, and only when it names a regular file of at most
    // kMaximumFileBytes).
    QImage image(const QString& urlString, const QString& cacheKey = QString());

    // Readies a web cover on disk for a later lookup without keeping it
    // decoded, unless a lookup of the key asks for it before the download
    // ends: background work over a whole library fetches covers that no view
    // may ever show. Nothing happens for a key held in memory or on disk,
    // for a local file (read in place when drawn) or while one is on its way.
    void prefetch(const QString& urlString, const QString& cacheKey);

    // Covers are kept in memory at a longer side of at most `pixels`
    // (ScaledCover::sideFor the screens; ScaledCover::kMaxSide unless set);
    // the disk copies of downloads keep kMaxSide. Set before the first
    // lookup.
    void setLargestSide(int pixels) { m_largestSide = pixels; }
    int largestSide() const { return m_largestSide; }

    int revision() const { return m_revision; }

    // The decoded bytes of the images in the memory cache.
    qsizetype memoryCacheBytes() const { return m_cache.totalCost(); }

    // A download for the key is running.
    bool isDownloading(const QString& key) const { return m_inFlight.contains(key); }

    // The disk file of a key: a 64-bit FNV-1a hash of its UTF-8 bytes as 16
    // lower-case hex digits, then ".jpg".
    QString diskPath(const QString& key) const;
    static QString diskFileName(const QString& key);
    // Whether `name` has the form of such a file.
    static bool isDiskFileName(const QString& name);

Q_SIGNALS:
    void revisionChanged(int revision);

private:
    static QCoro::Task<> download(QPointer<CoverImageLoader> self, QUrl url, QString key, QString diskPath,
                                  int largestSide);
    static QImage readImageFile(const QString& path, int largestSide);
    static QImage saveDownloaded(const QByteArray& body, const QString& diskPath, int largestSide);
    void storeDownloaded(const QString& key, const QString& address, const QImage& image);
    void keep(const QString& key, const QImage& image);

    QCache<QString, QImage> m_cache;
    QSet<QString> m_inFlight;
    QSet<QString> m_unasked;   // in flight for prefetch alone: stored to disk, not kept
    QString m_diskDir;
    int m_largestSide;
    CoverBackoff m_backoff;
    int m_revision = 0;
};

} // namespace halvane
