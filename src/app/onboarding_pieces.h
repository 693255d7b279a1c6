#pragma once

#include "onboarding/onboarding_actions.h"

#include <QImage>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QDialog;
class QWidget;

namespace halvane {

class AppleMusicLibraryProvider;
class AppleMusicSource;
class DemoPreviewPlayer;
class RecordLibraryStore;
class RecordShopView;
class Scheduler;
class SpotifyLibraryProvider;
class Telemetry;
class WidgetSettings;

// Puts the empty stage (sync spinner, no-match notice, preview and the
// connection guides) into the shop view's stage slot, over the view's
// state, and presents the Spotify connection sheet while the view asks for
// it. Also makes the two sheets for the settings window.
namespace OnboardingPieces {

struct Services {
    RecordLibraryStore& store;
    DemoPreviewPlayer& demo;
    WidgetSettings& settings;
    Telemetry& telemetry;
    SpotifyLibraryProvider& spotify;
    Scheduler& scheduler;
    std::function<std::optional<QString>()> locateNcmCli;
    std::function<void()> openLabsPage;
    std::function<void(const QUrl&)> openUrl;
    std::function<void(bool rapid, float volume)> playFlip;
    QImage appIcon;
    // Apple Music's access is asked through it before a connect.
    AppleMusicLibraryProvider& appleMusic;
    // Whether this system has an Apple Music library at all.
    bool appleMusicAvailable = false;
};

void install(RecordShopView& view, const Services& services);

// The Spotify connection sheet over the provider; `onConnected` runs after
// a successful login (also when the sheet was closed meanwhile).
QDialog* makeSpotifySheet(SpotifyLibraryProvider& spotify, Scheduler& scheduler, QWidget* parent,
                          std::function<void()> onConnected);

struct SourceGuideServices {
    RecordLibraryStore& store;
    AppleMusicLibraryProvider& appleMusic;
    std::function<std::optional<QString>()> locateNcmCli;
    std::function<void(const QUrl&)> openUrl;
    bool appleMusicAvailable = false;
};
// Asks the provider for library access; a denial comes back with the
// provider's hint. Every place that connects Apple Music asks through it.
AppleMusicAccessRequest accessRequest(AppleMusicLibraryProvider& provider);

// The music source guide sheet, with the migration services' addresses.
QDialog* makeSourceGuideSheet(const SourceGuideServices& services, QWidget* parent);

// The migration services' pages.
inline constexpr const char* kSoundiizUrl = "https://soundiiz.com/";
inline constexpr const char* kTuneMyMusicUrl = "https://www.tunemymusic.com/zh-CN/transfer";

} // namespace OnboardingPieces

} // namespace halvane
