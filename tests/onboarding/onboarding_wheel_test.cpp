/*
 * Sends wheel notches to onboarding content inside a real shop window and checks that the content
 * scrolls while the window steps no record. The fixture puts the stage into a window lower than
 * its pages and collects the window's steps in `steps`. Both tests find the scroll area around the
 * content, make sure there is something to scroll, and then send the event to the area's viewport.
 */
#include "onboarding/apple_music_guide_view.h"
#include "onboarding/empty_stage_view.h"
#include "onboarding/music_source_guide_sheet.h"
#include "onboarding/platform_chooser_view.h"
#include "onboarding_fixture.h"
#include "shop/record_shop_window.h"
#include "support/fake_apple_music_source.h"
#include "ui_kit/animation_ticker.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>

using namespace halvane;
using namespace halvane::test;

namespace {

// The onboarding pages inside the shop's own window, whose wheel steps
// records over the stage.
class OnboardingWheelTest : public OnboardingFixture {
protected:
    OnboardingWheelTest()
    {
        // The switch is static and outlives the fixture, so the destructor turns animations on
        // again for later tests in the same process.
        AnimationTicker::setAnimationsEnabled(false);
        step = 2;
        window.onStep = [this](int delta, bool) { steps.append(delta); };
        window.setContentView(stage);
        // Shorter than the pages, as on a small screen.
        window.resize(700, 360);
        window.show();
        QCoreApplication::processEvents();
    }
    ~OnboardingWheelTest() override { AnimationTicker::setAnimationsEnabled(true); }

    // One notch down over `target`, at its centre. (Sent events do not
    // travel up to the parents as the window system's do, so the test sends
    // it to the widget that scrolls.)
    static void wheelDown(QWidget* target)
    {
        const QPoint at = target->rect().center();
        // An angle delta of -120 is one notch of 15 degrees, in eighths of a degree; the negative
        // sign scrolls down, which raises the bar's value.
        QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
    }

    // Climbs from `content` itself to the nearest scroll area. In a QScrollArea the content's
    // parent is the viewport, and the area comes above that. Null content, or content in no area,
    // gives null.
    static QAbstractScrollArea* areaOf(QWidget* content)
    {
        for (QWidget* w = content; w; w = w->parentWidget())
            if (auto* area = qobject_cast<QAbstractScrollArea*>(w))
                return area;
        return nullptr;
    }
    static QScrollBar* scrollBarOf(QWidget* content)
    {
        QAbstractScrollArea* area = areaOf(content);
        return area ? area->verticalScrollBar() : nullptr;
    }

    RecordShopWindow window{scheduler, scheduler};
    EmptyStageView* stage = new EmptyStageView(host, QImage(), QUrl());
    QList<int> steps;
};

} // namespace

TEST_F(OnboardingWheelTest, TheWheelScrollsTheGuideAndTheChooserAndStepsNoRecord)
{
    for (const bool labs : {false, true}) {
        SCOPED_TRACE(labs ? "chooser" : "guide");
        settings.setEnableLabsMultiPlatform(labs);
        stage->refresh();
        // The bar's maximum is read below and depends on the layout of the page just switched to.
        QCoreApplication::processEvents();
        QWidget* content = labs ? stage->platformChooser()->scrollContent() : stage->appleMusicGuide()->scrollContent();
        QScrollBar* bar = scrollBarOf(content);
        ASSERT_NE(bar, nullptr);
        ASSERT_GT(bar->maximum(), 0) << "the page fits; the test needs it taller than the window: "
                                     << content->height() << " in " << window.height();
        // Starting at the top, a value above 0 has to come from the notch.
        bar->setValue(0);
        wheelDown(areaOf(content)->viewport());
        EXPECT_GT(bar->value(), 0);
    }
    EXPECT_TRUE(steps.isEmpty());
}

TEST_F(OnboardingWheelTest, TheSourceGuideSheetScrollsByTheWheel)
{
    FakeAppleMusicSource apple;
    apple.error = QStringLiteral("请在系统弹窗或「系统设置 → 隐私与安全性 → 媒体与 Apple Music」中允许 Halvane 访问。");
    // Declared after `apple`, so it is destroyed first; `window`, its parent, is a fixture member
    // and outlives both.
    MusicSourceGuideSheet sheet({library, apple, {}, {}, QStringLiteral("https://soundiiz.com/"),
                                 QStringLiteral("https://www.tunemymusic.com/zh-CN/transfer")},
                                &window);
    sheet.show();
    QCoreApplication::processEvents();
    QScrollBar* bar = scrollBarOf(sheet.scrollContent());
    ASSERT_NE(bar, nullptr);
    ASSERT_GT(bar->maximum(), 0);
    wheelDown(areaOf(sheet.scrollContent())->viewport());
    EXPECT_GT(bar->value(), 0);
    EXPECT_TRUE(steps.isEmpty());
}
