/*
 * Tests the placeholder cover at two levels: the painter alone, through its palette choice and a
 * few sampled pixels, and the lookup that turns a key and two texts into a JPEG file and returns
 * its address. The file tests share a fixture with a temporary home and work out the expected
 * folder from the application paths. They read, overwrite or block the file on disk to see when
 * the lookup draws and when it gives up.
 */
#include "media/generated_cover_painter.h"
#include "media/online_cover_lookup.h"

#include "media/cover_test_images.h"
#include "platform/app_paths.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace halvane;

namespace {

QByteArray readAll(const QString& path)
{
    // A file that can't be opened reads as empty, the same as an empty file, so callers check the
    // content as well.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool nearPixel(QRgb pixel, const QColor& expected, int tolerance)
{
    // The tolerance is inclusive and holds for each channel by itself; alpha is ignored.
    return std::abs(qRed(pixel) - expected.red()) <= tolerance && std::abs(qGreen(pixel) - expected.green()) <= tolerance
        && std::abs(qBlue(pixel) - expected.blue()) <= tolerance;
}

class GeneratedCoverTest : public ::testing::Test {
protected:
    static QString localCovers() { return AppPaths::cachesSubdir(QStringLiteral("local_covers")); }

    test::TempHome home;
};

} // namespace

TEST(GeneratedCoverPainter, PaletteIndexHashesCodePoints)
{
    const struct {
        const char* title;
        const char* subtitle;
        int index;
    } cases[] = {
        {"abc", "", 1},
        {"Album", "Artist", 5},   // the hash wraps below zero
        {"夜", "", 1},
        {"Song", "𝄞𝄞", 0},        // one step per character outside the BMP
        {"x", "𝄞", 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GeneratedCoverPainter::paletteIndex(QString::fromUtf8(c.title), QString::fromUtf8(c.subtitle)), c.index)
            << c.title << "|" << c.subtitle;
}

TEST(GeneratedCoverPainter, DrawsAVinylOnTheGradient)
{
    // "abc" / "" takes the blue pair: (0.22, 0.56, 0.88) to (0.10, 0.18, 0.38).
    const QImage cover = GeneratedCoverPainter::render(QStringLiteral("abc"), QString());
    ASSERT_EQ(cover.size(), QSize(600, 600));
    // The expected colours are the fractions times 255: 0.22, 0.56 and 0.88 give 56, 143 and 224.
    // The samples lie one pixel inside the corners, so the tolerance of 6 also covers the small
    // step along the gradient.
    EXPECT_TRUE(nearPixel(cover.pixel(1, 1), QColor(56, 143, 224), 6));
    EXPECT_TRUE(nearPixel(cover.pixel(598, 598), QColor(26, 46, 97), 6));
    // The spindle hole sits 24 pixels above the middle (y grows downwards here).
    EXPECT_GT(qGray(cover.pixel(300, 276)), 200);
    // Row 324 mirrors row 276 about the middle (300 + 24), so a picture drawn upside down would
    // fail here.
    EXPECT_LT(qGray(cover.pixel(300, 324)), qGray(cover.pixel(300, 276)) - 80);
}

TEST_F(GeneratedCoverTest, DrawsOncePerKeyIntoLocalCovers)
{
    const std::optional<QUrl> first = OnlineCoverLookup::generatePlaceholderCover(u"album-01"_qs, u"Blue"_qs, u"Band"_qs);
    ASSERT_TRUE(first);
    const QString path = first->toLocalFile();
    EXPECT_EQ(path, localCovers() + QStringLiteral("/album-01_gen.jpg"));
    const QByteArray drawn = readAll(path);
    EXPECT_TRUE(test::isJpeg(drawn));
    EXPECT_EQ(QImage::fromData(drawn).size(), QSize(600, 600));

    // Another key with the same texts gets the same picture in its own file.
    const std::optional<QUrl> other = OnlineCoverLookup::generatePlaceholderCover(u"album-02"_qs, u"Blue"_qs, u"Band"_qs);
    ASSERT_TRUE(other);
    EXPECT_NE(*other, *first);
    // Equal bytes need both the drawing and the JPEG encoding to be repeatable.
    EXPECT_EQ(readAll(other->toLocalFile()), drawn);

    // An existing file stands for its key from then on, whatever the texts.
    QFile file(path);
    // Opening for writing truncates the picture, leaving just four bytes that are no image: the
    // file's existence counts, not its content.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("kept");
    file.close();
    EXPECT_EQ(OnlineCoverLookup::generatePlaceholderCover(u"album-01"_qs, u"Red"_qs, u"Other"_qs), first);
    EXPECT_EQ(readAll(path), QByteArray("kept"));
}

TEST_F(GeneratedCoverTest, EveryKeyStaysInsideLocalCovers)
{
    const QString keys[] = {u"../../evil"_qs, u"a/b"_qs, u"."_qs, u".."_qs, u"专辑|歌手"_qs, QString(), u"/etc/passwd"_qs};
    QSet<QString> names;
    for (const QString& key : keys) {
        const std::optional<QUrl> url = OnlineCoverLookup::generatePlaceholderCover(key, u"Title"_qs, u"Artist"_qs);
        ASSERT_TRUE(url) << key.toStdString();
        const QFileInfo info(url->toLocalFile());
        EXPECT_EQ(info.absolutePath(), localCovers()) << key.toStdString();
        EXPECT_TRUE(info.fileName().endsWith(u"_gen.jpg"_qs));
        EXPECT_TRUE(info.isFile());
        names.insert(info.fileName());
    }
    EXPECT_EQ(names.size(), std::size(keys));
    // The listing leaves out hidden files, so a name starting with a dot, as the keys "." and ".."
    // could give, would make the count fall short of seven.
    EXPECT_EQ(QDir(localCovers()).entryList(QDir::Files).size(), qsizetype(std::size(keys)));
}

TEST_F(GeneratedCoverTest, FailedWriteGivesNoAddress)
{
    // The caches folder lies under a plain file, so nothing can be created there.
    const QString blocker = home.path() + QStringLiteral("/blocker");
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // No folder can be made beneath a plain file, whatever rights the user running the test has.
    home.setEnv("XDG_CACHE_HOME", (blocker + QStringLiteral("/cache")).toUtf8());
    EXPECT_EQ(OnlineCoverLookup::generatePlaceholderCover(u"album"_qs, u"Title"_qs, u"Artist"_qs), std::nullopt);
}
