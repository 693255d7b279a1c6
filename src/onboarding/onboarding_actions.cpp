/*
 * Turns clicks, taps and swipes on the onboarding pages into calls on the demo player, the library
 * and the host's closures. It keeps no state: each call reads what it needs from its arguments.
 * The preview functions drive the demo player, while the Apple Music, Spotify and NetEase connects
 * meet in connectSource() once their own condition holds. If it does not hold, the user gets a
 * reason, a sheet or a page, and the active source is left alone.
 */
#include "onboarding/onboarding_actions.h"

#include "platform/telemetry.h"
#include "library/widget_settings.h"
#include "onboarding/onboarding_host.h"
#include "onboarding/onboarding_library.h"
#include "onboarding/preview_carousel.h"
#include "playback/demo_preview_player.h"

#include <QPointer>

namespace halvane::OnboardingActions {

namespace {

void setStep(OnboardingHost& host, int step)
{
    if (host.setOnboardingStep)
        host.setOnboardingStep(step);
}

void flipSound(OnboardingHost& host)
{
    // playFlip does not look at the setting itself, so it has to be checked here.
    if (host.settings.enableFlipSound() && host.playFlip)
        host.playFlip(false, float(host.settings.flipSoundVolume()));
}

} // namespace

void connectFromPreview(OnboardingHost& host)
{
    if (host.demo.isPlaying())
        host.demo.togglePlayback();
    host.demo.setPlaying(false);
    host.telemetry.send(QString::fromLatin1(kConnectClickedSignal),
                        {{QStringLiteral("source"), QStringLiteral("demoBanner")}});
    setStep(host, 2);
}

void backToPreview(OnboardingHost& host) { setStep(host, 1); }

void stepPreview(OnboardingHost& host, int delta)
{
    flipSound(host);
    host.demo.step(delta);
}

void selectPreviewAlbum(OnboardingHost& host, int index)
{
    if (index == host.demo.selectedIndex()) {
        host.demo.togglePlayback();
        return;
    }
    flipSound(host);
    host.demo.setSelectedIndex(index);
    // A new album starts only if the preview was still playing; a paused preview moves to the card
    // and stays silent.
    if (host.demo.isPlaying())
        host.demo.play(index);
}

void previewSwipeEnded(OnboardingHost& host, double translationX)
{
    const int step = PreviewCarousel::swipeStep(translationX);
    // No step means no page turn, so the sound is skipped too.
    if (step == 0)
        return;
    flipSound(host);
    host.demo.step(step);
}

void seekPreview(OnboardingHost& host, double x, double barWidth)
{
    host.demo.seek(PreviewCarousel::seekSeconds(x, barWidth, host.demo.duration()));
}

void connectSource(OnboardingLibrary& library, LibraryBackend backend)
{
    // The switch syncs an empty shelf itself; that sync may already have
    // ended when a source answers at once, so a second request would run a
    // second sync. Only a shelf the switch did not sync is synced here.
    const quint64 before = library.syncsStarted();
    library.switchBackend(backend);
    // If the count was 3 and the switch started a sync, it is now 4 and nothing more is requested.
    // If cached tracks filled the shelf it is still 3, and this call refreshes them.
    if (library.syncsStarted() == before)
        library.syncLibrary(std::nullopt);
}

void connectAppleMusic(OnboardingLibrary& library, const AppleMusicAccessRequest& request,
                       std::function<void(const QString& denial)> onDenied)
{
    if (!request) {
        connectSource(library, LibraryBackend::appleMusic);
        return;
    }
    // The answer may come after the library is destroyed; then neither the switch nor onDenied
    // runs.
    QPointer<OnboardingLibrary> guarded(&library);
    request([guarded, onDenied = std::move(onDenied)](const std::optional<QString>& denial) {
        if (!guarded)
            return;
        // Any text counts as a denial, even an empty one; only nullopt grants access.
        if (denial) {
            if (onDenied)
                onDenied(*denial);
            return;
        }
        connectSource(*guarded, LibraryBackend::appleMusic);
    });
}

void chooseLocalFolder(OnboardingLibrary& library) { library.chooseLocalFolderAndSync(); }

void connectSpotify(OnboardingHost& host)
{
    if (host.spotifyConnected && host.spotifyConnected()) {
        connectSource(host.library, LibraryBackend::spotify);
        return;
    }
    if (host.showSpotifySheet)
        host.showSpotifySheet();
}

void connectNetEase(OnboardingHost& host)
{
    // A missing closure counts as not installed and leads to the labs page.
    const bool installed = host.locateNcmCli && host.locateNcmCli().has_value();
    if (installed) {
        connectSource(host.library, LibraryBackend::netease);
        return;
    }
    if (host.openLabsPage)
        host.openLabsPage();
}

void switchToNetEase(OnboardingLibrary& library) { library.switchBackend(LibraryBackend::netease); }

} // namespace halvane::OnboardingActions
