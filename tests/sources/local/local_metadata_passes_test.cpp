/*
 * Checks the two passes that turn a list of metadata items into title, artist, album, genre and
 * artwork. The common pass matches items by their common key, needsFormatPass then tells whether
 * anything it cares about is still open, and the format pass matches by the format's own key or
 * identifier. Both write into the same LocalTagFields, so what the first pass filled must survive
 * the second. The items are built by hand, and no audio file is read.
 */
#include "sources/local/local_metadata_passes.h"

#include "audio_fixtures.h"

#include <gtest/gtest.h>

using namespace halvane;
using namespace halvane::test;

namespace {

// Sets the text value and leaves the data value empty; the helper below does the reverse. A
// nullopt argument gives an item with neither.
LocalMetadataItem text(const QString& identifier, const QString& key, const QString& common,
                       std::optional<QString> value)
{
    return {identifier, key, common, std::move(value), std::nullopt};
}

LocalMetadataItem data(const QString& identifier, const QString& key, const QString& common,
                       std::optional<QByteArray> value)
{
    return {identifier, key, common, std::nullopt, std::move(value)};
}

} // namespace

// List order decides among usable values, and values are trimmed: "  First \n" becomes "First" and
// "Second" is ignored. For artwork, the empty bytes and the bytes that are no image are passed
// over, then the JPEG wins over the later PNG.
TEST(LocalCommonPass, FirstUsableValueWinsAndBlanksStayOpen)
{
    const QByteArray good = audio::jpegImage({8, 8});
    const QList<LocalMetadataItem> items{
        text("id3/TIT2", "TIT2", LocalCommonKey::title, "  First \n"),
        text("id3/TIT2", "TIT2", LocalCommonKey::title, "Second"),
        text("id3/TPE1", "TPE1", LocalCommonKey::artist, "   "),          // blank: a later one may fill it
        text("id3/TPE1", "TPE1", LocalCommonKey::artist, std::nullopt),  // no value
        text("id3/TPE1", "TPE1", LocalCommonKey::artist, "Band"),
        text("id3/TALB", "TALB", QStringLiteral("description"), "Not a common field"),
        text("id3/TALB", "TALB", LocalCommonKey::albumName, "Album"),
        data("id3/APIC", "APIC", LocalCommonKey::artwork, QByteArray()),  // zero bytes: ignored
        data("id3/APIC", "APIC", LocalCommonKey::artwork, QByteArray("never an image")),
        data("id3/APIC", "APIC", LocalCommonKey::artwork, good),
        data("id3/APIC", "APIC", LocalCommonKey::artwork, audio::pngImage({4, 4})),
    };
    LocalTagFields fields;
    LocalMetadataPasses::readCommonMetadata(items, fields);
    EXPECT_EQ(fields.title, "First");
    EXPECT_EQ(fields.artist, "Band");
    EXPECT_EQ(fields.album, "Album");
    EXPECT_EQ(fields.genre, "");
    EXPECT_EQ(fields.artworkData, good);
    // Genre takes no part in the test for the second pass.
    EXPECT_FALSE(LocalMetadataPasses::needsFormatPass(fields));
    // Clearing the artwork alone is enough to ask for the second pass, although title, artist and
    // album are still filled.
    fields.artworkData.reset();
    EXPECT_TRUE(LocalMetadataPasses::needsFormatPass(fields));
}

// Position in the list decides, not a ranking of keys: ALBUMARTIST beats ARTIST here because it
// stands earlier. The common key is left empty throughout, so matches can come only from the key
// or, where that is empty too, the identifier. Neither Rock nor Jazz replaces the genre set
// beforehand.
TEST(LocalFormatPass, RowsMatchByKeyOrIdentifierAndOnlyOpenFieldsAreFilled)
{
    const QByteArray cover = audio::jpegImage({8, 8});
    const QList<LocalMetadataItem> items{
        text("id3/TIT2", "TIT2", {}, " "),                    // blank: the next title item is used
        text("id3/TIT2", "TIT2", {}, "Title"),
        text("xiph/TITLE", "TITLE", {}, "Later title"),
        text("xiph/ALBUMARTIST", "ALBUMARTIST", {}, "Album Artist"),   // comes first, so it wins
        text("xiph/ARTIST", "ARTIST", {}, "Artist"),
        text("some/album", {}, {}, "Album"),                  // no key: the identifier is the key
        text("id3/TCON", "TCON", {}, "Rock"),
        text("ape/Genre", "Genre", {}, "Jazz"),
        data("itsk/covr", "covr", {}, QByteArray()),          // empty: passed over
        data("flac/picture", "PICTURE", {}, cover),
    };
    LocalTagFields fields;
    fields.genre = QStringLiteral("Folk");    // already filled by the common pass
    LocalMetadataPasses::readFormatMetadata(items, fields);
    EXPECT_EQ(fields.title, "Title");
    EXPECT_EQ(fields.artist, "Album Artist");
    EXPECT_EQ(fields.album, "Album");
    EXPECT_EQ(fields.genre, "Folk");
    EXPECT_EQ(fields.artworkData, cover);
}

TEST(LocalFormatPass, EachPictureRuleFindsTheCover)
{
    const QByteArray cover = audio::pngImage({4, 4});
    const LocalMetadataItem rows[] = {
        data("xiph/METADATA_BLOCK_PICTURE", "METADATA_BLOCK_PICTURE", {}, cover),
        data("flac/picture", "PICTURE", {}, cover),
        data("id3/APIC", "APIC", {}, cover),
        data("itsk/covr", "covr", {}, cover),
    };
    // Every item is read alone into new fields, so a picture rule that fails cannot be hidden by
    // another that matches.
    for (const auto& item : rows) {
        LocalTagFields fields;
        LocalMetadataPasses::readFormatMetadata({item}, fields);
        EXPECT_EQ(fields.artworkData, cover) << item.identifier.toStdString();
    }
}
