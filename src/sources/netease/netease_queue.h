#pragma once

#include "library/now_playing_list.h"
#include "model/track_info.h"

#include <QList>
#include <QObject>
#include <QString>

namespace halvane {

class Executor;

// What the NetEase queue needs of the now-playing state it fills.
using NetEaseQueueHost = NowPlayingListHost;

// The NetEase list of the now-playing state: loads the user's NetEase queue
// (else the daily recommendations) off the GUI thread and hands it to its
// host as the records, with the HUD texts of each outcome. One load at a
// time. Lives on the GUI thread; a load that ends after it is gone is dropped.
// The NetEase source owns it; the now-playing controller is its host.
class NetEaseQueue final : public QObject, public NowPlayingList {
public:
    static constexpr int kDailyRecommendationLimit = 20;

    // A queue with no host until one is handed in.
    explicit NetEaseQueue(Executor& background);
    NetEaseQueue(NetEaseQueueHost& host, Executor& background);

    void setHost(NowPlayingListHost* host) override { m_host = host; }
    // Starts a load unless one runs; without the tool only says so.
    void sync() override;
    // The queue, else the daily recommendations; blocking (a worker's job).
    static QList<TrackInfo> loadTracks();
    void apply(const QList<TrackInfo>& tracks) override;

    bool isLoading() const { return m_isLoading; }
    const QList<TrackInfo>& tracks() const override { return m_tracks; }

private:
    void showHUD(const QString& message);
    void setSyncing(bool syncing);

    NetEaseQueueHost* m_host = nullptr;
    Executor& m_background;
    QList<TrackInfo> m_tracks;
    bool m_isLoading = false;
};

} // namespace halvane
