#pragma once

#include "onboarding/empty_stage_page.h"
#include "ui_kit/snapshot_transition.h"

#include <QImage>
#include <QUrl>
#include <QWidget>

class QLabel;
class QStackedLayout;
class QVBoxLayout;

namespace halvane {

class AppleMusicGuideView;
class NoMatchPage;
class PlatformChooserView;
class PreviewModeView;
class SyncingPage;
struct OnboardingHost;

// What the shop's stage shows while its filtered shelf is empty: the sync
// spinner, the no-match notice, or the onboarding (the preview, then the
// Apple Music guide or, with the labs option on, the platform chooser).
// refresh() re-evaluates the choice; the view follows the store and the
// labs option itself, the host's view state (onboarding step, hover) when
// its owner calls refresh(). Moving between the onboarding steps slides
// the pages (forward: the old page leaves to the left). Each page is built
// the first time it is chosen or asked for: a shop with records never
// builds the onboarding. While the onboarding shows after a failed sync (an
// expired login, a refused listing), the failure's text shows above it:
// with no records the shop's status bar is hidden, so this is where the
// user reads it.
class EmptyStageView final : public QWidget {
    Q_OBJECT
public:
    static constexpr double kStepAnimationSeconds = 0.28;
    static constexpr int kFailureMaxWidth = 560;
    static constexpr int kFailureSpacing = 10;
    static constexpr int kFailureTopMargin = 14;
    static constexpr int kFailurePadX = 14;
    static constexpr int kFailurePadY = 8;

    EmptyStageView(OnboardingHost& host, const QImage& appIcon, const QUrl& privacySettingsUrl,
                   QWidget* parent = nullptr);
    ~EmptyStageView() override;

    void refresh();

    EmptyStagePage page() const { return m_page; }
    QWidget* pageWidget(EmptyStagePage page);
    SyncingPage* syncingPage();
    PreviewModeView* preview();
    AppleMusicGuideView* appleMusicGuide();
    PlatformChooserView* platformChooser();
    bool isTransitionRunning() const { return m_transition.isRunning(); }
    // The failure line above the onboarding; null until first shown.
    QLabel* failureLine() const { return m_failure; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static bool isOnboardingPage(EmptyStagePage page);
    void slide(QWidget* from, QWidget* to, bool forward);
    // Puts a page built on demand into the stack and returns it.
    template <typename Page>
    Page* added(Page* page);
    void showFailure(const QString& text);

    OnboardingHost& m_host;
    QImage m_appIcon;
    QUrl m_privacySettingsUrl;
    EmptyStagePage m_page = EmptyStagePage::preview;
    QWidget* m_pages = nullptr;
    QLabel* m_failure = nullptr;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_loading = nullptr;
    SyncingPage* m_syncing = nullptr;
    NoMatchPage* m_noMatch = nullptr;
    PreviewModeView* m_preview = nullptr;
    AppleMusicGuideView* m_guide = nullptr;
    PlatformChooserView* m_chooser = nullptr;
    SnapshotTransition m_transition;
    QPixmap m_entering;
};

} // namespace halvane
