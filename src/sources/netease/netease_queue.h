#pragma once

#include "model/track_info.h"

#include <QList>
#include <QObject>
#include <QString>

namespace halvane {

class Executor;

// What the NetEase queue needs of the now-playing state it fills.
class NetEaseQueueHost {
public:
    virtual ~NetEaseQueueHost() = default;

    virtual void showHUD(const QString& message) = 0;
    // Whether a load runs, published while it does.
    virtual void setSyncingNetEase(bool syncing) = 0;
    // Makes a loaded (non-empty) list the records, its first one current.
    virtual void showNetEaseTracks(const QList<TrackInfo>& tracks) = 0;
};

// The NetEase list of the now-playing state: loads the user's NetEase queue
// (else the daily recommendations) off the GUI thread and hands it to its
// host as the records, with the HUD texts of each outcome. One load at a
// time. Lives on the GUI thread; a load that ends after it is gone is dropped.
class NetEaseQueue final : public QObject {
public:
    static constexpr int kDailyRecommendationLimit = 20;

    NetEaseQueue(NetEaseQueueHost& host, Executor& background);

    // Starts a load unless one runs; without the tool only says so.
    void sync();
    // The queue, else the daily recommendations; blocking (a worker's job).
    static QList<TrackInfo> loadTracks();
    // Shows a loaded list (an empty one leaves the records and says so).
    void apply(const QList<TrackInfo>& tracks);

    bool isLoading() const { return m_isLoading; }
    // The last list shown.
    const QList<TrackInfo>& tracks() const { return m_tracks; }

private:
    NetEaseQueueHost& m_host;
    Executor& m_background;
    QList<TrackInfo> m_tracks;
    bool m_isLoading = false;
};

} // namespace halvane
