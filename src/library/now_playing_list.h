#pragma once

#include "model/track_info.h"

#include <QList>
#include <QString>

namespace halvane {

// What a source's now-playing list needs of the now-playing state it fills.
class NowPlayingListHost {
public:
    virtual ~NowPlayingListHost() = default;

    virtual void showHUD(const QString& message) = 0;
    // Whether a load runs, published while it does.
    virtual void setSyncingNetEase(bool syncing) = 0;
    // Makes a loaded (non-empty) list the records, its first one current.
    virtual void showNetEaseTracks(const QList<TrackInfo>& tracks) = 0;
};

// Records a source loads by itself for the now-playing state, apart from its
// shelf (NetEase: the user's queue, else the daily picks). The source owns
// it; the now-playing controller hands itself in as the host while it lives.
class NowPlayingList {
public:
    virtual ~NowPlayingList() = default;

    // Fills `host` (not owned; may be null: loads then show nothing) from now on.
    virtual void setHost(NowPlayingListHost* host) = 0;
    // Starts a load unless one runs.
    virtual void sync() = 0;
    // Shows a loaded list (an empty one leaves the records and says so).
    virtual void apply(const QList<TrackInfo>& tracks) = 0;
    // The last list shown.
    virtual const QList<TrackInfo>& tracks() const = 0;
};

} // namespace halvane
