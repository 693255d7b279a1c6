/*
 * Fills the tag fields of one audio file by walking lists of metadata entries, first by their
 * common keys and then by format-specific names. The fields object is the only state the passes
 * share: an empty string or an unset artwork means "still open", and each rule tests that before
 * it writes. The format pass therefore adds to what the common pass found and does not replace it.
 */
#include "sources/local/local_metadata_passes.h"

#include "sources/local/local_cover_image.h"

namespace halvane {

namespace {

// Stores a trimmed text; a blank one leaves the field open.
void fillText(QString& field, const std::optional<QString>& value)
{
    if (value)
        field = value->trimmed();
}

// Artwork is open while the optional is unset, so an empty byte array must not be stored: it would
// close the field without a picture.
void fillArtwork(std::optional<QByteArray>& field, const std::optional<QByteArray>& value)
{
    if (value && !value->isEmpty())
        field = LocalCoverImage::repairImageData(*value);
}

// The field a format entry feeds, by the first matching rule whose field is
// still open; `none` when no rule decides.
enum class FormatField { none, title, artist, album, genre, artwork };

FormatField formatFieldFor(const LocalMetadataItem& item, const LocalTagFields& fields)
{
    // Both names are compared in lower case, so "ape/Title" meets the "/title" rule. An ID3 entry
    // such as "id3/TIT2" has the key "TIT2", which no key rule knows, and is found by its full
    // identifier instead.
    const QString identifier = item.identifier.toLower();
    const QString key = item.key.isEmpty() ? identifier : item.key.toLower();
    // The open test is part of each rule: once the title is filled, a second title entry skips
    // this rule, goes through the later ones and normally ends at `none`.
    if (fields.title.isEmpty()
        && (key == u"title" || identifier.endsWith(u"/title") || identifier == u"id3/tit2"))
        return FormatField::title;
    if (fields.artist.isEmpty()
        && (key == u"artist" || key == u"albumartist" || identifier.endsWith(u"/artist") || identifier == u"id3/tpe1"))
        return FormatField::artist;
    if (fields.album.isEmpty()
        && (key == u"album" || identifier.endsWith(u"/album") || identifier == u"id3/talb"))
        return FormatField::album;
    if (fields.genre.isEmpty()
        && (key == u"genre" || identifier.endsWith(u"/genre") || identifier == u"id3/tcon"))
        return FormatField::genre;
    if (!fields.artworkData
        && (key == u"metadata_block_picture" || identifier.contains(u"picture") || identifier == u"id3/apic"
            || key == u"covr"))
        return FormatField::artwork;
    return FormatField::none;
}

} // namespace

void LocalMetadataPasses::readCommonMetadata(const QList<LocalMetadataItem>& commonItems, LocalTagFields& fields)
{
    for (const auto& item : commonItems) {
        const QString& key = item.commonKey;
        if (key == LocalCommonKey::title && fields.title.isEmpty())
            fillText(fields.title, item.stringValue);
        else if (key == LocalCommonKey::artist && fields.artist.isEmpty())
            fillText(fields.artist, item.stringValue);
        else if (key == LocalCommonKey::albumName && fields.album.isEmpty())
            fillText(fields.album, item.stringValue);
        else if (key == LocalCommonKey::type && fields.genre.isEmpty())
            fillText(fields.genre, item.stringValue);
        else if (key == LocalCommonKey::artwork && !fields.artworkData)
            fillArtwork(fields.artworkData, item.dataValue);
    }
}

bool LocalMetadataPasses::needsFormatPass(const LocalTagFields& fields)
{
    // A missing genre alone does not ask for the pass, yet the pass fills an open genre whenever
    // it runs for another field.
    return fields.title.isEmpty() || fields.artist.isEmpty() || fields.album.isEmpty() || !fields.artworkData;
}

void LocalMetadataPasses::readFormatMetadata(const QList<LocalMetadataItem>& items, LocalTagFields& fields)
{
    for (const auto& item : items) {
        // The rule is chosen anew for each entry because it depends on the fields filled so far; a
        // blank title leaves the title open, and the next title entry is matched again.
        switch (formatFieldFor(item, fields)) {
        case FormatField::title: fillText(fields.title, item.stringValue); break;
        case FormatField::artist: fillText(fields.artist, item.stringValue); break;
        case FormatField::album: fillText(fields.album, item.stringValue); break;
        case FormatField::genre: fillText(fields.genre, item.stringValue); break;
        case FormatField::artwork: fillArtwork(fields.artworkData, item.dataValue); break;
        case FormatField::none: break;
        }
    }
}

} // namespace halvane
