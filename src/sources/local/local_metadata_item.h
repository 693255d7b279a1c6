#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace halvane {

// One metadata entry of an audio file, in the shape the tag passes match on.
//
// `identifier` names the tag format and the entry within it: "id3/TIT2",
// "id3v1/title", "itsk/%A9nam" (MP4 atom, bytes above 0x7F percent-encoded),
// "itlk/<name>" (MP4 free-form atom), "xiph/TITLE", "flac/picture",
// "ape/Title", "riff/INAM". `key` is the entry's own name in its format
// ("TIT2", "©nam", "TITLE"). `commonKey` is set on the entries that give the
// format-independent view of title, artist, album, genre and artwork.
struct LocalMetadataItem {
    QString identifier;
    QString key;
    QString commonKey;
    std::optional<QString> stringValue;
    std::optional<QByteArray> dataValue;
};

// The common keys.
namespace LocalCommonKey {
inline const QString title = QStringLiteral("title");
inline const QString artist = QStringLiteral("artist");
inline const QString albumName = QStringLiteral("albumName");
inline const QString type = QStringLiteral("type");
inline const QString artwork = QStringLiteral("artwork");
} // namespace LocalCommonKey

} // namespace halvane
