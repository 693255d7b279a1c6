#pragma once

#include "model/library_backend.h"

namespace halvane {

struct OnboardingHost;
class OnboardingLibrary;

// What the buttons of the onboarding pages and the source guide do. GUI
// thread; each returns once its effects are requested.
//
// Every connect action goes through the store's switch, so the source
// being left is paused and its shelf state cleared, and causes exactly one
// sync: the switch's own when the new source's cache leaves the shelf
// empty, else the action's request, which refreshes the cached shelf.
namespace OnboardingActions {

inline constexpr const char* kConnectClickedSignal = "connectClicked";

// The preview's connect button: pauses the clip, sends "connectClicked"
// {"source": "demoBanner"} and moves to step 2.
void connectFromPreview(OnboardingHost& host);
void backToPreview(OnboardingHost& host);
// Previous / next album (arrows, transport buttons), with a flip sound.
void stepPreview(OnboardingHost& host, int delta);
// A tap on card `index`: the centre card toggles play, another is selected.
void selectPreviewAlbum(OnboardingHost& host, int index);
void previewSwipeEnded(OnboardingHost& host, double translationX);
void seekPreview(OnboardingHost& host, double x, double barWidth);

// Switch to `backend`, then a sync request.
void connectSource(OnboardingLibrary& library, LibraryBackend backend);
// Folder picker; a cancelled choice changes nothing.
void chooseLocalFolder(OnboardingLibrary& library);
// Connected: switch and sync; otherwise the connection sheet opens.
void connectSpotify(OnboardingHost& host);
// Installed: switch and sync; otherwise the labs page opens.
void connectNetEase(OnboardingHost& host);
// The source guide's NetEase button: the switch alone.
void switchToNetEase(OnboardingLibrary& library);

} // namespace OnboardingActions

} // namespace halvane
