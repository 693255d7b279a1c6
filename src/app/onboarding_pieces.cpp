/*
 * Puts the empty stage into a shop view and makes the sheets that help a user connect a music
 * source. A StageHost adapts the store, the Spotify account and the view's state to what the stage
 * asks for; a change of that state refreshes the stage and opens or closes the Spotify sheet. The
 * sheets made for other callers own their adapters and come back without being shown. Login and
 * permission answers arrive later, so their callbacks check that the receivers still exist.
 */
#include "app/onboarding_pieces.h"

#include "onboarding/empty_stage_view.h"
#include "onboarding/music_source_guide_sheet.h"
#include "onboarding/onboarding_host.h"
#include "onboarding/provider_spotify_account.h"
#include "onboarding/spotify_connect_sheet.h"
#include "onboarding/store_onboarding_library.h"
#include "shop/record_shop_view.h"
#include "shop/shop_view_state.h"
#include "sources/apple_music/apple_music_library_provider.h"
#include "sources/spotify/spotify_library_provider.h"

#include <QPointer>

namespace halvane::OnboardingPieces {

// The returned function reports through `done`: no value when access was granted, otherwise a text
// to show, which is the provider's last error or, without one, its permission hint. If the
// provider is gone, `done` is not called at all.
AppleMusicAccessRequest accessRequest(AppleMusicLibraryProvider& provider)
{
    QPointer<AppleMusicLibraryProvider> guarded(&provider);
    return [guarded](std::function<void(const std::optional<QString>&)> done) {
        if (!guarded)
            return;
        // The provider is also the context of the continuation, so an answer that comes after its
        // destruction is dropped and `guarded` can be used inside without another check.
        QCoro::connect(guarded->requestAuthorization(), guarded.data(), [guarded, done = std::move(done)](bool granted) {
            if (!done)
                return;
            if (granted)
                done(std::nullopt);
            else
                done(guarded->lastError().value_or(guarded->permissionHint()));
        });
    };
}

namespace {

// What the empty stage works on; lives as long as the shop view.
class StageHost final : public QObject {
public:
    StageHost(RecordShopView& view, const Services& services)
        : QObject(&view)
        , library(services.store)
        , account(services.spotify)
        , host{library,
               services.demo,
               services.settings,
               services.telemetry,
               [&view] { return view.state().onboardingStep(); },
               [&view](int step) { view.state().setOnboardingStep(step); },
               [&view] { return view.state().isWindowHovered(); },
               [&spotify = services.spotify] { return spotify.isConnected(); },
               [&view] { view.state().setShowSpotifySheet(true); },
               services.locateNcmCli,
               services.openLabsPage,
               services.openUrl,
               services.playFlip,
               [available = services.appleMusicAvailable] { return available; },
               accessRequest(services.appleMusic)}
        , m_view(view)
        , m_scheduler(services.scheduler)
    {
    }

    // Presents the Spotify sheet while the view asks for it; closing it
    // clears the request, a login switches the shelf to Spotify.
    void followSpotifySheet()
    {
        // Called on state changes of any kind, so it compares the wish with what is there: wanted
        // without a sheet opens one, unwanted with a sheet closes it, and the other two
        // combinations do nothing.
        const bool wanted = m_view.state().showSpotifySheet();
        if (wanted && !m_sheet) {
            QPointer<RecordShopView> view(&m_view);
            QPointer<StageHost> self(this);
            auto* sheet = new SpotifyConnectSheet(account, m_scheduler, [view, self] {
                if (!view || !self)
                    return;
                view->state().setShowSpotifySheet(false);
                self->library.switchBackend(LibraryBackend::spotify);
            }, m_view.window());
            // Closing deletes the sheet, which turns m_sheet null, so a later request makes a new
            // one.
            sheet->setAttribute(Qt::WA_DeleteOnClose);
            sheet->setWindowModality(Qt::WindowModal);
            // Covers the user dismissing the sheet. Without it the request would stay set, and the
            // next state change after the sheet's deletion would open it again.
            QObject::connect(sheet, &QDialog::finished, &m_view, [view] {
                if (view)
                    view->state().setShowSpotifySheet(false);
            });
            // Stored before show(), so a state change that arrives while the sheet comes up does
            // not open a second one.
            m_sheet = sheet;
            sheet->show();
        } else if (!wanted && m_sheet) {
            m_sheet->close();
        }
    }

    // `library` and `account` must stay declared before `host`, which is initialised from them.
    StoreOnboardingLibrary library;
    ProviderSpotifyAccount account;
    OnboardingHost host;

private:
    RecordShopView& m_view;
    Scheduler& m_scheduler;
    QPointer<QDialog> m_sheet;
};

} // namespace

void install(RecordShopView& view, const Services& services)
{
    auto* stageHost = new StageHost(view, services);
    const QUrl noPrivacyPage;   // this system has no media privacy settings page
    auto* stage = new EmptyStageView(stageHost->host, services.appIcon, noPrivacyPage, &view);
    QObject::connect(&view.state(), &ShopViewState::changed, stage, &EmptyStageView::refresh);
    QObject::connect(&view.state(), &ShopViewState::changed, stageHost, [stageHost] { stageHost->followSpotifySheet(); });
    view.setSlotView(RecordShopView::Slot::stageEmptyState, stage);
}

QDialog* makeSpotifySheet(SpotifyLibraryProvider& spotify, Scheduler& scheduler, QWidget* parent,
                          std::function<void()> onConnected)
{
    // The sheet's constructor needs the account, so the account is made first without a parent and
    // handed to the sheet below, which then deletes it.
    auto* account = new ProviderSpotifyAccount(spotify);
    // A login may end after the presenter is gone: then nothing runs.
    QPointer<QWidget> presenter(parent);
    // With a null `parent` the guard is null from the beginning, and onConnected never runs.
    auto guarded = [presenter, onConnected = std::move(onConnected)] {
        if (presenter && onConnected)
            onConnected();
    };
    auto* sheet = new SpotifyConnectSheet(*account, scheduler, std::move(guarded), parent);
    account->setParent(sheet);
    return sheet;
}

QDialog* makeSourceGuideSheet(const SourceGuideServices& services, QWidget* parent)
{
    auto* library = new StoreOnboardingLibrary(services.store);
    auto* sheet = new MusicSourceGuideSheet({*library, services.appleMusic, services.locateNcmCli, services.openUrl,
                                             QString::fromLatin1(kSoundiizUrl), QString::fromLatin1(kTuneMyMusicUrl),
                                             accessRequest(services.appleMusic), services.appleMusicAvailable},
                                            parent);
    // The sheet works on the library by reference; as its child, the library lives until the
    // sheet's own destructor has run.
    library->setParent(sheet);
    return sheet;
}

} // namespace halvane::OnboardingPieces
