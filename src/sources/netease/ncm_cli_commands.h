#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace halvane {

// Every command line the application sends to `ncm-cli`, one element per
// argument. A command that would carry an id or keyword starting with "-"
// (which the tool could read as an option) is not built: nothing comes back.
class NcmCliCommands final {
public:
    static QStringList playlistCreated();
    static std::optional<QStringList> playlistTracks(const QString& playlistId, int limit, int offset);

    // A shelf track: its encrypted id and the decimal id number, also when 0.
    static std::optional<QStringList> playLibraryTrack(const QString& encryptedId, qint64 originalId);
    // A now-playing record: the original id is added only when known (and
    // left out when it could be read as an option).
    static std::optional<QStringList> playSong(const QString& encryptedId, const std::optional<QString>& originalId);

    static QStringList queue();
    static QStringList recommendDaily(int limit);
    static std::optional<QStringList> searchSong(const QString& keyword, int limit);
    static QStringList resume();
    static QStringList pause();
    static QStringList previous();
    static QStringList next();
};

} // namespace halvane
