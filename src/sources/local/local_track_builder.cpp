/*
 * Builds a shelf track from tag fields in a fixed order: title, artist and album are filled first,
 * because the album id, the cover file and the genre shelf all derive from them. The track id
 * comes from the unaltered path instead, so changed tags leave it as it was.
 */
#include "sources/local/local_track_builder.h"

#include "model/genre_classifier.h"
#include "sources/local/local_audio_extensions.h"
#include "sources/local/local_cover_writer.h"
#include "sources/local/local_file_name_parser.h"
#include "platform/native_path.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>

#include <sys/stat.h>

namespace halvane {

namespace {

constexpr int kShortHashBytes = 8;

} // namespace

QString LocalTrackBuilder::trackId(const QString& filePath)
{
    return kTrackIdPrefix + filePath;
}

QString LocalTrackBuilder::shortHash(const QString& text)
{
    const QByteArray digest = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.left(kShortHashBytes).toHex());
}

QString LocalTrackBuilder::albumId(const QString& album, const QString& artist)
{
    // Case does not split an album: "Blue" by "Ann" and "BLUE" by "ann" both hash "blue::ann".
    return kAlbumIdPrefix + shortHash(album.toLower() + QStringLiteral("::") + artist.toLower());
}

GenreShelf LocalTrackBuilder::genreShelfForTrack(const QString& genre, const QString& artist, const QString& album,
                                                 const QString& title)
{
    if (!genre.isEmpty()) {
        const GenreShelf shelf = classifyGenre(genre, artist, album);
        // Pop counts as undecided here, so the guess below runs again with the title in the
        // genre's place.
        if (shelf != GenreShelf::pop)
            return shelf;
    }
    return classifyGenre(title, artist, album);
}

// Read with stat(2): QFileInfo's local-time QDateTime costs three times as
// much, and the scan asks this for every file.
std::optional<qint64> LocalTrackBuilder::modificationTimeMs(const QString& filePath)
{
    struct stat status {};
    if (::stat(NativePath::encode(filePath).constData(), &status) != 0)
        return std::nullopt;
    return modificationTimeMs(status.st_mtim);
}

qint64 LocalTrackBuilder::modificationTimeMs(const timespec& modified)
{
    // Drops the part below a millisecond: 12 s and 345,678,901 ns give 12,345.
    return qint64(modified.tv_sec) * 1000 + modified.tv_nsec / 1'000'000;
}

QString LocalTrackBuilder::fileUrlText(const QString& path)
{
    // A text with the address prefix must skip QFileInfo, which would take it for a relative name
    // and put the working directory in front.
    const bool absolute = path.startsWith(u'/') || path.startsWith(NativePath::kAddressPrefix);
    return NativePath::fileUrl(absolute ? path : QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded);
}

LibraryTrack LocalTrackBuilder::buildLocalTrack(LocalTagFields fields, const QString& filePath,
                                                const std::optional<QString>& folderCoverPath,
                                                const QString& coversDir)
{
    // The names as shown: a name that is not UTF-8 gives a readable title.
    const QFileInfo file(NativePath::displayText(filePath));
    // The file name is parsed only when the title tag is empty, and its artist never replaces a
    // tagged one.
    if (fields.title.isEmpty()) {
        const ParsedFileName parsed = LocalFileNameParser::parseFileName(file.completeBaseName());
        fields.title = parsed.title;
        if (fields.artist.isEmpty())
            fields.artist = parsed.artist;
    }
    if (fields.artist.isEmpty())
        fields.artist = kUnknownArtist;
    // Runs after the title is settled, so a file without an album tag gets an album named after
    // its title.
    if (fields.album.isEmpty())
        fields.album = fields.title;

    LibraryTrack track;
    track.id = trackId(filePath);
    track.originalId = 0;
    track.title = fields.title;
    track.artist = fields.artist;
    track.albumId = albumId(fields.album, fields.artist);
    track.albumName = fields.album;
    track.duration = std::max(kMinimumDuration, fields.duration);

    std::optional<QString> coverPath;
    if (fields.artworkData)
        coverPath = LocalCoverWriter::writeEmbeddedCover(*fields.artworkData, track.albumId, coversDir);
    // Also reached when an embedded cover was found but the writer returned no path.
    if (!coverPath)
        coverPath = folderCoverPath;
    if (coverPath)
        track.coverURL = fileUrlText(*coverPath);

    if (LocalAudioExtensions::lossless().contains(file.suffix().toLower()))
        track.qualityTag = kLosslessTag;
    // When the file's time cannot be read, the current time stands in.
    track.addTime = modificationTimeMs(filePath).value_or(QDateTime::currentMSecsSinceEpoch());
    track.genre = genreShelfForTrack(fields.genre, fields.artist, fields.album, fields.title);
    return track;
}

} // namespace halvane
