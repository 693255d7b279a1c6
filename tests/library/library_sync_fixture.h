#pragma once

#include "library/library_cache_file.h"
#include "library/record_library_store.h"
#include "sources/local/local_cover_enrichment.h"
#include "support/fake_store_services.h"
#include "support/temp_home.h"

#include <QFile>
#include <QUrl>

#include <gtest/gtest.h>

namespace halvane::test {

// A store on fake sources in a temporary home, with helpers for caches,
// track lists and held-back source answers.
class LibrarySyncFixture : public ::testing::Test {
protected:
    // How long a held-back source answer waits (virtual time).
    static constexpr int kHoldMs = 1000;

    // `count` tracks spread over `albums` albums; not on the pop shelf, so
    // no online genre lookup starts.
    static QList<LibraryTrack> albumTracks(int count, int albums, const QString& prefix = QStringLiteral("t"))
    {
        QList<LibraryTrack> tracks;
        for (int i = 0; i < count; ++i) {
            LibraryTrack t;
            t.id = prefix + QString::number(i);
            t.title = QStringLiteral("Song ") + t.id;
            t.artist = QStringLiteral("Ann");
            const int album = int(qint64(i) * albums / count);
            t.albumId = prefix + QStringLiteral("-alb-") + QString::number(album);
            t.albumName = QStringLiteral("Album ") + QString::number(album);
            t.genre = GenreShelf::rock;
            tracks.append(t);
        }
        return tracks;
    }

    static NetEasePlaylistSummary playlist(const QString& id, int trackCount = 0, int specialType = 0)
    {
        return {id, 0, QStringLiteral("List ") + id, trackCount, specialType, std::nullopt};
    }

    void chooseBackend(LibraryBackend backend)
    {
        services.preferences->setValue(RecordLibraryStore::kBackendPreferenceKey, rawValue(backend));
    }

    static void writeCache(LibraryBackend backend, const QList<LibraryTrack>& tracks,
                           const QString& playlistId = QStringLiteral("cached"))
    {
        PersistedLibraryPayload payload;
        payload.playlistId = playlistId;
        payload.playlists = {playlist(playlistId, int(tracks.size()))};
        payload.tracks = tracks;
        ASSERT_TRUE(LibraryCacheFile::write(payload, LibraryCacheFile::location(backend)));
    }

    static std::optional<PersistedLibraryPayload> readCache(LibraryBackend backend)
    {
        return LibraryCacheFile::read(LibraryCacheFile::location(backend));
    }

    static QByteArray cacheBytes(LibraryBackend backend)
    {
        QFile file(LibraryCacheFile::location(backend));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The store on `backend` (stored as the user's choice), loading its cache.
    void makeStore(LibraryBackend backend)
    {
        chooseBackend(backend);
        store = services.makeStore();
        services.localFilesSource.importer().setCoverLookups(noCovers());
    }

    // Lookups that find no cover and generate none.
    static LocalCoverEnrichment::Lookups noCovers()
    {
        return {[](QString, QString) -> QCoro::Task<std::optional<QUrl>> { co_return std::nullopt; },
                [](QString, QString, QString) -> QCoro::Task<std::optional<QUrl>> { co_return std::nullopt; },
                {}, {}};
    }

    // A source answer that arrives kHoldMs of virtual time later.
    std::function<QCoro::Task<>()> hold()
    {
        return [this] { return services.scheduler.sleep(kHoldMs); };
    }

    TempHome home;
    FakeStoreServices services;
    std::unique_ptr<RecordLibraryStore> store;
};

} // namespace halvane::test
