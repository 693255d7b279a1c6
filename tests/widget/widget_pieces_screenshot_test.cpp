// Writes PNGs of the drawn symbols, the equalizer bars and the hold-to-flip
// buttons for a person to look at, only when HALVANE_SCREENSHOT_DIR names a
// folder; otherwise the test is skipped.
#include "ui_kit/animation_ticker.h"
#include "ui_kit/symbols.h"
#include "ui_kit/text_helpers.h"
#include "ui_kit/equalizer_bars_view.h"
#include "widget/holdable_flip_button.h"

#include "support/manual_scheduler.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <gtest/gtest.h>

namespace halvane {
namespace {

// Gives an empty string when the variable is unset, so an unset and an empty variable both skip
// the tests.
QString screenshotDir()
{
    return qEnvironmentVariable("HALVANE_SCREENSHOT_DIR");
}

// The size is in logical units and the image holds size times dpr pixels: 160 x 40 at 4.0 becomes
// 640 x 160. With the ratio set on the image, painting code keeps using logical coordinates.
QImage canvas(QSize size, QColor background, qreal dpr = 2.0)
{
    QImage image(size * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    // 3780 dots per metre is about 96 per inch. Fixing it keeps fonts given in points the same
    // size whatever screen the test runs on.
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    // A new QImage has undefined pixels until it is filled.
    image.fill(background);
    return image;
}

class WidgetPiecesScreenshotTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (screenshotDir().isEmpty())
            GTEST_SKIP() << "set HALVANE_SCREENSHOT_DIR to write screenshots";
        // QImage::save does not create folders, so the target is made here along with any missing
        // parents.
        QDir().mkpath(screenshotDir());
        AnimationTicker::setAnimationsEnabled(false);
    }
    // Runs after a skipped SetUp too. The switch is static, so leaving it off would carry over
    // into later tests in the same process.
    void TearDown() override { AnimationTicker::setAnimationsEnabled(true); }

    // The ASSERT leaves this helper alone; the calling test carries on after a failed save.
    void save(const QImage& image, const QString& name)
    {
        const QString path = QDir(screenshotDir()).filePath(name);
        ASSERT_TRUE(image.save(path)) << path.toStdString();
    }

    // Handed to the views in place of real time and never advanced here. As a fixture member it
    // outlives the views, which are locals of the tests.
    test::ManualScheduler scheduler;
};

TEST_F(WidgetPiecesScreenshotTest, Symbols)
{
    const QStringList names = allSymbolNames();
    constexpr int kColumns = 6;
    // Rounds up so a partly filled last row gets its space: 13 names need 3 rows.
    const int rows = int((names.size() + kColumns - 1) / kColumns);
    for (const auto& [suffix, weight] : {std::pair{"regular", QFont::Normal}, std::pair{"bold", QFont::Bold}}) {
        QImage image = canvas(QSize(kColumns * 120, rows * 70), QColor(0x1E, 0x29, 0x3B));
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setFont(uiFont(9));
        for (int i = 0; i < names.size(); ++i) {
            // Fills row by row through integer division: index 8 lands in column 2 of row 1, at
            // (240, 70).
            const QPointF cell((i % kColumns) * 120, (i / kColumns) * 70);
            drawSymbol(painter, names[i], cell + QPointF(60, 26), 24, weight, Qt::white);
            painter.setPen(QColor(255, 255, 255, 150));
            drawElidedText(painter, QRectF(cell + QPointF(4, 50), QSizeF(112, 16)), names[i], Qt::ElideMiddle,
                           Qt::AlignHCenter | Qt::AlignVCenter);
        }
        // Ends painting first, so the painter has let go of the image before it is written.
        painter.end();
        save(image, QStringLiteral("symbols_%1.png").arg(QLatin1String(suffix)));
    }
}

TEST_F(WidgetPiecesScreenshotTest, EqualizerBars)
{
    struct Look {
        bool playing;
        EqualizerStyle style;
        qreal scale;
        double phase;
    };
    const QList<Look> looks = {{false, EqualizerStyle::classicMP3, 1.0, 0}, {true, EqualizerStyle::classicMP3, 1.0, 0},
                               {true, EqualizerStyle::classicMP3, 1.0, 1.1}, {true, EqualizerStyle::monochrome, 1.0, 0},
                               {true, EqualizerStyle::classicMP3, 0.62, 0}};
    QImage image = canvas(QSize(40 * looks.size(), 40), Qt::white, 4.0);
    QPainter painter(&image);
    for (int i = 0; i < looks.size(); ++i) {
        EqualizerBarsView view(looks[i].playing, looks[i].style, {}, scheduler);
        // Steps the phase until it reaches the wanted value. The small margin keeps rounding in
        // the repeated sum from adding a step: a step of 0.55 would take two calls to reach 1.1.
        // Phase 0 takes none.
        for (double p = 0; p < looks[i].phase - 1e-9; p += EqualizerBarsView::kPhaseStep)
            view.advancePhase();
        view.setPaintScale(looks[i].scale);
        // Leaving out DrawWindowBackground lets the canvas colour show behind the bars.
        view.render(&painter, QPoint(40 * i + 7, 8), QRegion(), QWidget::DrawChildren);
    }
    painter.end();
    save(image, QStringLiteral("equalizer_bars.png"));
}

TEST_F(WidgetPiecesScreenshotTest, HoldButtons)
{
    QImage image = canvas(QSize(160, 40), QColor(0x33, 0x33, 0x3A), 4.0);
    QPainter painter(&image);
    HoldFlipActions none;
    HoldableFlipButton back(QStringLiteral("backward.end.fill"), -1, none, 11.5, 24, scheduler);
    HoldableFlipButton next(QStringLiteral("forward.end.fill"), 1, none, 11.5, 24, scheduler);
    HoldableFlipButton pressed(QStringLiteral("forward.end.fill"), 1, none, 11.5, 24, scheduler);
    HoldableFlipButton strip(QStringLiteral("forward.end.fill"), 1, none, 11, 22, scheduler);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(12, 12), QPointF(12, 12), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // sendEvent delivers the press at once, so it has been handled before the button is drawn. No
    // release follows, which leaves this button held down in the picture.
    QApplication::sendEvent(&pressed, &press);
    int x = 8;
    // Starting at 8 and moving by 36 puts the buttons at 8, 44, 80 and 116, all within the 160
    // wide canvas.
    for (HoldableFlipButton* button : {&back, &next, &pressed, &strip}) {
        button->render(&painter, QPoint(x, 8), QRegion(), QWidget::DrawChildren);
        x += 36;
    }
    painter.end();
    save(image, QStringLiteral("hold_buttons.png"));
}

} // namespace
} // namespace halvane
