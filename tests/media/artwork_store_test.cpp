/*
 * Checks how the artwork store chooses a picture for a track: embedded bytes, a downloaded cover,
 * the packaged default or a painted design. A call to image() answers at once with what is
 * available, a download runs in the background, and a later call returns the result. The tests
 * therefore ask, wait for the download to settle, and ask again. Request counts, decode counts and
 * the revision show whether work was repeated or a poor picture was accepted. The clock moves only
 * when a test advances it, so retry delays need no real waiting.
 */
#include "media/artwork_store.h"

#include "media/cover_test_images.h"
#include "media/placeholder_painter.h"
#include "support/fake_web_server.h"
#include "support/flood_peer.h"
#include "support/manual_scheduler.h"
#include "support/temp_home.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace halvane;

namespace {

// Titles, albums and artists are the same for all tracks made here, so the id is what tells them
// apart in the store. Artwork bytes and address are left unset for the tests to fill in.
TrackInfo track(const QString& id, MusicSource source = MusicSource::localFiles)
{
    TrackInfo info;
    info.id = id;
    info.title = QStringLiteral("Song");
    info.album = QStringLiteral("Album");
    info.artist = QStringLiteral("Artist");
    info.source = source;
    return info;
}

// Stores are created inside the tests, not here, so they are destroyed before the clock and the
// server they depend on.
class ArtworkStoreTest : public ::testing::Test {
protected:
    ArtworkStoreTest()
    {
        server.on(QStringLiteral("/broken"), test::FakeResponse{404, "<html>gone</html>", "text/html"});
        // The widths 299 and 300 sit on either side of the smallest download that is accepted.
        for (const int width : {299, 300})
            server.on(QStringLiteral("/w%1.png").arg(width), test::FakeResponse{200, test::pngBytes(width), "image/png"});
    }

    QUrl address(const QString& path) const { return QUrl(server.baseUrl() + path); }

    bool settled(const ArtworkStore& store, const QUrl& url)
    {
        // Runs the event loop for up to five seconds. It also succeeds at once when nothing is
        // downloading, so tests that need proof of a download check the request count as well.
        return QTest::qWaitFor([&] { return !store.isDownloading(url); }, 5000);
    }

    // Names a resource that does not exist, which forces the store to do without its packaged
    // cover and paint a design.
    static QString missingDefault() { return QStringLiteral(":/images/no-such-cover.png"); }

    test::TempHome home;
    test::FakeWebServer server;
    test::ManualScheduler clock;
};

} // namespace

TEST_F(ArtworkStoreTest, DefaultCoverForTracksWithoutArtwork)
{
    ArtworkStore store(clock);
    const QImage packaged(ArtworkStore::defaultCoverResource());
    // Two null images compare equal, so without this check a missing resource could slip through
    // the comparisons below.
    ASSERT_FALSE(packaged.isNull());
    EXPECT_EQ(store.image(track(u"demo-1"_qs, MusicSource::demo)), packaged);
    EXPECT_EQ(store.image(track(u"local-1"_qs)), packaged);
}

TEST_F(ArtworkStoreTest, WithoutTheDefaultCoverDesignsArePaintedOncePerTrack)
{
    ArtworkStore store(clock, missingDefault());
    TrackInfo demo = track(u"demo-1"_qs, MusicSource::demo);
    demo.demoCover = DemoCoverDesign::neonRain;
    const QImage first = store.image(demo);
    EXPECT_EQ(first.size(), QSize(512, 512));
    EXPECT_EQ(first, PlaceholderPainter::render(DemoCoverDesign::neonRain, u"Album"_qs, u"Artist"_qs));
    // Equal pixels would also result from painting again. An equal cache key shows that the same
    // stored image was handed out.
    EXPECT_EQ(store.image(demo).cacheKey(), first.cacheKey());

    // No design: the sunset.
    EXPECT_EQ(store.image(track(u"local-1"_qs)),
              PlaceholderPainter::render(DemoCoverDesign::cityPopSunset, u"Album"_qs, u"Artist"_qs));
}

TEST_F(ArtworkStoreTest, EmbeddedArtworkNeedsFourHundredPixels)
{
    // The size limit must hold whichever picture stands in for a rejected one, so the test runs
    // with the packaged cover and with painted designs.
    for (const QString& fallback : {ArtworkStore::defaultCoverResource(), missingDefault()}) {
        ArtworkStore store(clock, fallback);
        TrackInfo small = track(u"small"_qs);
        small.artworkData = test::pngBytes(399);
        EXPECT_NE(store.image(small).width(), 399);

        TrackInfo large = track(u"large"_qs);
        large.artworkData = test::pngBytes(400);
        EXPECT_EQ(store.image(large).width(), 400);
        // Once accepted, the cover belongs to the track id, and the bytes are no longer needed to
        // draw it.
        large.artworkData.reset();
        EXPECT_EQ(store.image(large).width(), 400);   // kept for the track
    }
}

TEST_F(ArtworkStoreTest, UnusableEmbeddedArtworkIsDecodedOncePerContent)
{
    ArtworkStore store(clock);
    TrackInfo info = track(u"t"_qs);
    // A redraw asks for the picture each time, so a failed decode has to be remembered, or these
    // twenty frames would decode twenty times.
    info.artworkData = QByteArray("not an image");
    for (int frame = 0; frame < 20; ++frame)
        store.image(info);
    EXPECT_EQ(store.embeddedDecodeCount(), 1);

    // New bytes under the same id are tried afresh. These decode but are too small, so they are
    // rejected and remembered as well: two lookups add one decode. The 640 pixel picture that
    // follows is accepted, so a rejection does not stick to the track.
    info.artworkData = test::pngBytes(120);
    store.image(info);
    store.image(info);
    EXPECT_EQ(store.embeddedDecodeCount(), 2);
    info.artworkData = test::pngBytes(640);
    EXPECT_EQ(store.image(info).width(), 640);

    // Also when it is larger than all the memory kept for unusable artwork.
    TrackInfo huge = track(u"huge"_qs);
    // One byte more than the whole budget for rejected artwork. Its rejection must still be
    // remembered, or the largest useless pictures would be decoded on each frame.
    huge.artworkData = QByteArray(ArtworkStore::kRejectedArtworkBudgetBytes + 1, 'x');
    const int before = store.embeddedDecodeCount();
    for (int frame = 0; frame < 3; ++frame)
        store.image(huge);
    EXPECT_EQ(store.embeddedDecodeCount(), before + 1);
}

TEST_F(ArtworkStoreTest, RealCoversStayWithinTheirBudgetAndComeBackFromTheirSource)
{
    ArtworkStore store(clock);
    // Measured from a decoded picture, so that the budget follows the pixel format the decoder
    // really uses.
    const qsizetype coverBytes = QImage::fromData(test::pngBytes(400)).sizeInBytes();
    store.setRealCoverBudget(4 * coverBytes);   // four covers; a quarter is one

    QList<TrackInfo> tracks;
    for (int i = 0; i < 5; ++i) {
        tracks.append(track(QStringLiteral("t%1").arg(i)));
        tracks.last().artworkData = test::pngBytes(400);
        EXPECT_EQ(store.image(tracks.last()).width(), 400);
    }
    EXPECT_EQ(store.embeddedDecodeCount(), 5);
    store.image(tracks.at(4));   // the four latest are kept
    EXPECT_EQ(store.embeddedDecodeCount(), 5);
    // Five covers went into room for four, so t0 was pushed out while t1 to t4 stayed. It can come
    // back because the track still carries its bytes, at the price of a sixth decode.
    EXPECT_EQ(store.image(tracks.at(0)).width(), 400);   // the first was dropped, and decoded again
    EXPECT_EQ(store.embeddedDecodeCount(), 6);

    // Past a quarter of the budget a cover is kept smaller, in its shape,
    // and a downloaded one is not fetched again on the next redraw.
    TrackInfo wide = track(u"wide"_qs);
    wide.artworkData = test::pngBytes(1000, 500);
    // 1000 by 500 is 500,000 pixels against the 160,000 of a 400 by 400 cover. At the same bytes
    // per pixel it has to shrink to roughly 565 by 282. The tolerance on the ratio allows for
    // rounding to whole pixels.
    const QImage scaled = store.image(wide);
    EXPECT_LE(scaled.sizeInBytes(), coverBytes);
    EXPECT_NEAR(double(scaled.width()) / scaled.height(), 2.0, 0.02);

    server.on(u"/w900.png"_qs, test::FakeResponse{200, test::pngBytes(900), "image/png"});
    TrackInfo remote = track(u"remote"_qs);
    remote.artworkURL = address(u"/w900.png"_qs);
    const qsizetype before = server.requests().size();
    store.image(remote);
    ASSERT_TRUE(settled(store, *remote.artworkURL));
    EXPECT_LE(store.image(remote).sizeInBytes(), coverBytes);
    store.image(remote);
    EXPECT_FALSE(store.isDownloading(*remote.artworkURL));
    // The stored copy is smaller than what the server sent, and that must not count as a missing
    // cover, or redraws would keep downloading it.
    EXPECT_EQ(server.requests().size(), before + 1);
}

TEST_F(ArtworkStoreTest, DownloadsNeedThreeHundredPixels)
{
    for (const int width : {299, 300}) {
        SCOPED_TRACE(width);
        ArtworkStore store(clock);
        QSignalSpy revisions(&store, &ArtworkStore::revisionChanged);
        TrackInfo info = track(QStringLiteral("remote-%1").arg(width));
        info.artworkURL = address(QStringLiteral("/w%1.png").arg(width));
        // The server outlives the loop's stores, so requests are counted from here and not from
        // zero.
        const qsizetype before = server.requests().size();

        store.image(info);
        // Asking again while the download is running joins it and sends no second request.
        store.image(info);
        ASSERT_TRUE(settled(store, *info.artworkURL));
        EXPECT_EQ(server.requests().size(), before + 1);
        // The store sends a browser-like user agent. The fake server's headers are looked up by
        // lower-case name.
        EXPECT_EQ(server.requests().last().headers.value("user-agent"),
                  QByteArray("Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7)"));
        // The revision moves only for an accepted cover: 299 pixels leave it at 0 and 300 raise it
        // to 1, with one signal.
        EXPECT_EQ(store.revision(), width >= 300 ? 1 : 0);
        EXPECT_EQ(revisions.size(), width >= 300 ? 1 : 0);
        // Compares two truths: at 300 the returned picture must have that width, and at 299 it
        // must not, because the fallback is still shown.
        EXPECT_EQ(store.image(info).width() == width, width >= 300);
    }
}

TEST_F(ArtworkStoreTest, ADownloadWhoseFramingBrokeIsNotKept)
{
    // The reply ends half-way as if whole; the half picture decodes, grey
    // below, but is no cover.
    const std::pair<QByteArray, QByteArray> pictures[] = {
        {test::jpegBytes(600, 600), "image/jpeg"},
        {test::bmpBytes(600, 600), "image/bmp"},
        {test::gifBytes(600, 600), "image/gif"},
    };
    for (const auto& [bytes, type] : pictures) {
        SCOPED_TRACE(type.constData());
        // Each picture gets its own peer and store, so a result remembered for one format cannot
        // answer for the next.
        test::FloodPeer peer(test::FloodPeer::Body::brokenChunks, 0, bytes, type);
        ArtworkStore store(clock);
        TrackInfo info = track(u"half"_qs);
        info.artworkURL = QUrl(peer.baseUrl() + u"/cover"_qs);
        const QImage fallback = store.image(info);
        ASSERT_TRUE(settled(store, *info.artworkURL));
        // Shows that the download really took place, so the unchanged cover below comes from a
        // refusal and not from a request that was never sent.
        EXPECT_EQ(peer.requestCount(), 1);
        EXPECT_EQ(store.revision(), 0);
        EXPECT_EQ(store.image(info), fallback);
    }
}

TEST_F(ArtworkStoreTest, EmbeddedArtworkCutShortIsNoCover)
{
    ArtworkStore store(clock);
    const QImage fallback = store.image(track(u"none"_qs));
    const QByteArray bmp = test::bmpBytes(600, 600);
    const QByteArray gif = test::gifBytes(600, 600);
    for (const QByteArray& cut : {bmp.left(bmp.size() / 2), gif.left(gif.size() / 2)}) {
        // Qt decodes the half file at its full width of 600, which would pass the 400 pixel rule.
        // Only a check that the data is whole can turn it away.
        ASSERT_EQ(QImage::fromData(cut).width(), 600);
        // The first two bytes, BM or GI, give each cut file an id of its own.
        TrackInfo info = track(QString::fromLatin1(cut.left(2)));
        info.artworkData = cut;
        EXPECT_EQ(store.image(info), fallback);
    }
    TrackInfo whole = track(u"whole"_qs);
    whole.artworkData = gif;
    EXPECT_EQ(store.image(whole), QImage::fromData(gif));
}

TEST_F(ArtworkStoreTest, FailingAddressIsNotAskedAtRedrawRate)
{
    ArtworkStore store(clock);
    TrackInfo info = track(u"t"_qs);
    info.artworkURL = address(u"/broken"_qs);
    // Thirty lookups stand for a view redrawing, followed by a wait for any request they may have
    // started.
    const auto redrawOften = [&] {
        for (int frame = 0; frame < 30; ++frame)
            EXPECT_FALSE(store.image(info).isNull());
        return settled(store, *info.artworkURL);
    };
    ASSERT_TRUE(redrawOften());
    // No time has passed on the manual clock, so this second burst falls within the retry delay
    // and sends nothing.
    ASSERT_TRUE(redrawOften());
    EXPECT_EQ(server.requests().size(), 1);
    // Advancing by exactly the first delay is enough: the next burst sends one more request, and
    // its failure again leaves the revision alone.
    clock.advance(CoverBackoff::kFirstDelayMs);
    ASSERT_TRUE(redrawOften());
    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_EQ(store.revision(), 0);
}

TEST_F(ArtworkStoreTest, OnlyWebAddressesAreDownloaded)
{
    ArtworkStore store(clock);
    TrackInfo local = track(u"local"_qs);
    local.artworkURL = QUrl(QStringLiteral("file:///etc/passwd"));
    store.image(local);
    EXPECT_FALSE(store.isDownloading(*local.artworkURL));

    TrackInfo remote = track(u"remote"_qs);
    // A real download afterwards gives the server something to count. One request in total means
    // the file address did not reach it.
    remote.artworkURL = address(u"/w300.png"_qs);
    store.image(remote);
    ASSERT_TRUE(settled(store, *remote.artworkURL));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().at(0).path, u"/w300.png"_qs);
}

TEST(ArtworkStoreAverageColor, IsTheOpaqueMeanOfPremultipliedPixels)
{
    const QColor fallback(255, 94, 126);
    // A null image has no pixels to average, so the caller's colour comes back unchanged.
    EXPECT_EQ(ArtworkStore::averageColor(QImage(), fallback), fallback);

    QImage halves(4, 2, QImage::Format_RGB32);
    halves.fill(QColor(200, 0, 100));
    for (int y = 0; y < 2; ++y) {
        halves.setPixel(2, y, qRgb(0, 100, 0));
        halves.setPixel(3, y, qRgb(0, 100, 0));
    }
    // Half the pixels are (200, 0, 100) and half (0, 100, 0), so the channel means are 100, 50 and
    // 50.
    EXPECT_EQ(ArtworkStore::averageColor(halves, fallback), QColor(100, 50, 50));

    QImage clear(8, 8, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    // Transparent pixels count as zero and the result is made opaque, giving black. The fallback
    // is for null images and not for empty-looking ones.
    EXPECT_EQ(ArtworkStore::averageColor(clear, fallback), QColor(0, 0, 0));

    QImage halfRed(8, 8, QImage::Format_ARGB32);
    halfRed.fill(QColor(255, 0, 0, 128));
    const QColor average = ArtworkStore::averageColor(halfRed, fallback);
    EXPECT_EQ(average.alpha(), 255);
    // Red 255 at alpha 128 is 128 once premultiplied. Averaging the plain channel would have given
    // 255.
    EXPECT_EQ(average.red(), 128);
}
