#pragma once

#include "model/library_backend.h"

#include <QString>

#include <functional>
#include <optional>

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
// Asks for access to the Apple Music library; `done` runs on the GUI thread
// with nothing once access is granted, else with the text that says why
// not.
using AppleMusicAccessRequest =
    std::function<void(std::function<void(const std::optional<QString>& denial)> done)>;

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
// Apple Music's connect buttons: access is asked for first. Granted: as
// connectSource(); denied: `onDenied` gets the reason and the current
// source and its shelf stay as they are. No request: connects at once.
void connectAppleMusic(OnboardingLibrary& library, const AppleMusicAccessRequest& request,
                       std::function<void(const QString& denial)> onDenied);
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
