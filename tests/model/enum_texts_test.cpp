/*
 * Pins the raw texts of the enumerations, together with the order and number of cases for some of
 * them. rawValue() gives the text of a case and enumFromRaw() finds the case again, so a changed
 * text would no longer match one written down earlier.
 */
#include "model/browse_grouping_mode.h"
#include "model/demo_cover_design.h"
#include "model/genre_shelf.h"
#include "model/library_backend.h"
#include "model/music_source.h"
#include "model/playback_order_mode.h"
#include "model/widget_settings_enums.h"
#include "model/shop_theme.h"

#include <gtest/gtest.h>

using namespace halvane;

TEST(EnumTexts, GenreShelvesInOrderWithNamesAndAccents)
{
    const QList<GenreShelf> shelves = allCases<GenreShelf>();
    ASSERT_EQ(shelves.size(), 11);
    EXPECT_EQ(shelves.first(), GenreShelf::all);
    EXPECT_EQ(shelves.last(), GenreShelf::ambient);
    EXPECT_EQ(rawValue(GenreShelf::hiphopRnb), QString::fromUtf8("嘻哈 R&B"));
    EXPECT_EQ(rawValue(GenreShelf::jazzSoul), QString::fromUtf8("爵士灵魂 Jazz"));
    EXPECT_EQ(genreShortName(GenreShelf::cityPop), QString::fromUtf8("日系"));
    EXPECT_EQ(genreAccentHex(GenreShelf::ost), QStringLiteral("#8B5CF6"));
    // The way back must give the same shelf, which also fails if two shelves share a text.
    for (GenreShelf shelf : shelves)
        EXPECT_EQ(enumFromRaw<GenreShelf>(rawValue(shelf)), shelf);
    // Only a whole raw text is recognised, so a bare genre word finds no shelf in either language.
    EXPECT_FALSE(enumFromRaw<GenreShelf>(u"摇滚").has_value());
    EXPECT_FALSE(enumFromRaw<GenreShelf>(u"rock").has_value());
}

// Near texts of different enumerations stay distinct values.
TEST(EnumTexts, NearTextsStayApart)
{
    EXPECT_EQ(rawValue(MusicSource::netease), QString::fromUtf8("网易云音乐"));
    EXPECT_EQ(rawValue(LibraryBackend::netease), QString::fromUtf8("网易云音乐 (ncm-cli)"));
    // These two enumerations share the text on purpose, while MusicSource has a shorter one that
    // neither converts to nor from the backend's.
    EXPECT_EQ(rawValue(SourcePreference::netease), rawValue(LibraryBackend::netease));
    EXPECT_FALSE(enumFromRaw<MusicSource>(rawValue(LibraryBackend::netease)).has_value());
    EXPECT_FALSE(enumFromRaw<LibraryBackend>(rawValue(MusicSource::netease)).has_value());
    EXPECT_EQ(rawValue(MusicSource::qqMusic), QString::fromUtf8("QQ 音乐"));
    EXPECT_EQ(rawValue(SourcePreference::systemMedia), QString::fromUtf8("QQ音乐 / 系统媒体"));
    // A single space decides: MusicSource writes "QQ 音乐", so the form without it is unknown.
    EXPECT_FALSE(enumFromRaw<MusicSource>(u"QQ音乐").has_value());
}

TEST(EnumTexts, RawTextsOfEveryEnumeration)
{
    struct Row {
        QString actual;
        const char* expected;
    };
    // Most cases have a display text in Chinese; the cover design and the shop theme use the
    // enumerator's own name.
    const Row rows[] = {
        {rawValue(LibraryBackend::localFiles), "本地音乐"},
        {rawValue(BrowseGroupingMode::byTrack), "单曲平铺"},
        {rawValue(PlaybackOrderMode::repeatOne), "单曲循环"},
        {rawValue(SourcePreference::autoDetect), "自动检测（推荐）"},
        {rawValue(WidgetTheme::notch), "灵动岛"},
        {rawValue(EqualizerStyle::monochrome), "极简天蓝波形"},
        {rawValue(WindowLayerMode::desktop), "窗口置底"},
        {rawValue(ScreenAnchor::middleRight), "右中"},
        {rawValue(MusicSource::systemMedia), "系统媒体"},
        {rawValue(DemoCoverDesign::dreamShoegaze), "dreamShoegaze"},
        {rawValue(ShopTheme::cozyFireplace), "cozyFireplace"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.actual, QString::fromUtf8(row.expected));
    EXPECT_EQ(allCases<ScreenAnchor>().size(), 9);
    // Compares the whole list, so a new, missing or moved backend fails here.
    EXPECT_EQ(allCases<LibraryBackend>(),
              (QList<LibraryBackend>{LibraryBackend::appleMusic, LibraryBackend::localFiles, LibraryBackend::netease,
                                     LibraryBackend::spotify}));
    EXPECT_FALSE(enumFromRaw<ShopTheme>(u"winter").has_value());
}
