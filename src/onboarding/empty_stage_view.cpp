/*
 * Chooses one page for the empty stage and keeps the built pages in a stack inside m_pages.
 * Changes in the library or the labs option lead to refresh(), which picks the page, updates the
 * failure line above the stack and then swaps or slides. During a slide the live pages are hidden
 * and paintEvent() draws two snapshots in their place, until the transition's callback brings the
 * pages back.
 */
#include "onboarding/empty_stage_view.h"

#include "library/widget_settings.h"
#include "onboarding/apple_music_guide_view.h"
#include "onboarding/onboarding_host.h"
#include "onboarding/onboarding_library.h"
#include "onboarding/onboarding_style.h"
#include "onboarding/platform_chooser_view.h"
#include "onboarding/preview_mode_view.h"
#include "onboarding/status_pages.h"
#include "ui_kit/text_helpers.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace halvane {

EmptyStageView::EmptyStageView(OnboardingHost& host, const QImage& appIcon, const QUrl& privacySettingsUrl,
                               QWidget* parent)
    : QWidget(parent)
    , m_host(host)
    , m_appIcon(appIcon)
    , m_privacySettingsUrl(privacySettingsUrl)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kFailureSpacing);
    m_pages = new QWidget(this);
    layout->addWidget(m_pages);
    m_stack = new QStackedLayout(m_pages);
    // Runs on each change of the transition. Once it has stopped, the entering snapshot is dropped
    // and the live pages return; without this the stage would stay blank after a slide.
    m_transition.setOnChange([this] {
        update();
        if (!m_transition.isRunning()) {
            m_entering = {};
            m_pages->show();
        }
    });
    connect(&host.library, &OnboardingLibrary::changed, this, &EmptyStageView::refresh);
    connect(&host.settings, &WidgetSettings::enableLabsMultiPlatformChanged, this, &EmptyStageView::refresh);
    // refresh() also builds the widget of the page being left, so starting from the preview would
    // build the onboarding even for a shop with records.
    m_page = EmptyStagePage::loading;   // differs from any first choice but the bare stage
    refresh();
}

EmptyStageView::~EmptyStageView() = default;

template <typename Page>
Page* EmptyStageView::added(Page* page)
{
    // The stack's layout gives the page its parent, m_pages, which then owns it.
    m_stack->addWidget(page);
    return page;
}

SyncingPage* EmptyStageView::syncingPage()
{
    if (!m_syncing) {
        m_syncing = added(new SyncingPage);
        // refresh() sets the text only on a page that already exists, and it does so before the
        // page is built, so a new page has to fetch its first text here.
        m_syncing->setText(m_host.library.syncProgressText());
    }
    return m_syncing;
}

PreviewModeView* EmptyStageView::preview()
{
    if (!m_preview)
        m_preview = added(new PreviewModeView(m_host, m_appIcon));
    return m_preview;
}

AppleMusicGuideView* EmptyStageView::appleMusicGuide()
{
    if (!m_guide)
        m_guide = added(new AppleMusicGuideView(m_host, m_appIcon, m_privacySettingsUrl));
    return m_guide;
}

PlatformChooserView* EmptyStageView::platformChooser()
{
    if (!m_chooser)
        m_chooser = added(new PlatformChooserView(m_host));
    return m_chooser;
}

QWidget* EmptyStageView::pageWidget(EmptyStagePage page)
{
    switch (page) {
    case EmptyStagePage::loading:
        if (!m_loading)
            m_loading = added(new QWidget);
        return m_loading;
    case EmptyStagePage::syncing:
        return syncingPage();
    case EmptyStagePage::noMatch:
        if (!m_noMatch)
            m_noMatch = added(new NoMatchPage);
        return m_noMatch;
    case EmptyStagePage::preview:
        return preview();
    case EmptyStagePage::appleMusicGuide:
        return appleMusicGuide();
    case EmptyStagePage::platformChooser:
        return platformChooser();
    }
    // Reached only by a value outside the enumerators.
    return preview();
}

bool EmptyStageView::isOnboardingPage(EmptyStagePage page)
{
    return page == EmptyStagePage::preview || page == EmptyStagePage::appleMusicGuide
        || page == EmptyStagePage::platformChooser;
}

void EmptyStageView::refresh()
{
    const OnboardingLibrary& library = m_host.library;
    // A host without the callback counts as being on step 1.
    const int step = m_host.onboardingStep ? m_host.onboardingStep() : 1;
    const EmptyStagePage page = chooseEmptyStagePage(library.isLoading(), library.isSyncing(), library.trackCount() > 0, step,
                                                     m_host.settings.enableLabsMultiPlatform());
    if (m_syncing)
        m_syncing->setText(library.syncProgressText());
    if (m_preview)
        m_preview->refresh();
    // (The Apple Music guide shows the sync's text itself.)
    const bool failed = isOnboardingPage(page) && page != EmptyStagePage::appleMusicGuide && library.syncFailed()
                        && !library.syncProgressText().isEmpty();
    showFailure(failed ? library.syncProgressText() : QString());
    const EmptyStagePage old = m_page;
    m_page = page;
    QWidget* from = pageWidget(old);
    QWidget* to = pageWidget(page);
    // A repeated refresh with an unchanged choice ends here, so progress updates do not restart a
    // slide that is under way.
    if (from == to) {
        m_stack->setCurrentWidget(to);
        return;
    }
    // Only a change of step slides; a labs switch on step 2 swaps at once.
    const bool stepChange = isOnboardingPage(old) && isOnboardingPage(page)
        && ((old == EmptyStagePage::preview) != (page == EmptyStagePage::preview));
    // A hidden stage swaps without snapshots or animation. Any page other than the preview counts
    // as forward.
    if (stepChange && isVisible())
        slide(from, to, page != EmptyStagePage::preview);
    else
        m_stack->setCurrentWidget(to);
}

void EmptyStageView::showFailure(const QString& text)
{
    if (!m_failure) {
        // The label is built only for the first real message. After that an empty text hides it.
        if (text.isEmpty())
            return;
        m_failure = OnboardingStyle::wrappedLabel({}, uiFont(12.5, QFont::Medium), OnboardingStyle::color("#E11D48"));
        m_failure->setAlignment(Qt::AlignCenter);
        m_failure->setStyleSheet(QStringLiteral(
            "QLabel { background: #FFF1F2; border-radius: 8px; margin-top: %1px; padding: %2px %3px; }")
                                     .arg(kFailureTopMargin)
                                     .arg(kFailurePadY)
                                     .arg(kFailurePadX));
        // The cast holds because the constructor installs a QVBoxLayout. Index 0 puts the line
        // above m_pages.
        static_cast<QVBoxLayout*>(layout())->insertWidget(0, m_failure, 0, Qt::AlignHCenter);
    }
    m_failure->setText(text);
    // One line where it fits, wrapped within the widest line otherwise.
    const int textWidth = QFontMetrics(m_failure->font()).horizontalAdvance(text) + 2 * kFailurePadX + 2;
    // A text 200 wide gives 200 + 28 + 2 = 230, which leaves it on one line. One of 700 gives 730
    // and is cut to 560, where it wraps.
    m_failure->setFixedWidth(qMin(textWidth, kFailureMaxWidth));
    m_failure->setVisible(!text.isEmpty());
}

void EmptyStageView::slide(QWidget* from, QWidget* to, bool forward)
{
    // The old page is captured before the switch, because the stack hides it when another page
    // becomes current.
    const QPixmap leaving = from->grab();
    m_stack->setCurrentWidget(to);
    // A page built a moment ago may not have its final size yet, and grab() renders at the current
    // size.
    to->resize(m_pages->size());
    m_entering = to->grab();
    // On a stage 1000 wide the offset is 350, negative when going forward and positive when going
    // back.
    const double distance = width() * 0.35;
    // Child widgets paint over their parent, so the live pages would cover the snapshots drawn in
    // paintEvent().
    m_pages->hide();
    m_transition.begin(leaving, QRectF(m_pages->geometry()), SnapshotTransition::Kind::SlideFade,
                       EaseCurve::easeInOut(kStepAnimationSeconds), QPointF(forward ? -distance : distance, 0));
    // If the transition is not running after begin(), the live page is shown again at once.
    if (!m_transition.isRunning()) {
        m_entering = {};
        m_pages->show();
    }
    update();
}

void EmptyStageView::paintEvent(QPaintEvent*)
{
    // Outside a slide the child widgets draw everything themselves.
    if (!m_transition.isRunning())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    m_transition.paintLeaving(p);
    const QRectF rect(m_pages->geometry());
    m_transition.paintEntering(p, rect, [this, rect](QPainter& painter) { painter.drawPixmap(rect.topLeft(), m_entering); });
}

} // namespace halvane
