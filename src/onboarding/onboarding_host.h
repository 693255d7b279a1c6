#pragma once

#include "onboarding/onboarding_actions.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace halvane {

class DemoPreviewPlayer;
class OnboardingLibrary;
class Telemetry;
class WidgetSettings;

// Everything the onboarding pages read and act on, none owned: the store,
// the demo player, the settings, the usage signals, and the shop view's
// state and services as closures. An empty closure does nothing (reads
// give false, nothing, step 1).
struct OnboardingHost {
    OnboardingLibrary& library;
    DemoPreviewPlayer& demo;
    WidgetSettings& settings;
    Telemetry& telemetry;

    std::function<int()> onboardingStep;
    std::function<void(int step)> setOnboardingStep;
    std::function<bool()> isWindowHovered;
    std::function<bool()> spotifyConnected;
    // Asks the shop to present the Spotify connection sheet.
    std::function<void()> showSpotifySheet;
    // The `ncm-cli` executable, nothing when it is not installed.
    std::function<std::optional<QString>()> locateNcmCli;
    // The maker's labs page in the browser (no anchor).
    std::function<void()> openLabsPage;
    std::function<void(const QUrl& url)> openUrl;
    // One page-turn sound; the caller has checked the setting.
    std::function<void(bool rapid, float volume)> playFlip;
    // Whether this system has an Apple Music library at all (on Linux it
    // never has: the guide then leads to a local folder instead).
    std::function<bool()> appleMusicAvailable;
    // Asks for Apple Music library access before a connect.
    AppleMusicAccessRequest requestAppleMusicAccess;
};

} // namespace halvane
