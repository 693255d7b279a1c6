#pragma once

#include "sources/spotify/spotify_source.h"

class QSettings;

namespace halvane {

// The Spotify provider without a login: the account connection is not
// available in this build, so every library read is empty with the
// expired-login text, playback commands do nothing, and disconnecting
// clears the playback state and the stored session details.
class SpotifyLibraryProvider final : public SpotifySource {
    Q_OBJECT
public:
    static inline const QString kLoginExpired = QStringLiteral("Spotify 登录已过期，请重新授权");
    static constexpr const char* kExpiresAtKey = "hv_spotify_expires_at";
    static constexpr const char* kDisplayNameKey = "hv_spotify_display_name";

    // Keeps its session details in `preferences` (not owned).
    explicit SpotifyLibraryProvider(QSettings& preferences, QObject* parent = nullptr);

    QCoro::Task<QList<NetEasePlaylistSummary>> fetchPlaylists() override;
    QCoro::Task<QList<LibraryTrack>> fetchTracks(std::optional<QString> playlistId,
                                                 std::function<void(QString)> progress) override;
    QCoro::Task<> playTrack(QString trackId) override;
    QCoro::Task<> togglePlayPause() override;
    void seek(double seconds) override;
    void disconnect() override;

    bool isPlaying() const override { return m_isPlaying; }
    void setIsPlaying(bool playing) override;
    std::optional<QString> lastError() const override { return m_lastError; }
    double currentTime() const { return m_currentTime; }

private:
    void setLastError(const std::optional<QString>& error);

    QSettings& m_preferences;
    bool m_isPlaying = false;
    double m_currentTime = 0;
    std::optional<QString> m_lastError;
};

} // namespace halvane
