#include "app/app_artwork.h"
#include "app/encoded_icon.h"
#include "support/mapped_files.h"

#include <QPixmap>

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdlib>

namespace halvane {
namespace {

size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

int largestChannelDifference(const QImage& a, const QImage& b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            for (const int shift : {0, 8, 16, 24})
                largest = std::max(largest, std::abs(int((p >> shift) & 0xff) - int((q >> shift) & 0xff)));
        }
    return largest;
}

// The window icon stays set for the whole run: what it keeps between the
// window system's reads of it is its encoded picture, not 1 MB of pixels,
// and every read gives the picture back whole.
TEST(EncodedIcon, KeepsTheLargeIconEncodedAndGivesItBackWhole)
{
    EncodedIcon::fromImage(AppArtwork::appIconImage(AppArtwork::kDockIconSide));   // whatever loads once
    const size_t before = heapInUse();
    QIcon icon;
    {
        const QImage drawn = AppArtwork::appIconImage(AppArtwork::kDockIconSide);
        icon = EncodedIcon::fromImage(drawn);
    }
    const size_t kept = heapInUse() - before;
    const QImage drawn = AppArtwork::appIconImage(AppArtwork::kDockIconSide);
    EXPECT_LT(kept, drawn.sizeInBytes() / 8);

    ASSERT_EQ(icon.availableSizes(), QList<QSize>{drawn.size()});
    const QImage back = icon.pixmap(drawn.size()).toImage();
    ASSERT_EQ(back.size(), drawn.size());
    EXPECT_LE(largestChannelDifference(back.convertToFormat(QImage::Format_ARGB32),
                                       drawn.convertToFormat(QImage::Format_ARGB32)),
              1);
    EXPECT_EQ(icon.pixmap(QSize(64, 64)).size(), QSize(64, 64));
    EXPECT_TRUE(EncodedIcon::fromImage(QImage()).isNull());
}

bool anImageFormatPluginIsLoaded()
{
    return test::MappedFiles::anyPathContains("/imageformats/");
}

// Packing and unpacking the icon loads no image format plugin (an image
// writer loads them all, to ask each whether it would write the picture,
// and they stay mapped for the whole run). Checked in a fresh process of
// this program, where no other test has loaded them.
TEST(EncodedIcon, PacksAndUnpacksWithoutLoadingImageFormatPlugins)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const bool loadedBefore = anImageFormatPluginIsLoaded();
            const QIcon icon = EncodedIcon::fromImage(AppArtwork::appIconImage(AppArtwork::kDockIconSide));
            const bool drawn = !icon.pixmap(QSize(64, 64)).isNull();
            std::exit(!loadedBefore && drawn && !anImageFormatPluginIsLoaded() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace halvane
