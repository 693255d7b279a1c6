#pragma once

namespace halvane {

// What the shop's stage shows while the filtered shelf is empty.
enum class EmptyStagePage {
    loading,          // the library is still being read at start-up: the bare stage
    syncing,          // a sync runs: spinner and the sync's progress text
    noMatch,          // the library has tracks, the filters match none
    preview,          // onboarding step 1: the demo records
    appleMusicGuide,  // step 2 with the labs option off
    platformChooser,  // step 2 with the labs option on
};

// First match wins: the start-up read, a running sync, then tracks present,
// then the onboarding step (1: preview; any other value: the second step).
constexpr EmptyStagePage chooseEmptyStagePage(bool isLoading, bool isSyncing, bool hasTracks, int onboardingStep,
                                              bool labsEnabled)
{
    if (isLoading)
        return EmptyStagePage::loading;
    if (isSyncing)
        return EmptyStagePage::syncing;
    if (hasTracks)
        return EmptyStagePage::noMatch;
    if (onboardingStep == 1)
        return EmptyStagePage::preview;
    return labsEnabled ? EmptyStagePage::platformChooser : EmptyStagePage::appleMusicGuide;
}

} // namespace halvane
