/*
 * Judges from one reading of the player whether the next record is due and whether a higher peak
 * should be stored. The peak is settled first, then the guards on dispatch age and duration, then
 * three end tests: playing, stopped, and a source that went on to another title.
 */
#include "shop/end_of_track_rule.h"

#include "model/genre_classifier.h"
#include "model/library_backend_traits.h"

#include <cmath>

namespace halvane {

EndOfTrackDecision EndOfTrackRule::evaluate(const EndOfTrackInput& in)
{
    EndOfTrackDecision decision;
    if (traitsOf(in.backend).playerAdvancesItself || !in.hasPlayingTrack || !in.hasItems)
        return decision;

    double peak = in.peak;
    // An empty title counts as the same track; under a different title, the position must not
    // raise the old track's peak.
    const bool sameTrack = in.title.isEmpty() || in.lastDispatchedTitle.isEmpty()
        || fuzzyTitleMatch(in.title, in.lastDispatchedTitle);
    if (std::isfinite(in.time) && sameTrack) {
        if (peak < in.time) {
            peak = in.time;
            decision.newPeak = peak;
        }
    }

    const bool guardPassed = !in.secondsSinceDispatch || *in.secondsSinceDispatch > kDispatchGuardSeconds;
    if (!guardPassed || !std::isfinite(in.duration) || !(in.duration > kMinimumDurationSeconds))
        return decision;

    const bool peakFinite = std::isfinite(peak);
    if (in.playing) {
        if (std::isfinite(in.time) && in.time >= in.duration - kPlayingEndMarginSeconds) {
            decision.advance = true;
            return decision;
        }
    } else if (in.stopped && peakFinite && peak >= in.duration - kStoppedEndMarginSeconds) {
        decision.advance = true;
        return decision;
    }

    const bool movedOn = !in.title.isEmpty() && !in.lastDispatchedTitle.isEmpty()
        && !fuzzyTitleMatch(in.title, in.lastDispatchedTitle);
    // For a duration of 200, a peak of 190 is enough here, while a stopped source needs 194.
    decision.advance = movedOn && peakFinite && peak >= in.duration - kMovedOnEndMarginSeconds;
    return decision;
}

} // namespace halvane
