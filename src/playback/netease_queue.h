#pragma once

#include "model/track_info.h"

#include <QList>

namespace halvane {

class MusicController;

// The NetEase list of the now-playing controller: loads the user's NetEase
// queue (else the daily recommendations) off the GUI thread and puts it on
// the controller as its records, with the HUD texts of each outcome. One
// load at a time; the controller publishes whether one runs. Lives as long
// as its controller, on the GUI thread.
class NetEaseQueue final {
public:
    explicit NetEaseQueue(MusicController& controller);
    NetEaseQueue(const NetEaseQueue&) = delete;
    NetEaseQueue& operator=(const NetEaseQueue&) = delete;

    // Starts a load unless one runs; without the tool only says so.
    void sync();
    // The queue, else the daily recommendations; blocking (a worker's job).
    static QList<TrackInfo> loadTracks();
    // Shows a loaded list (an empty one leaves the records and says so).
    void apply(const QList<TrackInfo>& tracks);

    // The last list shown.
    const QList<TrackInfo>& tracks() const { return m_tracks; }

private:
    MusicController& m_controller;
    QList<TrackInfo> m_tracks;
};

} // namespace halvane
