#pragma once

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace halvane {

// Finds a large cover for a song through the iTunes Search API: asks for five
// songs and takes the artwork of the first whose title, album or artist agree
// with the song's. Stateless; network and reply failures end in no address.
// Requests go through the GUI thread's network manager, so call it there
// (nothing blocks: the answer arrives later).
class ITunesSearch final {
public:
    using Completion = std::function<void(const std::optional<QUrl>&)>;

    static constexpr int kResultLimit = 5;
    static constexpr int kRequestTimeoutMs = 4500;
    static constexpr const char* kUserAgent = "Halvane/1.0";
    // The album NetEase gives songs that have none.
    static constexpr const char16_t* kNetEasePlaceholderAlbum = u"网易云音乐";

    // The cover address for a song, or none.
    static QCoro::Task<std::optional<QUrl>> coverURL(QString title, QString artist, QString album);

    // The same, handed to `completion` exactly once while `context` lives:
    // later on the GUI thread, or at once when the request cannot be formed.
    static void coverURL(const QString& title, const QString& artist, const QString& album, QObject* context,
                         Completion completion);

    // For one live track of the now-playing controller: the result goes to
    // `controller->deliverITunesCover(url, trackId)` unless the controller is
    // gone by then.
    template <typename Controller>
    static void coverForLiveTrack(const QString& title, const QString& artist, const QString& album,
                                  Controller* controller, const QString& trackId)
    {
        QPointer<Controller> weak(controller);
        coverURL(title, artist, album, controller, [weak, trackId](const std::optional<QUrl>& url) {
            if (weak)
                weak->deliverITunesCover(url, trackId);
        });
    }

    // The search term: title and artist, or title and album when there is no
    // artist and the album is a real one.
    static QString searchTerm(const QString& title, const QString& artist, const QString& album);

    // The "/search" address for a term, or none when it cannot be formed.
    static std::optional<QUrl> requestURL(const QString& term);

    // The cover of the first agreeing result of a reply, or none.
    static std::optional<QUrl> pickArtworkURL(const QByteArray& body, const QString& title, const QString& album,
                                              const QString& artist);

    static bool resultMatches(const QJsonObject& result, const QString& title, const QString& album,
                              const QString& artist);

    // Both texts non-empty after normalising, and equal or one inside the other.
    static bool fuzzyMatch(const QString& a, const QString& b);

    // Lower-cased, without white space, brackets, hyphens, dots and quotes.
    static QString normalize(const QString& text);
};

} // namespace halvane
