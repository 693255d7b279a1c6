#pragma once

#include "model/library_backend.h"

#include <QString>

#include <optional>

namespace halvane {

// The shop's end-of-track rule: when the track the shop dispatched has
// played to its end, the next record by the playback order is started.
// Pure: the caller reads the values, applies the new peak and advances.
struct EndOfTrackInput {
    LibraryBackend backend = LibraryBackend::appleMusic;
    bool playing = false;             // the now-playing controller's flag
    QString title;                    // the active source's reported title
    double time = 0;                  // the active source's position
    double duration = 0;
    bool stopped = false;             // the player reports the stopped state
    bool hasPlayingTrack = false;     // a shelf track has been dispatched
    bool hasItems = false;            // the stage holds records
    QString lastDispatchedTitle;
    double peak = 0;                  // highest position seen of the dispatched track
    // Seconds since the last dispatch on a monotonic clock (a wall-clock
    // jump must neither fire nor block the rule); none before any dispatch.
    std::optional<double> secondsSinceDispatch;
};

struct EndOfTrackDecision {
    std::optional<double> newPeak;    // store this peak when set
    bool advance = false;             // start the next record

    bool operator==(const EndOfTrackDecision&) const = default;
};

class EndOfTrackRule final {
public:
    // No advance within this many seconds of a dispatch.
    static constexpr double kDispatchGuardSeconds = 4.5;
    // Tracks of this length or shorter never advance.
    static constexpr double kMinimumDurationSeconds = 15;
    // A playing source advances this close to the end.
    static constexpr double kPlayingEndMarginSeconds = 1.8;
    // A stopped source advances when its peak came this close.
    static constexpr double kStoppedEndMarginSeconds = 6;
    // A source that moved on by itself advances when the peak came this close.
    static constexpr double kMovedOnEndMarginSeconds = 10;

    static EndOfTrackDecision evaluate(const EndOfTrackInput& input);
};

} // namespace halvane
