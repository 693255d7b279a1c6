/*
 * Opens an audio file with TagLib and flattens its tags into one list of plain entries. The class
 * of the opened file decides which tags are read, and each tag format has its own function that
 * appends to the same list, so the order of those calls is the order of precedence. A small table
 * per format maps its native names to common keys, and the filtered view later picks the entries
 * that got one. Texts and pictures are copied out because the TagLib objects end with the call
 * that opened the file.
 */
#include "sources/local/local_audio_asset.h"

#include "platform/native_path.h"

#include <QFile>
#include <QHash>

#include <array>
#include <tuple>

#include <taglib/aifffile.h>
#include <taglib/apetag.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/commentsframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v1genres.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/unsynchronizedlyricsframe.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

namespace halvane {

namespace {

using Items = QList<LocalMetadataItem>;

// Several values of one entry (ID3v2.4 lists, MP4 string lists) are shown as one text.
const QString kValueSeparator = QStringLiteral(" / ");

QString text(const TagLib::String& value)
{
    return QString::fromStdWString(value.toWString());
}

// One value stays as it is, two become "A / B", and an empty list gives an empty text.
QString joined(const TagLib::StringList& values)
{
    QStringList parts;
    for (const auto& value : values)
        parts.append(text(value));
    return parts.join(kValueSeparator);
}

// Makes a deep copy that outlives the TagLib object. The size is passed along, so zero bytes
// inside a picture do not cut it short.
QByteArray bytes(const TagLib::ByteVector& value)
{
    return QByteArray(value.data(), static_cast<qsizetype>(value.size()));
}

// An unknown name gives an empty key, which commonMetadata() reads as "no common key". The match
// is case-sensitive, so formats with case-insensitive names pass theirs in upper case.
QString commonKeyFor(const QHash<QString, QString>& table, const QString& key)
{
    return table.value(key);
}

// A format's names for the common title, artist, album, genre and artwork
// (an empty name: the format has none), as a table from name to common key.
QHash<QString, QString> commonKeyTable(const std::array<QStringView, 5>& names)
{
    // Pairs with the names by position, so each format must list its names in exactly this order.
    const std::array<QString, 5> common{LocalCommonKey::title, LocalCommonKey::artist, LocalCommonKey::albumName,
                                        LocalCommonKey::type, LocalCommonKey::artwork};
    QHash<QString, QString> table;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Without this test an empty name would become a table key and match an entry whose own
        // name is empty.
        if (!names[i].isEmpty())
            table.insert(names[i].toString(), common[i]);
    }
    return table;
}

// The four texts every TagLib tag has (ID3v1 and unknown containers), as
// "<prefix>/title" entries keyed "title", "artist", "album", "genre".
void addBasicTag(TagLib::Tag* tag, const QString& prefix, Items& items)
{
    const std::tuple<QString, QString, TagLib::String> fields[] = {
        {QStringLiteral("title"), LocalCommonKey::title, tag->title()},
        {QStringLiteral("artist"), LocalCommonKey::artist, tag->artist()},
        {QStringLiteral("album"), LocalCommonKey::albumName, tag->album()},
        {QStringLiteral("genre"), LocalCommonKey::type, tag->genre()},
    };
    // A blank field makes no entry here, unlike an ID3v2 frame, which is listed even when its text
    // is empty.
    for (const auto& [key, common, value] : fields) {
        if (!value.isEmpty())
            items.append({prefix + u'/' + key, key, common, text(value), {}});
    }
}

// ID3v2 -----------------------------------------------------------------

const QHash<QString, QString>& id3v2CommonKeys()
{
    // Initialized once even when several threads open assets together, and only read afterwards.
    // The tables of the other formats work the same way.
    static const auto table = commonKeyTable({u"TIT2", u"TPE1", u"TALB", u"TCON", u"APIC"});
    return table;
}

// TCON holds genre names or ID3v1 genre numbers; numbers become names.
QString genreText(const TagLib::StringList& fields)
{
    QStringList parts;
    for (const auto& field : fields) {
        bool isNumber = false;
        // "17" becomes "Rock". A number outside the ID3v1 list yields an empty name, and the
        // original text is then kept, as is any text that is not a number.
        const int number = text(field).toInt(&isNumber);
        const TagLib::String name = isNumber ? TagLib::ID3v1::genre(number) : TagLib::String();
        parts.append(name.isEmpty() ? text(field) : text(name));
    }
    return parts.join(kValueSeparator);
}

// Makes one entry per frame, so two pictures give two entries. The frame's class, not its id,
// decides where the value goes. The user text test must stay before the general text test: its
// class derives from the other, which would otherwise catch it and show the description as a
// value.
void addId3v2(TagLib::ID3v2::Tag* tag, Items& items)
{
    using namespace TagLib::ID3v2;
    for (Frame* frame : tag->frameList()) {
        const QString id = QString::fromLatin1(bytes(frame->frameID()));
        LocalMetadataItem item{QStringLiteral("id3/") + id, id, commonKeyFor(id3v2CommonKeys(), id), {}, {}};
        if (auto* picture = dynamic_cast<AttachedPictureFrame*>(frame)) {
            // Only the image bytes are kept, not the picture's type, so a back cover gets the
            // artwork key just like a front cover.
            item.dataValue = bytes(picture->picture());
        } else if (auto* lyrics = dynamic_cast<UnsynchronizedLyricsFrame*>(frame)) {
            item.stringValue = text(lyrics->text());
        } else if (auto* comment = dynamic_cast<CommentsFrame*>(frame)) {
            item.stringValue = text(comment->text());
        } else if (auto* userText = dynamic_cast<UserTextIdentificationFrame*>(frame)) {
            // Works on a copy, leaving the frame unchanged. The fields "MOOD", "Calm", "Slow" give
            // "Calm / Slow"; the emptiness test is needed because erasing from an empty list is
            // undefined.
            TagLib::StringList fields = userText->fieldList();
            if (!fields.isEmpty())
                fields.erase(fields.begin());    // the description
            item.stringValue = joined(fields);
        } else if (auto* textFrame = dynamic_cast<TextIdentificationFrame*>(frame)) {
            item.stringValue = id == QLatin1String("TCON") ? genreText(textFrame->fieldList())
                                                           : joined(textFrame->fieldList());
        } else {
            item.stringValue = text(frame->toString());
        }
        items.append(std::move(item));
    }
}

// APE -------------------------------------------------------------------

const QHash<QString, QString>& apeCommonKeys()
{
    static const auto table = commonKeyTable({u"TITLE", u"ARTIST", u"ALBUM", u"GENRE", u"COVER ART (FRONT)"});
    return table;
}

void addApe(TagLib::APE::Tag* tag, Items& items)
{
    for (const auto& [mapKey, ape] : tag->itemListMap()) {
        const QString key = text(ape.key());
        // The entry keeps the file's own spelling, and only the lookup uses upper case: "Cover Art
        // (Front)" is found as "COVER ART (FRONT)".
        LocalMetadataItem item{QStringLiteral("ape/") + key, key, commonKeyFor(apeCommonKeys(), key.toUpper()), {}, {}};
        // The binary value is passed on whole, so a reader of this format's artwork must step over
        // the name and the zero byte, which other formats' pictures do not have.
        if (ape.type() == TagLib::APE::Item::Binary)
            item.dataValue = bytes(ape.binaryData());    // a file name, a zero byte, then the picture
        else
            item.stringValue = joined(ape.values());
        items.append(std::move(item));
    }
}

// MP4 -------------------------------------------------------------------

const QHash<QString, QString>& mp4CommonKeys()
{
    static const auto table = commonKeyTable({u"\u00A9nam", u"\u00A9ART", u"\u00A9alb", u"\u00A9gen", u"covr"});
    return table;
}

// "itsk/" and the atom name with bytes outside printable ASCII as %XX;
// free-form atoms ("----:mean:name") become "itlk/" and their name.
std::pair<QString, QString> mp4IdentifierAndKey(const TagLib::String& atomName)
{
    const QString name = text(atomName);
    if (name.startsWith(QLatin1String("----:"))) {
        // Takes what follows the last colon: "----:mean:MOOD" gives "itlk/MOOD" and the key
        // "MOOD".
        const QString freeForm = name.section(u':', -1);
        return {QStringLiteral("itlk/") + freeForm, freeForm};
    }
    QString identifier = QStringLiteral("itsk/");
    for (const QChar ch : name) {
        if (ch.unicode() > 0x20 && ch.unicode() < 0x7F && ch != u'%')
            identifier.append(ch);
        else
            identifier.append(u'%' + QString::number(ch.unicode() & 0xFF, 16).toUpper().rightJustified(2, u'0'));
    }
    // The key stays unescaped, because the common key table holds the raw atom names.
    return {identifier, name};
}

void addMp4(TagLib::MP4::Tag* tag, Items& items)
{
    for (const auto& [atomName, atom] : tag->itemMap()) {
        const auto [identifier, key] = mp4IdentifierAndKey(atomName);
        const QString common = commonKeyFor(mp4CommonKeys(), key);
        const TagLib::MP4::CoverArtList covers = atom.toCoverArtList();
        // An atom can hold several covers, and each becomes an entry of its own under the same
        // key.
        if (!covers.isEmpty()) {
            for (const auto& cover : covers)
                items.append({identifier, key, common, {}, bytes(cover.data())});
            continue;
        }
        LocalMetadataItem item{identifier, key, common, {}, {}};
        // Atoms holding numbers or flags have no string list; they are still listed, with both
        // values empty.
        if (!atom.toStringList().isEmpty())
            item.stringValue = joined(atom.toStringList());
        items.append(std::move(item));
    }
}

// Xiph comments and FLAC pictures ----------------------------------------

const QHash<QString, QString>& xiphCommonKeys()
{
    static const auto table = commonKeyTable({u"TITLE", u"ARTIST", u"ALBUM", u"GENRE", u""});
    return table;
}

// Each value gets its own entry instead of being joined, so two ARTIST comments give two entries.
// Field names are case-insensitive, hence the upper case for the lookup.
void addXiph(TagLib::Ogg::XiphComment* comment, Items& items)
{
    for (const auto& [field, values] : comment->fieldListMap()) {
        const QString key = text(field);
        const QString common = commonKeyFor(xiphCommonKeys(), key.toUpper());
        for (const auto& value : values)
            items.append({QStringLiteral("xiph/") + key, key, common, text(value), {}});
    }
    // TagLib hands embedded pictures over already decoded and apart from the text fields, so they
    // are added here under the field name they are stored by.
    const QString pictureKey = QStringLiteral("METADATA_BLOCK_PICTURE");
    for (const TagLib::FLAC::Picture* picture : comment->pictureList())
        items.append({QStringLiteral("xiph/") + pictureKey, pictureKey, LocalCommonKey::artwork, {},
                      bytes(picture->data())});
}

void addFlacPictures(TagLib::FLAC::File* file, Items& items)
{
    for (const TagLib::FLAC::Picture* picture : file->pictureList())
        items.append({QStringLiteral("flac/picture"), QStringLiteral("PICTURE"), LocalCommonKey::artwork, {},
                      bytes(picture->data())});
}

// RIFF INFO -------------------------------------------------------------

const QHash<QString, QString>& riffCommonKeys()
{
    static const auto table = commonKeyTable({u"INAM", u"IART", u"IPRD", u"IGNR", u""});
    return table;
}

void addRiffInfo(TagLib::RIFF::Info::Tag* tag, Items& items)
{
    for (const auto& [chunk, value] : tag->fieldListMap()) {
        // Chunk names are matched exactly as stored, with no change of case.
        const QString key = QString::fromLatin1(bytes(chunk));
        items.append({QStringLiteral("riff/") + key, key, commonKeyFor(riffCommonKeys(), key), text(value), {}});
    }
}

// Needs a non-null file, which open() ensures. The "has" tests ask whether the file really holds a
// tag; the accessors alone may return an empty tag or null. Reordering the calls within a branch
// changes which tag's entries come first.
Items collectItems(TagLib::File* file)
{
    Items items;
    if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(file)) {
        if (mpeg->hasID3v2Tag())
            addId3v2(mpeg->ID3v2Tag(), items);
        if (mpeg->hasAPETag())
            addApe(mpeg->APETag(), items);
        if (mpeg->hasID3v1Tag())
            addBasicTag(mpeg->ID3v1Tag(), QStringLiteral("id3v1"), items);
    } else if (auto* flac = dynamic_cast<TagLib::FLAC::File*>(file)) {
        if (flac->hasXiphComment())
            addXiph(flac->xiphComment(), items);
        // FLAC picture blocks lie outside the Xiph comment, so they are read even when there is
        // none.
        addFlacPictures(flac, items);
        if (flac->hasID3v2Tag())
            addId3v2(flac->ID3v2Tag(), items);
        if (flac->hasID3v1Tag())
            addBasicTag(flac->ID3v1Tag(), QStringLiteral("id3v1"), items);
    } else if (auto* mp4 = dynamic_cast<TagLib::MP4::File*>(file)) {
        if (mp4->hasMP4Tag())
            addMp4(mp4->tag(), items);
    } else if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(file)) {
        if (wav->hasID3v2Tag())
            addId3v2(wav->ID3v2Tag(), items);
        if (wav->hasInfoTag())
            addRiffInfo(wav->InfoTag(), items);
    } else if (auto* aiff = dynamic_cast<TagLib::RIFF::AIFF::File*>(file)) {
        if (aiff->hasID3v2Tag())
            addId3v2(aiff->tag(), items);
    } else if (file->tag()) {
        addBasicTag(file->tag(), QStringLiteral("tag"), items);    // any other container TagLib opens
    }
    return items;
}

} // namespace

LocalAudioAsset LocalAudioAsset::open(const QString& filePath)
{
    LocalAudioAsset asset;
    // Kept in a named variable so that the bytes behind constData() stay valid while TagLib opens
    // the file.
    const QByteArray encodedPath = NativePath::encode(filePath);
    TagLib::FileRef ref(encodedPath.constData(), true, TagLib::AudioProperties::Average);
    // Returning the untouched asset is the failure result: unreadable, duration 0, no entries.
    if (ref.isNull())
        return asset;
    asset.m_readable = true;
    // Dividing by 1000.0 keeps the fraction: 215480 ms become 215.48 s. Without audio properties
    // the asset is still readable, with a duration of 0.
    if (const TagLib::AudioProperties* properties = ref.audioProperties())
        asset.m_duration = properties->lengthInMilliseconds() / 1000.0;
    asset.m_items = collectItems(ref.file());
    return asset;
}

// Several entries may share a common key; the first one comes from the tag read first.
QList<LocalMetadataItem> LocalAudioAsset::commonMetadata() const
{
    QList<LocalMetadataItem> common;
    for (const auto& item : m_items) {
        if (!item.commonKey.isEmpty())
            common.append(item);
    }
    return common;
}

} // namespace halvane
