#pragma once

#include "onboarding/empty_stage_page.h"
#include "ui_kit/snapshot_transition.h"

#include <QImage>
#include <QUrl>
#include <QWidget>

class QStackedLayout;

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
// the pages (forward: the old page leaves to the left).
class EmptyStageView final : public QWidget {
    Q_OBJECT
public:
    static constexpr double kStepAnimationSeconds = 0.28;

    EmptyStageView(OnboardingHost& host, const QImage& appIcon, const QUrl& privacySettingsUrl,
                   QWidget* parent = nullptr);
    ~EmptyStageView() override;

    void refresh();

    EmptyStagePage page() const { return m_page; }
    QWidget* pageWidget(EmptyStagePage page) const;
    SyncingPage* syncingPage() const { return m_syncing; }
    PreviewModeView* preview() const { return m_preview; }
    AppleMusicGuideView* appleMusicGuide() const { return m_guide; }
    PlatformChooserView* platformChooser() const { return m_chooser; }
    bool isTransitionRunning() const { return m_transition.isRunning(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static bool isOnboardingPage(EmptyStagePage page);
    void slide(QWidget* from, QWidget* to, bool forward);

    OnboardingHost& m_host;
    EmptyStagePage m_page = EmptyStagePage::preview;
    QWidget* m_pages = nullptr;
    QStackedLayout* m_stack = nullptr;
    SyncingPage* m_syncing = nullptr;
    NoMatchPage* m_noMatch = nullptr;
    PreviewModeView* m_preview = nullptr;
    AppleMusicGuideView* m_guide = nullptr;
    PlatformChooserView* m_chooser = nullptr;
    SnapshotTransition m_transition;
    QPixmap m_entering;
};

} // namespace halvane
