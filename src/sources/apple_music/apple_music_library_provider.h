#pragma once

#include "platform/music_library_framework.h"
#include "sources/apple_music/apple_music_source.h"

namespace halvane {

// The Apple Music provider as far as this platform allows: it asks the
// music library framework for access and, without it, lists nothing and
// leaves the permission hint in `lastError`. Playback commands find no song
// and change nothing.
class AppleMusicLibraryProvider final : public AppleMusicSource {
    Q_OBJECT
public:
    static inline const QString kPermissionHint =
        QStringLiteral("请在系统弹窗或「系统设置 → 隐私与安全性 → 媒体与 Apple Music」中允许 Halvane 访问。");
    static inline const QString kSongNotFound = QStringLiteral("未找到对应曲目，请点右上角刷新唱片。");

    explicit AppleMusicLibraryProvider(MusicLibraryFramework& framework, QObject* parent = nullptr);

    QCoro::Task<QList<NetEasePlaylistSummary>> fetchPlaylists() override;
    QCoro::Task<QList<LibraryTrack>> fetchTracks(std::optional<QString> playlistId) override;
    QCoro::Task<> playTrack(QString trackId) override;
    void pause() override;
    QCoro::Task<> togglePlayPause() override;
    void seek(double seconds) override;

    bool isPlaying() const override { return m_isPlaying; }
    bool isAuthorized() const override { return m_isAuthorized; }
    std::optional<QString> lastError() const override { return m_lastError; }
    QString currentSongTitle() const override { return {}; }
    QString currentArtistName() const override { return {}; }
    QString currentAlbumTitle() const override { return {}; }
    std::optional<QString> currentArtworkURL() const override { return std::nullopt; }
    double currentDuration() const override { return 0; }
    double currentTime() const override { return m_currentTime; }

private:
    // Asks for access when needed; true when granted.
    QCoro::Task<bool> ensureAuthorized();
    void setAuthorized(bool authorized);
    void setLastError(const std::optional<QString>& error);
    void setPlaying(bool playing);

    MusicLibraryFramework& m_framework;
    bool m_isPlaying = false;
    bool m_isAuthorized = false;
    std::optional<QString> m_lastError;
    double m_currentTime = 0;
};

} // namespace halvane
