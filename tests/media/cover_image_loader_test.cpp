/*
 * Checks how the cover loader answers from memory, then from its disk folder, then from a local
 * file or the network. A lookup returns at once, null while a download runs, and a finished
 * download raises the revision and lands both in memory and on disk. A second loader on the same
 * folder stands for a later run, because it starts with empty memory. Further tests cover the
 * retry delay, size and memory limits, prefetching, and the test for whole picture files that
 * keeps cut ones out of the cache.
 */
#include "media/cover_image_loader.h"
#include "media/image_completeness.h"
#include "media/scaled_cover.h"

#include "media/cover_test_images.h"
#include "platform/app_paths.h"
#include "platform/http_client.h"
#include "support/fake_web_server.h"
#include "support/flood_peer.h"
#include "support/manual_scheduler.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace halvane;

namespace {

class CoverImageLoaderTest : public ::testing::Test {
protected:
    CoverImageLoaderTest()
    {
        server.on(QStringLiteral("/cover.png"), test::FakeResponse{200, test::pngBytes(320), "image/png"});
        server.on(QStringLiteral("/broken"), test::FakeResponse{404, "<html>not here</html>", "text/html"});
    }

    // Loaders made here share the folder and the clock but not their memory, so a picture found by
    // a new one without an address must have come from disk.
    std::unique_ptr<CoverImageLoader> makeLoader() { return std::make_unique<CoverImageLoader>(clock, coversDir()); }
    static QString coversDir() { return AppPaths::cachesSubdir(QStringLiteral("covers")); }
    QString address(const QString& path) const { return server.baseUrl() + path; }

    static QStringList coverFiles() { return QDir(coversDir()).entryList(QDir::Files); }

    // Waits until the running download of `key` has ended.
    static bool settled(const CoverImageLoader& loader, const QString& key)
    {
        return QTest::qWaitFor([&] { return !loader.isDownloading(key); }, 5000);
    }

    test::TempHome home;
    test::FakeWebServer server;
    test::ManualScheduler clock;
};

} // namespace

TEST_F(CoverImageLoaderTest, OneDownloadPerKeyThenMemoryThenDiskAcrossRuns)
{
    auto loader = makeLoader();
    QSignalSpy revisions(loader.get(), &CoverImageLoader::revisionChanged);
    const QString url = address(QStringLiteral("/cover.png"));

    // The first lookup starts the download and returns null. The second finds it running under the
    // same key and does not start another.
    EXPECT_TRUE(loader->image(url, QStringLiteral("album-1")).isNull());
    EXPECT_TRUE(loader->image(url, QStringLiteral("album-1")).isNull());
    // Runs the event loop until the signal arrives. No reply can be handled before this, which is
    // why both lookups above are certain to be null.
    ASSERT_TRUE(revisions.wait(5000));
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().at(0).headers.value("user-agent"), QByteArray("Halvane/1.0"));
    EXPECT_EQ(loader->revision(), 1);
    EXPECT_EQ(revisions.size(), 1);

    const QImage fromMemory = loader->image(url, QStringLiteral("album-1"));
    ASSERT_FALSE(fromMemory.isNull());
    EXPECT_EQ(fromMemory.width(), 320);
    // Another address under the same key shares the stored image.
    EXPECT_EQ(loader->image(address(QStringLiteral("/other.png")), QStringLiteral("album-1")).width(), 320);

    QFile file(loader->diskPath(QStringLiteral("album-1")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The server sent a PNG, but the disk copy is a JPEG: it is encoded again, not saved as
    // received.
    EXPECT_TRUE(test::isJpeg(file.readAll()));

    // A new run reads the disk file back, with or without the address.
    auto nextRun = makeLoader();
    // With no address there is nothing to download, so the key alone has to lead to the disk file.
    EXPECT_EQ(nextRun->image(QString(), QStringLiteral("album-1")).width(), 320);
    auto thirdRun = makeLoader();
    EXPECT_EQ(thirdRun->image(url, QStringLiteral("album-1")).width(), 320);
    EXPECT_FALSE(thirdRun->isDownloading(QStringLiteral("album-1")));
    EXPECT_EQ(server.requests().size(), 1);
    // A picture read from disk is returned by the lookup itself, so there is no later change to
    // announce.
    EXPECT_EQ(nextRun->revision(), 0);
}

TEST_F(CoverImageLoaderTest, WithoutCacheKeyTheAddressIsTheKey)
{
    auto loader = makeLoader();
    QSignalSpy revisions(loader.get(), &CoverImageLoader::revisionChanged);
    const QString url = address(QStringLiteral("/cover.png"));
    EXPECT_TRUE(loader->image(url, QString()).isNull());
    ASSERT_TRUE(revisions.wait(5000));
    EXPECT_FALSE(loader->image(url).isNull());
    // The address passed as a key finds the same entry, which shows that the two share one key
    // space.
    EXPECT_FALSE(loader->image(QString(), url).isNull());
    EXPECT_TRUE(QFile::exists(loader->diskPath(url)));
}

TEST_F(CoverImageLoaderTest, LookupsThatStartNothing)
{
    auto loader = makeLoader();
    const QString missingFile = QUrl::fromLocalFile(home.path() + QStringLiteral("/missing.png")).toString();
    const struct {
        QString url;
        QString key;
    } cases[] = {
        {QString(), QString()},
        {QString(), QStringLiteral("only-a-key")},
        {QStringLiteral("http://exa mple.com/a b.png"), QStringLiteral("bad-address")},
        {missingFile, QStringLiteral("missing-file")},
        {QStringLiteral("qrc:/images/halvane-cover.png"), QStringLiteral("qrc")},
        {QStringLiteral("data:image/png;base64,AAAA"), QStringLiteral("data")},
        {QStringLiteral("ftp://127.0.0.1/cover.png"), QStringLiteral("ftp")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        EXPECT_TRUE(loader->image(c.url, c.key).isNull());
        // Repeats the loader's own rule for the effective key: the address stands in when the key
        // is empty.
        EXPECT_FALSE(loader->isDownloading(c.key.isEmpty() ? c.url : c.key));
    }
    // A real download afterwards is the only request the server sees.
    loader->image(address(QStringLiteral("/cover.png")), QStringLiteral("real"));
    // Requests reach the server later than the lookup that starts them, so counting straight after
    // the loop could miss one. Waiting for a genuine download gives stray requests time to show
    // up.
    ASSERT_TRUE(settled(*loader, QStringLiteral("real")));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().at(0).path, QStringLiteral("/cover.png"));
    // The single file belongs to the genuine download, so none of the refused lookups left
    // anything in the folder.
    EXPECT_EQ(coverFiles().size(), 1);
}

TEST_F(CoverImageLoaderTest, LocalFileIsReadInPlace)
{
    const QString path = home.path() + QStringLiteral("/folder.jpg");   // PNG content under a .jpg name
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(test::pngBytes(500));
    file.close();

    auto loader = makeLoader();
    const QImage image = loader->image(QUrl::fromLocalFile(path).toString(), QStringLiteral("local-album"));
    // The format is recognised from the content, since the name claims JPEG. 500 is under the
    // largest side kept, so the width is unchanged.
    EXPECT_EQ(image.width(), 500);
    // A local cover stays where it is: it is not copied to the disk folder, and because the lookup
    // already returned it, the revision does not move.
    EXPECT_TRUE(coverFiles().isEmpty());
    EXPECT_EQ(loader->revision(), 0);

    QFile::remove(path);
    // With the file gone, only the memory copy can answer.
    EXPECT_EQ(loader->image(QUrl::fromLocalFile(path).toString(), QStringLiteral("local-album")).width(), 500);
}

// A picture file cut short (one still being written, a half download kept by
// another program or an older run) decodes, partly grey or noise: neither a
// local cover file nor a file of the disk cache is taken unless whole.
TEST_F(CoverImageLoaderTest, OnlyWholePictureFilesAreRead)
{
    const QByteArray bmp = test::bmpBytes(200, 200);
    const QByteArray gif = test::gifBytes(200, 200);
    const struct {
        const char* name;
        QByteArray bytes;
        bool read;
    } cases[] = {
        {"bmp", bmp, true},
        {"gif", gif, true},
        {"half-bmp", bmp.left(bmp.size() / 2), false},
        {"half-gif", gif.left(gif.size() / 2), false},
        {"half-jpeg", test::jpegBytes(200, 200).left(3000), false},
        {"ppm", test::ppmBytes(200, 200), false},
    };
    auto loader = makeLoader();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Qt can decode each of these, the halves included, so a refusal below comes from the
        // loader's own check and not from a failed decode. The PPM is whole but in a format that
        // check does not know.
        ASSERT_FALSE(QImage::fromData(c.bytes).isNull());
        const QString key = QString::fromLatin1(c.name);
        const QString local = home.path() + u'/' + key + QStringLiteral(".img");
        QFile file(local);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(c.bytes) == c.bytes.size());
        file.close();
        // The local lookup uses a key with a prefix. Under the plain key an accepted picture would
        // stay in memory and answer the disk lookup below without the disk being read.
        EXPECT_EQ(!loader->image(QUrl::fromLocalFile(local).toString(), QStringLiteral("local-") + key).isNull(), c.read);
        // Puts the same bytes where the loader would keep its own copy for this key, as an earlier
        // run might have left them.
        ASSERT_TRUE(QFile::copy(local, loader->diskPath(key)));
        EXPECT_EQ(!loader->image(QString(), key).isNull(), c.read);
    }
}

TEST_F(CoverImageLoaderTest, FailingAddressBacksOffAndDoubles)
{
    auto loader = makeLoader();
    const QString url = address(QStringLiteral("/broken"));
    const QString key = QStringLiteral("broken-album");
    // Thirty lookups followed by a wait, so a request started by any of them has ended before the
    // count is read.
    const auto lookUpOften = [&] {
        for (int i = 0; i < 30; ++i)
            EXPECT_TRUE(loader->image(url, key).isNull());
        return settled(*loader, key);
    };

    ASSERT_TRUE(lookUpOften());
    EXPECT_EQ(server.requests().size(), 1);
    ASSERT_TRUE(lookUpOften());
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(coverFiles().isEmpty());

    // One millisecond short of the delay still sends nothing, and the single millisecond that
    // follows opens the way for the second request.
    clock.advance(CoverBackoff::kFirstDelayMs - 1);
    ASSERT_TRUE(lookUpOften());
    EXPECT_EQ(server.requests().size(), 1);
    clock.advance(1);
    ASSERT_TRUE(lookUpOften());
    EXPECT_EQ(server.requests().size(), 2);

    // The second failure waits twice as long.
    clock.advance(CoverBackoff::kFirstDelayMs);
    ASSERT_TRUE(lookUpOften());
    // After two failures the wait is twice the first delay. Only half of it has passed here, so
    // the count stays at two.
    EXPECT_EQ(server.requests().size(), 2);

    // A success forgets the failures.
    server.on(QStringLiteral("/broken"), test::FakeResponse{200, test::pngBytes(300), "image/png"});
    // This adds the other half of the doubled delay, so the third request goes out and meets the
    // good reply registered just before.
    clock.advance(CoverBackoff::kFirstDelayMs);
    ASSERT_TRUE(lookUpOften());
    EXPECT_EQ(server.requests().size(), 3);
    EXPECT_EQ(loader->image(url, key).width(), 300);
}

TEST_F(CoverImageLoaderTest, UndecodableDiskFileIsReplacedByTheNextDownload)
{
    auto loader = makeLoader();
    const QString key = QStringLiteral("album-2");
    QFile file(loader->diskPath(key));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not an image");
    file.close();

    // The file is there but cannot be decoded, so the lookup goes on to the network as if it were
    // missing.
    EXPECT_TRUE(loader->image(address(QStringLiteral("/cover.png")), key).isNull());
    ASSERT_TRUE(settled(*loader, key));
    // A new loader with no address can only read the disk, so this shows that the bad file was
    // overwritten and not merely bypassed.
    EXPECT_EQ(makeLoader()->image(QString(), key).width(), 320);
}

TEST_F(CoverImageLoaderTest, APictureWhoseFramingBrokeIsNeitherKeptNorStored)
{
    // An unreadable chunk-size line ends the reply half-way as if it were
    // whole: the half picture still decodes, grey below, and must not reach
    // the cache that later runs read.
    const std::pair<QByteArray, QByteArray> pictures[] = {
        {test::jpegBytes(600, 600), "image/jpeg"},
        {test::pngBytes(600), "image/png"},
        {test::bmpBytes(600, 600), "image/bmp"},
        {test::gifBytes(600, 600), "image/gif"},
    };
    for (const auto& [bytes, type] : pictures) {
        SCOPED_TRACE(type.constData());
        test::FloodPeer peer(test::FloodPeer::Body::brokenChunks, 0, bytes, type);
        auto loader = makeLoader();
        // The media type serves as key although it contains a slash. File names are hashes of the
        // key, so that does no harm.
        const QString key = QString::fromLatin1(type);
        const QString url = peer.baseUrl() + QStringLiteral("/cover");
        EXPECT_TRUE(loader->image(url, key).isNull());
        ASSERT_TRUE(settled(*loader, key));
        EXPECT_EQ(peer.requestCount(), 1);
        // The lookup after the failed download must return null too, since a half picture held in
        // memory would appear here.
        EXPECT_TRUE(loader->image(url, key).isNull());
        EXPECT_FALSE(QFile::exists(loader->diskPath(key)));
        EXPECT_EQ(loader->revision(), 0);
    }
    EXPECT_TRUE(coverFiles().isEmpty());
}

// File names have to stay the same from run to run, or covers already on disk would no longer be
// found. The expected values are the standard 64-bit FNV-1a results as sixteen hex digits. An
// empty key gives the starting value itself, and for "a" that value is XORed with 0x61 and
// multiplied by the FNV prime.
TEST(CoverImageLoaderFileName, IsTheFnv1aHashOfTheKey)
{
    const struct {
        QString key;
        QString name;
    } cases[] = {
        {QString(), QStringLiteral("cbf29ce484222325.jpg")},
        {QStringLiteral("a"), QStringLiteral("af63dc4c8601ec8c.jpg")},
        {QStringLiteral("foobar"), QStringLiteral("85944171f73967e8.jpg")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CoverImageLoader::diskFileName(c.key), c.name) << c.key.toStdString();
    // These keys differ only in their second character. A hash over Latin-1 text would see the
    // same replacement characters in both and give two albums one file.
    EXPECT_NE(CoverImageLoader::diskFileName(QStringLiteral("专辑")), CoverImageLoader::diskFileName(QStringLiteral("专缉")));
}

TEST_F(CoverImageLoaderTest, LocalFilesAreReadOnlyWhenRegularAndWithinTheLimit)
{
    auto loader = makeLoader();
    // A FIFO would block a plain read for ever.
    const QString fifo = home.path() + QStringLiteral("/cover.fifo");
    // Nothing opens the other end of the pipe, so a loader that tried to read it would hang the
    // test instead of failing it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_TRUE(loader->image(QUrl::fromLocalFile(fifo).toString(), QStringLiteral("fifo")).isNull());
    EXPECT_TRUE(loader->image(QUrl::fromLocalFile(home.path()).toString(), QStringLiteral("folder")).isNull());

    // An image past the size limit is not read, even one that would decode.
    const QString big = home.path() + QStringLiteral("/big.png");
    QFile file(big);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(test::pngBytes(64));
    // Makes the file one byte too large while a valid PNG still stands at its start, so size alone
    // is the reason to refuse it.
    ASSERT_TRUE(file.resize(CoverImageLoader::kMaximumFileBytes + 1));   // sparse: no real disk used
    file.close();
    EXPECT_TRUE(loader->image(QUrl::fromLocalFile(big).toString(), QStringLiteral("big")).isNull());
    // Cut back to the PNG's own length, the same path and key now work. The earlier refusal was
    // not remembered.
    ASSERT_TRUE(QFile(big).resize(test::pngBytes(64).size()));
    EXPECT_EQ(loader->image(QUrl::fromLocalFile(big).toString(), QStringLiteral("big")).width(), 64);
}

TEST_F(CoverImageLoaderTest, ADownloadPastTheImageLimitIsDropped)
{
    QByteArray huge = test::pngBytes(64);
    // The padding alone equals the limit, so the PNG in front takes the body past it. That small
    // picture would decode if the loader accepted the bytes.
    huge.append(QByteArray(HttpClient::kMaximumImageBytes, '\0'));
    server.on(QStringLiteral("/huge.png"), test::FakeResponse{200, huge, "image/png"});
    auto loader = makeLoader();
    loader->image(address(QStringLiteral("/huge.png")), QStringLiteral("huge"));
    ASSERT_TRUE(settled(*loader, QStringLiteral("huge")));
    // Asked without an address, so this lookup cannot start another download and shows only what
    // was kept.
    EXPECT_TRUE(loader->image(QString(), QStringLiteral("huge")).isNull());
    EXPECT_TRUE(coverFiles().isEmpty());
}

namespace {

// Returns the file's address in the form image() takes. The file is closed, and so flushed, when
// the function ends. A failed open is not reported here and would show up as a null image in the
// caller.
QString writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return QUrl::fromLocalFile(path).toString();
}

} // namespace

TEST_F(CoverImageLoaderTest, CoversAreKeptAtTheLargestSizeAViewDraws)
{
    // Folder covers and downloads alike: larger pictures are shrunk to a
    // longer side of 600, keeping their proportions; smaller ones stay.
    server.on(QStringLiteral("/large.png"), test::FakeResponse{200, test::pngBytes(1600), "image/png"});
    auto loader = makeLoader();
    const struct {
        int width, height;
        QSize kept;
    } rows[] = {{1800, 1200, {600, 400}}, {900, 1800, {300, 600}}, {320, 200, {320, 200}}};
    // 1800 by 1200 is divided by three to 600 by 400, and 900 by 1800 becomes 300 by 600 because
    // the height is the longer side. 320 by 200 is already small enough and is not enlarged.
    for (const auto& row : rows) {
        const QString name = QStringLiteral("%1x%2").arg(row.width).arg(row.height);
        const QString url = writeFile(home.path() + u'/' + name + ".png", test::pngBytes(row.width, row.height));
        EXPECT_EQ(loader->image(url, name).size(), row.kept) << name.toStdString();
    }

    loader->image(address(QStringLiteral("/large.png")), QStringLiteral("download"));
    ASSERT_TRUE(settled(*loader, QStringLiteral("download")));
    EXPECT_EQ(loader->image(QString(), QStringLiteral("download")).size(), QSize(600, 600));
    // The disk copy of a download is shrunk as well, from 1600 to 600 pixels.
    EXPECT_EQ(QImage(loader->diskPath(QStringLiteral("download"))).size(), QSize(600, 600));
}

TEST_F(CoverImageLoaderTest, OnAPlainScreenCoversAreKeptAtTheSideDrawnThereAndTheDiskCopyStaysWhole)
{
    // A record on the shop's stage, eleven of them at once, holds a quarter
    // of the pixels at a device pixel ratio of 1.
    const struct {
        double ratio;
        int side;
    } screens[] = {{1, 300}, {1.25, 375}, {2, 600}, {3, 600}};
    // The side grows as 300 times the pixel ratio and stops at 600: 1.25 gives 375, while 3 would
    // give 900 and is held at 600.
    for (const auto& screen : screens)
        EXPECT_EQ(ScaledCover::sideFor(screen.ratio), screen.side) << screen.ratio;

    server.on(QStringLiteral("/large.png"), test::FakeResponse{200, test::pngBytes(1600), "image/png"});
    auto loader = makeLoader();
    // Set before the first lookup, so that the pictures below are shrunk to 300 as they enter
    // memory.
    loader->setLargestSide(ScaledCover::sideFor(1));
    const QString generated = writeFile(home.path() + QStringLiteral("/gen.png"), test::pngBytes(600));
    EXPECT_EQ(loader->image(generated, QStringLiteral("record")).size(), QSize(300, 300));
    const QString wide = writeFile(home.path() + QStringLiteral("/wide.png"), test::pngBytes(900, 450));
    EXPECT_EQ(loader->image(wide, QStringLiteral("wide")).size(), QSize(300, 150));

    loader->image(address(QStringLiteral("/large.png")), QStringLiteral("download"));
    ASSERT_TRUE(settled(*loader, QStringLiteral("download")));
    EXPECT_EQ(loader->image(QString(), QStringLiteral("download")).size(), QSize(300, 300));
    // Memory holds 300 pixels while the disk keeps 600, so a later run on a denser screen can use
    // the same file without downloading again.
    EXPECT_EQ(QImage(loader->diskPath(QStringLiteral("download"))).size(), QSize(600, 600));
}

TEST_F(CoverImageLoaderTest, TheMemoryCacheStaysWithinItsByteBudget)
{
    // More large covers than the budget holds, even shrunk: the least
    // recently used are dropped and read again on their next lookup.
    const QString url = writeFile(home.path() + QStringLiteral("/folder.png"), test::pngBytes(1200));
    auto loader = makeLoader();
    // The size of one shrunk cover at four bytes a pixel, which is 1,440,000 bytes.
    const qsizetype coverBytes = 600 * 600 * 4;
    // The division gives the number of covers that fit, and twenty more make sure that some are
    // dropped. One file serves them all, since each key has its own entry in memory.
    const int covers = int(CoverImageLoader::kMemoryCacheBytes / coverBytes) + 20;
    for (int i = 0; i < covers; ++i)
        ASSERT_FALSE(loader->image(url, QStringLiteral("album-%1").arg(i)).isNull());

    EXPECT_LE(loader->memoryCacheBytes(), CoverImageLoader::kMemoryCacheBytes);
    // The cache must also be nearly full: the free space is less than one cover, so no more was
    // dropped than the budget required.
    EXPECT_GT(loader->memoryCacheBytes(), CoverImageLoader::kMemoryCacheBytes - coverBytes);
    // Without the file a dropped cover cannot be read again, so a null result now means it had
    // left memory. The first cover is the one used longest ago, and the last is the newest.
    QFile::remove(home.path() + QStringLiteral("/folder.png"));
    EXPECT_TRUE(loader->image(url, QStringLiteral("album-0")).isNull());               // dropped
    EXPECT_FALSE(loader->image(url, QStringLiteral("album-%1").arg(covers - 1)).isNull());   // kept
}

namespace {

// A JPEG whose APP1 segment carries a whole thumbnail JPEG (end-of-image
// marker and all), as camera pictures do.
QByteArray jpegWithThumbnail(const QByteArray& picture, const QByteArray& thumbnail)
{
    // The length is given because the text ends in two zero bytes, at which a plain C string would
    // stop.
    const QByteArray payload = QByteArray("Exif\0\0", 6) + thumbnail;
    // A JPEG segment length counts its own two bytes but not the marker before it, and is stored
    // high byte first. A payload of 600 bytes gives 602, written as 02 5A. The total has to fit in
    // sixteen bits, so the thumbnail must be small.
    const int length = int(payload.size()) + 2;
    QByteArray segment("\xFF\xE1", 2);
    segment += char(length >> 8);
    segment += char(length & 0xFF);
    // The segment goes straight after the two-byte start marker, and the rest of the picture
    // follows unchanged.
    return picture.left(2) + segment + payload + picture.mid(2);
}

// Builds a WebP shell whose declared size and real size can differ. The RIFF size is stored low
// byte first and counts what follows the size field. The eight bytes of "WEBPVP8 " are part of
// that, so actualPayload must be at least 8. With 100 declared and 60 present the file is 68 bytes
// long where 108 are promised.
QByteArray webp(quint32 declared, int actualPayload)
{
    QByteArray bytes("RIFF");
    for (int i = 0; i < 4; ++i)
        bytes += char((declared >> (8 * i)) & 0xFF);
    bytes += "WEBPVP8 ";
    bytes += QByteArray(actualPayload - 8, 'x');
    return bytes;
}

} // namespace

TEST(ImageCompleteness, AWholePictureIsCompleteAndACutOneIsNot)
{
    const QByteArray baseline = test::jpegBytes(320, 240);
    const QByteArray progressive = test::jpegBytes(320, 240, true);
    const QByteArray png = test::pngBytes(64);
    const QByteArray thumbnail = test::jpegBytes(32, 24);
    const QByteArray withThumbnail = jpegWithThumbnail(baseline, thumbnail);
    // The assembled file must be a readable JPEG, or the thumbnail cases would prove nothing.
    ASSERT_FALSE(QImage::fromData(withThumbnail).isNull());
    const QByteArray bmp = test::bmpBytes(61, 40);   // rows padded to four bytes
    const QByteArray gif = test::gifBytes(90, 70);
    ASSERT_EQ(QImage::fromData(bmp).size(), QSize(61, 40));
    ASSERT_EQ(QImage::fromData(gif).size(), QSize(90, 70));
    // 89 * 7 + 69 * 3 is 830, whose low byte is 62, so the pixel should be (62, 193, 186).
    // Checking the very last pixel shows that the hand-made GIF decodes to its end.
    const int lastIndex = (89 * 7 + 69 * 3) & 0xFF;   // the colour the GIF gives its last pixel
    ASSERT_EQ(QImage::fromData(gif).pixel(89, 69), qRgb(lastIndex, 255 - lastIndex, (lastIndex * 3) & 0xFF));
    // The cuts fall on meaningful borders. The one after the thumbnail keeps the start marker (2),
    // the segment marker and length (4), the Exif text (6) and the thumbnail, so the last bytes
    // are an end marker that is not the picture's own. The final PNG chunk is 12 bytes long. A GIF
    // has 13 bytes of header before its colour table of 256 three-byte entries. Extra bytes after
    // a proper end are accepted.
    const struct {
        const char* name;
        QByteArray bytes;
        bool complete;
    } cases[] = {
        {"baseline JPEG", baseline, true},
        {"progressive JPEG", progressive, true},
        {"JPEG with bytes after its end", baseline + QByteArray(100, '\0'), true},
        {"JPEG with a thumbnail", withThumbnail, true},
        {"JPEG cut in half", baseline.left(baseline.size() / 2), false},
        {"JPEG without its last byte", baseline.chopped(1), false},
        {"progressive JPEG cut after its first scans", progressive.left(progressive.size() * 2 / 3), false},
        {"JPEG cut right after the thumbnail", withThumbnail.left(2 + 4 + 6 + thumbnail.size()), false},
        {"JPEG cut in its headers", baseline.left(30), false},
        {"PNG", png, true},
        {"PNG without its last chunk", png.chopped(12), false},
        {"PNG cut in half", png.left(png.size() / 2), false},
        {"WebP", webp(100, 100), true},
        {"WebP cut short", webp(100, 60), false},
        {"BMP", bmp, true},
        {"BMP with bytes after its pixels", bmp + QByteArray(10, '\0'), true},
        {"BMP without its last byte", bmp.chopped(1), false},
        {"BMP cut in half", bmp.left(bmp.size() / 2), false},
        {"BMP cut in its headers", bmp.left(20), false},
        {"GIF", gif, true},
        {"GIF cut in half", gif.left(gif.size() / 2), false},
        {"GIF without its trailer", gif.chopped(1), false},
        {"GIF cut after its colour table", gif.left(13 + 3 * 256), false},
        {"GIF header alone", QByteArray("GIF89a") + QByteArray(20, '\0'), false},
        // What the check does not know is not known whole.
        {"another format", QByteArray("P6 2 2 255\n") + QByteArray(12, 'x'), false},
        {"ICO", QByteArray("\0\0\1\0\1\0", 6) + QByteArray(40, '\0'), false},
        {"nothing", QByteArray(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ImageCompleteness::isComplete(c.bytes), c.complete);
    }
}

// A prefetch readies the disk copy without keeping the picture decoded or
// telling views; a lookup while it runs makes it an ordinary download.
TEST_F(CoverImageLoaderTest, APrefetchIsKeptOnlyWhenALookupAskedWhileItRan)
{
    server.on(QStringLiteral("/second.png"), test::FakeResponse{200, test::pngBytes(320), "image/png"});
    auto loader = makeLoader();
    QSignalSpy revisions(loader.get(), &CoverImageLoader::revisionChanged);
    const QString url = address(QStringLiteral("/cover.png"));

    loader->prefetch(url, QStringLiteral("album-1"));
    // The second prefetch finds the first still running and adds no request.
    loader->prefetch(url, QStringLiteral("album-1"));
    ASSERT_TRUE(settled(*loader, QStringLiteral("album-1")));
    EXPECT_EQ(server.requests().size(), 1);
    // Nothing is held in memory and nothing is announced, so the file on disk is the prefetch's
    // only result.
    EXPECT_EQ(loader->memoryCacheBytes(), 0);
    EXPECT_EQ(revisions.size(), 0);
    EXPECT_TRUE(QFile::exists(loader->diskPath(QStringLiteral("album-1"))));
    loader->prefetch(url, QStringLiteral("album-1"));   // on disk: nothing to do
    EXPECT_FALSE(loader->isDownloading(QStringLiteral("album-1")));
    // The lookup reads the prefetched file and, unlike the prefetch, keeps the picture in memory.
    // The sum at the end of the test counts on that.
    EXPECT_EQ(loader->image(url, QStringLiteral("album-1")).width(), 320);

    loader->prefetch(address(QStringLiteral("/second.png")), QStringLiteral("album-2"));
    // This lookup arrives while the prefetch is under way. It returns null like any other waiting
    // lookup, but from now on somebody wants the picture.
    EXPECT_TRUE(loader->image(address(QStringLiteral("/second.png")), QStringLiteral("album-2")).isNull());
    // Would time out if the download had stayed a silent prefetch. The request count below shows
    // that it was taken over and not started a second time.
    ASSERT_TRUE(revisions.wait(5000));
    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_EQ(loader->image(QString(), QStringLiteral("album-2")).width(), 320);

    // A local file is read when drawn, never ahead.
    loader->prefetch(writeFile(home.path() + QStringLiteral("/local.png"), test::pngBytes(64)), QStringLiteral("album-3"));
    EXPECT_FALSE(loader->isDownloading(QStringLiteral("album-3")));
    // Both covers are in memory already, so looking them up does not change the total they are
    // compared with. An equal sum means the local file added nothing.
    EXPECT_EQ(loader->memoryCacheBytes(), loader->image(QString(), QStringLiteral("album-1")).sizeInBytes()
                                              + loader->image(QString(), QStringLiteral("album-2")).sizeInBytes());
}
