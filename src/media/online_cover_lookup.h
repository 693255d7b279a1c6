#pragma once

#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <optional>

namespace halvane {

// Covers for local albums that come without artwork: an online lookup
// (Deezer search, then the iTunes cover search) and, when that finds
// nothing, a generated vinyl cover saved in the local covers folder. The
// local music provider exposes both as its own type-level operations.
class OnlineCoverLookup final {
public:
    static constexpr int kDeezerResultLimit = 5;
    static constexpr int kDeezerTimeoutMs = 5000;
    static constexpr const char* kUserAgent = "Halvane/1.0";
    static constexpr int kGeneratedJpegQuality = 86;
    // The local source's artist text for tracks without one.
    static constexpr const char16_t* kUnknownArtist = u"未知歌手";
    static constexpr const char16_t* kLocalCoversFolder = u"local_covers";
    static constexpr const char16_t* kGeneratedSuffix = u"_gen.jpg";

    // The address of an album cover for a track, or none. Call it on the GUI
    // thread and await it; it never blocks and never fails with an error.
    static QCoro::Task<std::optional<QUrl>> fetchOnlineCoverURL(QString title, QString artist);

    // The file URL of the generated cover for `key` in the local covers
    // folder: an existing file is reused as it is, else the cover is drawn
    // and written. None when it could not be drawn or written.
    static std::optional<QUrl> generatePlaceholderCover(const QString& key, const QString& title,
                                                        const QString& subtitle);

    // The Deezer search text: title and artist (the placeholder artist left
    // out), trimmed.
    static QString deezerSearchText(const QString& title, const QString& artist);

    // The cover of the candidate a Deezer reply offers for the track, or
    // none when the iTunes search should be asked instead.
    static std::optional<QUrl> pickDeezerCover(const QByteArray& body, const QString& title, const QString& artist);

    // Title and artist agree by containment; `lowerTitle` and `lowerArtist`
    // are already lower-cased.
    static bool deezerItemMatches(const QJsonObject& candidate, const QString& lowerTitle,
                                  const QString& lowerArtist);

    // The file name for a key: the key itself when it is a plain file name
    // (letters, digits, ".", "_", "-"), else a digest of it; then "_gen.jpg".
    static QString generatedFileName(const QString& key);
};

} // namespace halvane
