/*
 * Covers how the genre grid's cards are built and what happens to the shelf when a card, tab or
 * back button is used. The GenreGridModel tests call plain functions with hand-made records and
 * counts. The ShelfNavigation tests run against a real track list in the store and check two sides
 * together: the filters left in the store, and the page state's log, which fixes the order of the
 * steps.
 */
#include "shop/genre_grid_model.h"
#include "shop/shelf_navigation.h"

#include "shop/shop_store_fixture.h"

namespace halvane::test {
namespace {

using namespace GenreGridModel;

// The cover is passed on as an optional, so a test can tell a record with no cover from one whose
// cover is an empty string.
RecordAlbumItem record(const QString& id, GenreShelf genre, const std::optional<QString>& cover)
{
    RecordAlbumItem item;
    item.id = id;
    item.genre = genre;
    item.coverURL = cover;
    return item;
}

TEST(GenreGridModelTest, ListedGenresKeepDeclarationOrderAndSkipEmptyAndAll)
{
    // A hash has no order of its own, so the expected order has to come from the enum: ambient is
    // written before rock here but is listed last.
    const QHash<GenreShelf, int> counts{{GenreShelf::all, 9},  {GenreShelf::ambient, 1}, {GenreShelf::rock, 3},
                                        {GenreShelf::pop, 0}, {GenreShelf::hiphopRnb, 2}};
    EXPECT_EQ(listedGenres(counts), (QList<GenreShelf>{GenreShelf::rock, GenreShelf::hiphopRnb, GenreShelf::ambient}));
    EXPECT_TRUE(listedGenres({}).isEmpty());
}

TEST(GenreGridModelTest, MosaicCoversSkipEmptyDedupeByRecordAndStopAtFour)
{
    const QString shared = QStringLiteral("https://c/shared.jpg");
    // Records a and b have nothing to show. The second c is dropped because record c already gave
    // a cover, while d stays although its URL equals c's, since duplicates are judged by record
    // id. With e and f that makes four, so g is left out.
    const QList<RecordAlbumItem> items{
        record("a", GenreShelf::rock, std::nullopt), record("b", GenreShelf::rock, QString()),
        record("c", GenreShelf::rock, shared),       record("c", GenreShelf::rock, "https://c/c2.jpg"),
        record("d", GenreShelf::rock, shared),       record("e", GenreShelf::rock, "https://c/e.jpg"),
        record("f", GenreShelf::rock, "https://c/f.jpg"), record("g", GenreShelf::rock, "https://c/g.jpg"),
    };
    EXPECT_EQ(mosaicCovers(items), (QList<MosaicCover>{{shared, "c"}, {shared, "d"}, {"https://c/e.jpg", "e"},
                                                       {"https://c/f.jpg", "f"}}));
}

TEST(GenreGridModelTest, MosaicLayoutForOneToFourAndMoreCovers)
{
    const double c = 98.5;   // (200 - 3) / 2
    struct Case {
        int count;
        QList<QRectF> cells;
    };
    // The second column and row start at 98.5 + 3 = 101.5 and end at 200. With three covers the
    // first keeps the full height and the other two share the right column. No covers still yields
    // one full cell for the placeholder, and 7 is laid out like 4.
    const Case cases[] = {
        {0, {QRectF(0, 0, 200, 200)}},
        {1, {QRectF(0, 0, 200, 200)}},
        {2, {QRectF(0, 0, c, 200), QRectF(c + 3, 0, c, 200)}},
        {3, {QRectF(0, 0, c, 200), QRectF(c + 3, 0, c, c), QRectF(c + 3, c + 3, c, c)}},
        {4, {QRectF(0, 0, c, c), QRectF(c + 3, 0, c, c), QRectF(0, c + 3, c, c), QRectF(c + 3, c + 3, c, c)}},
        {7, {QRectF(0, 0, c, c), QRectF(c + 3, 0, c, c), QRectF(0, c + 3, c, c), QRectF(c + 3, c + 3, c, c)}},
    };
    for (const Case& k : cases)
        EXPECT_EQ(mosaicLayout(k.count, 200), k.cells) << k.count;
}

TEST(GenreGridModelTest, SubtitlesOfEveryGenre)
{
    const std::pair<GenreShelf, const char*> expected[] = {
        {GenreShelf::rock, "Rock"},       {GenreShelf::indie, "Indie"},       {GenreShelf::pop, "Pop"},
        {GenreShelf::electronic, "Electronic"}, {GenreShelf::folk, "Folk"}, {GenreShelf::jazzSoul, "灵魂 Jazz"},
        {GenreShelf::cityPop, "City Pop"}, {GenreShelf::ost, "古典 OST"},    {GenreShelf::hiphopRnb, "R&B"},
        {GenreShelf::ambient, "轻音乐"},
    };
    for (const auto& [genre, subtitle] : expected)
        EXPECT_EQ(genreSubtitle(genre), QString::fromUtf8(subtitle)) << rawValue(genre).toStdString();
}

TEST(GenreGridModelTest, ArtistCardsThenGenreCardsWithCountsCoversAndOpenIndex)
{
    // The stated counts differ from the number of records on purpose: Ann's badge must show 12
    // although only one record, and so one cover, is given. Bo's markup characters must come
    // through the title unescaped.
    FavoriteArtistShelf ann{"Ann", 12, {record("a1", GenreShelf::rock, "https://c/a1.jpg")}};
    FavoriteArtistShelf bo{"Bo <b>&</b>", 7, {}};
    QList<RecordAlbumItem> items;
    // Ten distinct covers show that the card stops at four while its badge still says 10.
    for (int i = 0; i < 10; ++i)
        items.append(record("r" + QString::number(i), GenreShelf::rock, "https://c/r" + QString::number(i)));
    items.append(record("j0", GenreShelf::jazzSoul, std::nullopt));
    items.append(record("j1", GenreShelf::jazzSoul, "https://c/j1"));
    items.append(record("x0", GenreShelf::ambient, std::nullopt));
    const QHash<GenreShelf, int> counts{{GenreShelf::rock, 10}, {GenreShelf::jazzSoul, 2}, {GenreShelf::ambient, 1}};

    const QList<Card> cards = build({ann, bo}, counts, items);
    ASSERT_EQ(cards.size(), 5);
    QStringList summary;
    for (const Card& card : cards)
        summary.append(card.title() + '|' + card.subtitle() + '|' + card.badge() + '|'
                       + QString::number(card.covers.size()) + '|' + QString::number(card.openIndex()));
    // The columns are title, subtitle, badge, number of covers and open index. The index follows
    // the size of the shelf: 10 records open at 3, 2 at 1 and 1 at 0.
    EXPECT_EQ(summary, (QStringList{"Ann|私藏歌手|12 首|1|0", "Bo <b>&</b>|私藏歌手|7 首|0|0", "摇滚|Rock|10 张|4|3",
                                    "爵士|灵魂 Jazz|2 张|1|1", "氛围|轻音乐|1 张|0|0"}));
    EXPECT_EQ(cards[0].genre, GenreShelf::all);   // artist placeholders use the accent of `all`
    EXPECT_EQ(cards[2].covers.first().recordId, QStringLiteral("r0"));
    EXPECT_TRUE(build({}, {}, {}).isEmpty());
}

class ShelfNavigationTest : public ShopStoreFixture {
protected:
    ShelfNavigationTest()
    {
        // 10 rock, 2 folk and 1 jazz record make the 13 items that an unfiltered shelf shows in
        // the last test.
        QList<LibraryTrack> tracks = albums(10, GenreShelf::rock, "r") + albums(2, GenreShelf::folk, "f");
        tracks.append(track("b0", "b-alb", GenreShelf::jazzSoul, "Bo"));
        store->setTracks(tracks);
    }
    ShelfNavigation navigation{*store, state};
};

TEST_F(ShelfNavigationTest, OpeningAGenreClearsTheArtistAndCentresNearTheStart)
{
    store->setSelectedArtistFilter(QStringLiteral("Ann"));
    state.artistDetail = FavoriteArtistShelf{"Ann", 1, {}};
    navigation.openGenreShelf(GenreShelf::folk, 2);
    // The artist page closes before the genre page opens, and centring comes last, once the shelf
    // has its new content. Two records centre on index 1.
    EXPECT_EQ(state.log, (QStringList{"artistDetail=none", "genreDetail=民谣 Folk", "centre=1"}));
    EXPECT_EQ(store->selectedArtistFilter(), std::nullopt);
    EXPECT_EQ(store->selectedGenre(), GenreShelf::folk);
    EXPECT_EQ(store->filteredItems().size(), 2);

    state.log.clear();
    navigation.openGenreShelf(GenreShelf::rock, 10);
    EXPECT_EQ(state.centred.last(), 3);
    navigation.openGenreShelf(GenreShelf::ambient, 1);
    EXPECT_EQ(state.centred.last(), 0);
}

TEST_F(ShelfNavigationTest, OpeningAnArtistResetsTheGenreAndFiltersByName)
{
    store->setSelectedGenre(GenreShelf::rock);
    state.genreDetail = GenreShelf::rock;
    // The same record is listed twice so that the shelf has two items while its count says 1. The
    // expected centre=1 therefore comes from the item list; a size of 1 would give 0.
    RecordAlbumItem one;
    one.id = QStringLiteral("b-alb");
    navigation.openArtistShelf({"Bo", 1, {one, one}});
    EXPECT_EQ(state.log, (QStringList{"genreDetail=none", "artistDetail=Bo", "centre=1"}));
    EXPECT_EQ(store->selectedGenre(), GenreShelf::all);
    EXPECT_EQ(store->selectedArtistFilter(), QStringLiteral("Bo"));
    // The visible shelf is the store's own tracks filtered by artist name, so the doubled record
    // appears once.
    ASSERT_EQ(store->filteredItems().size(), 1);
    EXPECT_EQ(store->filteredItems().first().id, QStringLiteral("b-alb"));
}

TEST_F(ShelfNavigationTest, TabsAndBackButtonResetWhatTheyOwn)
{
    state.tab = ShopMainTab::genres;
    store->setSelectedGenre(GenreShelf::folk);
    // Pressing the genres tab must neither drop the genre nor move the shelf, so centred stays
    // empty.
    navigation.tabButtonAction(ShopMainTab::genres);
    EXPECT_EQ(store->selectedGenre(), GenreShelf::folk);   // the genres tab keeps the genre
    EXPECT_TRUE(state.centred.isEmpty());

    store->setSelectedArtistFilter(QStringLiteral("Bo"));
    navigation.tabButtonAction(ShopMainTab::all);
    EXPECT_EQ(state.tab, ShopMainTab::all);
    EXPECT_EQ(store->selectedGenre(), GenreShelf::all);
    EXPECT_EQ(store->selectedArtistFilter(), std::nullopt);
    // Both filters are gone, so all 13 records count and the index is 3, as for the 10 rock
    // records.
    EXPECT_EQ(state.centred, QList<int>{3});

    state.tab = ShopMainTab::genres;
    state.genreDetail = GenreShelf::rock;
    store->setSelectedGenre(GenreShelf::rock);
    // Going back closes the detail page and clears its genre filter but stays on the genres tab,
    // so the user lands on the grid again.
    navigation.leaveShelfDetail();
    EXPECT_EQ(state.tab, ShopMainTab::genres);
    EXPECT_EQ(state.genreDetail, std::nullopt);
    EXPECT_EQ(store->selectedGenre(), GenreShelf::all);
    EXPECT_EQ(store->filteredItems().size(), 13);

    // With no records the index must still be 0 and not fall below it.
    store->setTracks({});
    navigation.tabButtonAction(ShopMainTab::all);
    EXPECT_EQ(state.centred.last(), 0);
}

} // namespace
} // namespace halvane::test
