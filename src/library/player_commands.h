#pragma once

#include "model/track_info.h"

namespace halvane {

// The commands the now-playing controller sends to the player of the record
// it shows, one implementation per place a record plays (MusicSource). Each
// command is fire-and-forget. GUI thread only.
class PlayerCommands {
public:
    virtual ~PlayerCommands() = default;

    // One track on (delta > 0) or back, in the player's own list.
    virtual void step(int delta) = 0;
    // The user toggled play/pause: `play` is the state wanted now, `shown`
    // the record the controller shows.
    virtual void toggle(bool play, const TrackInfo& shown) = 0;

    // Whether the player is handed each record the controller flips to
    // (its list is the controller's); false: start and noteStarted do nothing.
    virtual bool startsShownTracks() const { return false; }
    // Starts `track` on the player.
    virtual void start(const TrackInfo& track) { (void)track; }
    // `track` was started elsewhere (the shelf's dispatch): a later toggle
    // does not start it again.
    virtual void noteStarted(const TrackInfo& track) { (void)track; }
    // The shown records were replaced: none of them counts as started.
    virtual void forgetStarted() {}
};

} // namespace halvane
