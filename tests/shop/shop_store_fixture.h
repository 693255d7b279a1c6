#pragma once

#include "library/record_library_store.h"
#include "library/widget_settings.h"
#include "shop/fake_shop_page_state.h"
#include "support/fake_store_services.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

namespace halvane::test {

// A record store on fake sources in a temporary home, the settings, and
// the shop view's state, for the top bar, popover and grid tests.
class ShopStoreFixture : public ::testing::Test {
protected:
    // A track of album `album` on shelf `genre`, with a cover unless `cover` is empty.
    static LibraryTrack track(const QString& id, const QString& album, GenreShelf genre,
                              const QString& artist = QStringLiteral("Ann"),
                              const QString& cover = QStringLiteral("https://covers.test/c.jpg"))
    {
        LibraryTrack t;
        t.id = id;
        t.title = QStringLiteral("Song ") + id;
        t.artist = artist;
        t.albumId = album;
        t.albumName = QStringLiteral("Album ") + album;
        t.genre = genre;
        if (!cover.isEmpty())
            t.coverURL = cover;
        return t;
    }

    // `count` one-track albums on shelf `genre`.
    static QList<LibraryTrack> albums(int count, GenreShelf genre, const QString& prefix)
    {
        QList<LibraryTrack> tracks;
        for (int i = 0; i < count; ++i)
            tracks.append(track(prefix + QString::number(i), prefix + QStringLiteral("-alb") + QString::number(i), genre));
        return tracks;
    }

    TempHome home;
    FakeStoreServices services;
    std::unique_ptr<RecordLibraryStore> store = services.makeStore();
    WidgetSettings settings{*services.preferences, services.telemetry};
    FakeShopPageState state;
};

} // namespace halvane::test
