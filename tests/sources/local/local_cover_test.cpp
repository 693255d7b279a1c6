/*
 * Tests the way from raw picture bytes to an album's cover file: finding where a decodable JPEG or
 * PNG begins, then writing a JPEG of at most 600 pixels a side, named after the album id. The
 * pictures are generated in code, and the writer works in temporary folders that go away with each
 * test. The first file written for an album stays, so later and parallel writers get its path
 * back. Input that cannot be used gives std::nullopt.
 */
#include "sources/local/local_cover_image.h"
#include "sources/local/local_cover_writer.h"

#include "audio_fixtures.h"
#include "media/cover_test_images.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtConcurrent>

#include <gtest/gtest.h>

using namespace halvane;
using namespace halvane::test;

TEST(LocalCoverImage, RepairCutsAtTheFirstSignatureThatDecodes)
{
    const QByteArray jpeg = audio::jpegImage({10, 10});
    const QByteArray png = audio::pngImage({10, 10});
    // The length is given because the first byte is zero: built from the pointer alone, the array
    // would end there and be empty.
    const QByteArray junk("\x00\x01junk", 6);
    // Starts with the JPEG signature but does not decode, so a search that trusted the signature
    // alone would stop here and miss the PNG behind it.
    const QByteArray brokenJpeg = QByteArray::fromHex("FFD8FF") + "not a jpeg";

    EXPECT_EQ(LocalCoverImage::repairImageData(jpeg), jpeg);                       // unchanged
    EXPECT_EQ(LocalCoverImage::repairImageData(junk + jpeg), jpeg);                // header cut off
    EXPECT_EQ(LocalCoverImage::repairImageData(junk + png + "tail"), png + "tail"); // trailing bytes kept
    EXPECT_EQ(LocalCoverImage::repairImageData(junk + jpeg + png), jpeg + png);    // JPEG cut first
    EXPECT_EQ(LocalCoverImage::repairImageData(junk + brokenJpeg + png), png);     // PNG cut when JPEG fails
    EXPECT_EQ(LocalCoverImage::repairImageData(junk + brokenJpeg), std::nullopt);
    EXPECT_EQ(LocalCoverImage::repairImageData(QByteArray(100, 'x')), std::nullopt);
}

TEST(LocalCoverWriter, ScalesDownToSixHundredAndNeverUp)
{
    struct Row {
        QSize picture;
        QSize cover;
    };
    // The longer side sets the factor: 3000 becomes 600 at 0.2, so 1500 becomes 300. For 601x3 the
    // height works out at about 2.995 and rounds to 3; for 5000x1 it is 0.12 and is raised to 1.
    const Row rows[] = {
        {{3000, 1500}, {600, 300}},
        {{400, 400}, {400, 400}},
        {{1500, 3000}, {300, 600}},
        {{601, 3}, {600, 3}},
        {{5000, 1}, {600, 1}},    // never below one pixel
        {{1, 1}, {1, 1}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(LocalCoverWriter::coverSize(row.picture), row.cover)
            << row.picture.width() << "x" << row.picture.height();
}

TEST(LocalCoverWriter, WritesAScaledJpegOnceAndKeepsAnExistingFile)
{
    QTemporaryDir dir;
    const QString albumId = QStringLiteral("local-alb-0123456789abcdef");

    const QByteArray picture = audio::pngImage({3000, 1500}, Qt::green);
    const auto written = LocalCoverWriter::writeEmbeddedCover(picture, albumId, dir.path());
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, dir.path() + "/" + albumId + ".jpg");
    QImage cover(*written, "JPEG");
    ASSERT_FALSE(cover.isNull());
    EXPECT_EQ(cover.size(), QSize(600, 300));
    // The source is pure green, but JPEG is lossy, so the middle pixel is held to a lower bound
    // and not to 255.
    EXPECT_GT(qGreen(cover.pixel(300, 150)), 200);

    // A second picture of the same album finds the file and leaves it alone.
    QFile file(*written);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray firstBytes = file.readAll();
    file.close();
    // The second picture differs in size and colour, so overwriting the file would show in the
    // byte comparison below.
    EXPECT_EQ(LocalCoverWriter::writeEmbeddedCover(audio::jpegImage({50, 50}, Qt::red), albumId, dir.path()), written);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), firstBytes);
}

TEST(LocalCoverWriter, RefusesWhatCannotBecomeACoverInsideTheFolder)
{
    QTemporaryDir dir;
    const QString covers = dir.path() + "/covers";
    QDir().mkpath(covers);
    const QByteArray picture = audio::jpegImage({20, 20});

    EXPECT_EQ(LocalCoverWriter::writeEmbeddedCover(QByteArray("no picture"), "local-alb-1", covers), std::nullopt);
    // A picture cut short decodes, partly grey or noise, but is no cover;
    // nor is one of a format whose end cannot be told.
    const QByteArray bmp = test::bmpBytes(300, 300);
    const QByteArray gif = test::gifBytes(300, 300);
    const QByteArray jpeg = test::jpegBytes(300, 300);
    // Each half must still load as a QImage. Otherwise the refusal would only show that decoding
    // failed, not that the writer notices a missing end.
    for (const QByteArray& cut : {bmp.left(bmp.size() / 2), gif.left(gif.size() / 2), jpeg.left(jpeg.size() / 2)}) {
        ASSERT_FALSE(QImage::fromData(cut).isNull());
        EXPECT_EQ(LocalCoverWriter::writeEmbeddedCover(cut, "local-alb-1", covers), std::nullopt);
    }
    EXPECT_EQ(LocalCoverWriter::writeEmbeddedCover(test::ppmBytes(20, 20), "local-alb-1", covers), std::nullopt);
    // Joined to the covers folder, this id would lead to escaped.jpg one level up, which is the
    // path looked for below.
    EXPECT_EQ(LocalCoverWriter::writeEmbeddedCover(picture, "../escaped", covers), std::nullopt);
    EXPECT_EQ(LocalCoverWriter::writeEmbeddedCover(picture, "", covers), std::nullopt);
    EXPECT_EQ(LocalCoverWriter::writeEmbeddedCover(picture, "local-alb-1", dir.path() + "/missing"), std::nullopt);
    EXPECT_FALSE(QFile::exists(dir.path() + "/escaped.jpg"));
    EXPECT_TRUE(QDir(covers).isEmpty());
}

TEST(LocalCoverWriter, WholeBmpAndGifPicturesBecomeCovers)
{
    QTemporaryDir dir;
    for (const auto& [albumId, picture] : {std::pair{"local-alb-bmp", test::bmpBytes(300, 200)},
                                           std::pair{"local-alb-gif", test::gifBytes(300, 200)}}) {
        SCOPED_TRACE(albumId);
        const auto written = LocalCoverWriter::writeEmbeddedCover(picture, QString::fromLatin1(albumId), dir.path());
        ASSERT_TRUE(written);
        EXPECT_EQ(QImage(*written, "JPEG").size(), QSize(300, 200));
    }
}

TEST(LocalCoverWriter, ConcurrentWritersOfOneAlbumAllGetItsOneFile)
{
    QTemporaryDir dir;
    const QString albumId = QStringLiteral("local-alb-fedcba9876543210");
    QList<QByteArray> pictures;
    // The hues run from 0 to 300 in steps of 20, so the sixteen writers bring different pictures
    // for the same file.
    for (int i = 0; i < 16; ++i)
        pictures.append(audio::jpegImage({900, 900}, QColor::fromHsv(i * 20, 255, 255)));

    const auto write = [&](const QByteArray& picture) {
        return LocalCoverWriter::writeEmbeddedCover(picture, albumId, dir.path());
    };
    // Blocks until the last writer is done, so the references captured by the lambda stay valid
    // throughout.
    const QList<std::optional<QString>> results = QtConcurrent::blockingMapped(pictures, write);
    for (const auto& result : results)
        EXPECT_EQ(result, dir.path() + "/" + albumId + ".jpg");
    // Hidden entries are listed too, so a temporary file left behind under a dotted name would
    // fail the test.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{albumId + ".jpg"});
    EXPECT_EQ(QImage(dir.path() + "/" + albumId + ".jpg").size(), QSize(600, 600));
}
