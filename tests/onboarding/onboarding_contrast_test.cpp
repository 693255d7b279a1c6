#include "onboarding/empty_stage_view.h"
#include "onboarding/music_source_guide_sheet.h"
#include "onboarding/onboarding_style.h"
#include "onboarding/preview_progress_bar.h"
#include "onboarding_fixture.h"
#include "support/fake_apple_music_source.h"
#include "support/ui/faint_text.h"
#include "ui_kit/animation_ticker.h"
#include "ui_kit/light_palette.h"
#include "ui_kit/painted_button.h"

#include <QStyle>
#include <QVBoxLayout>

using namespace halvane;
using namespace halvane::test;

namespace {

class OnboardingContrastTest : public OnboardingFixture {
protected:
    OnboardingContrastTest() { AnimationTicker::setAnimationsEnabled(false); }
    ~OnboardingContrastTest() override { AnimationTicker::setAnimationsEnabled(true); }

    // The stage as the shop shows it: on the shop's light backdrop where it
    // is darkest, whatever the desktop's palette. Labels, the painted times
    // of the preview and the texts and symbols on coloured buttons all count.
    QList<FaintText> faintStageTexts()
    {
        QWidget shop;
        shop.setPalette(lightPalette(OnboardingStyle::pageSurface()));
        shop.setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(&shop);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* stage = new EmptyStageView(host, QImage(), QUrl());
        layout->addWidget(stage);
        // Tall enough that no page scrolls: every text is on view.
        shop.resize(1120, 1500);
        shop.show();
        stage->refresh();
        QCoreApplication::processEvents();
        QList<FaintText> faint = faintLabels(shop);
        const auto picture = [&shop](QWidget* widget, const QRect& part) {
            return shop.grab(QRect(widget->mapTo(&shop, part.topLeft()), part.size())).toImage();
        };
        for (PreviewProgressBar* bar : shop.findChildren<PreviewProgressBar*>()) {
            const int side = int(PreviewProgressBar::kTimeWidth);
            for (const QRect& time : {QRect(0, 0, side, bar->height()), QRect(bar->width() - side, 0, side, bar->height())}) {
                const double contrast = markContrast(picture(bar, time));
                if (contrast < kReadableContrast)
                    faint.append({bar->elapsedText() + QLatin1Char('/') + bar->totalText(), contrast});
            }
        }
        return faint + faintOnColouredButtons(shop);
    }

    // White (or any) ink on the red and green buttons under `root`.
    static QList<FaintText> faintOnColouredButtons(QWidget& root)
    {
        QList<FaintText> faint;
        for (PaintedButton* button : root.findChildren<PaintedButton*>()) {
            if (!button->isVisibleTo(&root))
                continue;
            const QImage picture = root.grab(QRect(button->mapTo(&root, QPoint(0, 0)), button->size())).toImage();
            const std::optional<double> contrast = inkOnColouredFill(picture);
            if (contrast && *contrast < kReadableContrast)
                faint.append({QStringLiteral("the ink of a coloured %1 x %2 button").arg(button->width()).arg(button->height()),
                              *contrast});
        }
        return faint;
    }
};

// Every text of the onboarding pages and the source sheet reads at 4.5:1 or
// more (white on the red buttons too), on a light and on a dark desktop palette, with and without an Apple
// Music library, the guide and the chooser alike.
TEST_F(OnboardingContrastTest, EveryTextIsReadable)
{
    for (const bool dark : {false, true}) {
        ScopedAppPalette palette(dark ? darkDesktopPalette() : QApplication::style()->standardPalette());
        for (const bool available : {true, false}) {
            appleMusicAvailable = available;
            for (const int page : {1, 2, 3}) {
                SCOPED_TRACE(testing::Message() << (dark ? "dark" : "light") << " apple music " << available
                                                << " page " << page);
                step = page == 1 ? 1 : 2;
                settings.setEnableLabsMultiPlatform(page == 3);
                const QList<FaintText> faint = faintStageTexts();
                EXPECT_TRUE(faint.isEmpty()) << describe(faint);
            }
            FakeAppleMusicSource apple;
            apple.error = QStringLiteral("读取 Apple Music 资料库失败");
            MusicSourceGuideSheet sheet(MusicSourceGuideSheet::Services{
                library, apple, [] { return std::optional<QString>(); }, {}, QStringLiteral("https://soundiiz.com/"),
                QStringLiteral("https://www.tunemymusic.com/zh-CN/transfer"), {}, available});
            sheet.show();
            QCoreApplication::processEvents();
            const QList<FaintText> faint = faintLabels(sheet) + faintOnColouredButtons(sheet);
            EXPECT_TRUE(faint.isEmpty()) << (dark ? "dark" : "light") << " sheet" << describe(faint);
        }
    }
}

} // namespace
