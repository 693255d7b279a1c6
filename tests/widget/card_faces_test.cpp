#include "widget/widget_hover_state.h"
#include "ui_kit/animation_ticker.h"
#include "ui_kit/color_scheme.h"
#include "widget/card_back_view.h"
#include "widget/card_controls.h"
#include "widget/compact_theme_view.h"
#include "widget/cover_controls_overlay.h"
#include "ui_kit/equalizer_bars_view.h"
#include "ui_kit/readable_color.h"
#include "widget/gallery_theme_view.h"
#include "widget/lyric_rows_view.h"
#include "widget/widget_metrics.h"
#include "widget/widget_quick_menu_button.h"
#include "widget_test_fixture.h"

#include "support/manual_scheduler.h"
#include "support/ui/image_difference.h"
#include "support/ui/paint_log.h"
#include "support/ui/textless_render.h"

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>

using namespace halvane;

namespace {

class CardFacesTest : public test::WidgetFixture {
protected:
    CardFacesTest()
    {
        AnimationTicker::setAnimationsEnabled(false);
        ColorScheme::setOverride(false);
    }
    ~CardFacesTest() override
    {
        AnimationTicker::setAnimationsEnabled(true);
        ColorScheme::setOverride(std::nullopt);
    }

    WidgetHoverState hover;
};

} // namespace

TEST_F(CardFacesTest, AlbumCardOverlaysFollowHoverAndRapidFlip)
{
    GalleryThemeView card(services, settings, hover, [] {});
    card.resize(270, 356);
    card.show();
    EXPECT_FALSE(card.controls()->isVisible());
    EXPECT_FALSE(card.quickMenuButton()->isVisible());

    hover.setHovered(true);
    EXPECT_TRUE(card.controls()->isVisible());
    EXPECT_TRUE(card.quickMenuButton()->isVisible());

    services.rapid = true;   // a keyboard flip while hovered: no quick menu
    Q_EMIT services.rapidFlippingChanged();
    EXPECT_TRUE(card.controls()->isVisible());
    EXPECT_FALSE(card.quickMenuButton()->isVisible());

    hover.setHovered(false);   // the pointer left, the fast flip goes on
    EXPECT_TRUE(card.controls()->isVisible());
    services.rapid = false;
    Q_EMIT services.rapidFlippingChanged();
    EXPECT_FALSE(card.controls()->isVisible());
}

TEST_F(CardFacesTest, AlbumCardGeometryPerSize)
{
    GalleryThemeView card(services, settings, hover, [] {});
    card.resize(270, 356);
    EXPECT_EQ(card.coverRect().size(), QSizeF(216, 216));
    EXPECT_EQ(card.capsuleRect().width(), 192);
    EXPECT_DOUBLE_EQ(card.capsuleRect().bottom(), card.coverRect().bottom() - 10);
    EXPECT_EQ(card.cardRect().width(), 242);
    settings.setSizeRaw(QStringLiteral("L"));
    EXPECT_EQ(card.coverRect().size(), QSizeF(268, 268));
    EXPECT_EQ(card.capsuleRect().width(), 244);
    // The quick menu sits 10 from the cover's top and right edges.
    hover.setHovered(true);
    EXPECT_EQ(QRectF(card.quickMenuButton()->geometry()).topRight(),
              card.coverRect().topRight() + QPointF(-10, 10));
}

TEST_F(CardFacesTest, AlbumCardTimesComeFromTheBackendsSource)
{
    services.backend = LibraryBackend::localFiles;
    services.player.position = 75;   // the player has no length yet
    GalleryThemeView card(services, settings, hover, [] {});
    EXPECT_EQ(card.times(), (PlaybackTimes::Clock{75, 240}));
    EXPECT_EQ(card.controls()->times(), (PlaybackTimes::Clock{75, 240}));
    services.player.position = 80;
    services.player.duration = 200;
    Q_EMIT services.positionChanged();
    EXPECT_EQ(card.controls()->times(), (PlaybackTimes::Clock{80, 200}));
}

TEST_F(CardFacesTest, AlbumCardTimeRowRepaintsOnlyWhenWhatItShowsMoves)
{
    services.backend = LibraryBackend::localFiles;
    services.player.playing = true;
    services.player.position = 80;
    services.player.duration = 200;
    GalleryThemeView card(services, settings, hover, [] {});
    card.resize(270, 356);
    card.show();
    hover.setHovered(true);
    QCoreApplication::processEvents();
    CoverControlsOverlay& controls = *card.controls();
    test::PaintLog log({&controls});
    const auto tick = [&](double seconds) {
        log.painted.clear();
        services.player.position = seconds;
        Q_EMIT services.positionChanged();
        QCoreApplication::processEvents();
        return log.painted.value(&controls).intersects(controls.timeRowRect().toAlignedRect());
    };
    EXPECT_FALSE(tick(80.25)) << "the same second, the fill within its pixel";
    EXPECT_EQ(controls.times(), (PlaybackTimes::Clock{80.25, 200}));
    EXPECT_TRUE(tick(81)) << "a new second";
    EXPECT_TRUE((log.painted.value(&controls) - controls.timeRowRect().toAlignedRect()).isEmpty());
    EXPECT_TRUE(tick(0.5)) << "back to the start";
}


TEST_F(CardFacesTest, AlbumCardEqualizerFramesRepaintOnlyTheBarsWithTheSameLook)
{
    services.playing = true;
    GalleryThemeView card(services, settings, hover, [] {});
    card.resize(270, 356);
    card.show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    auto* bars = qobject_cast<EqualizerBarsView*>(card.equalizer());
    ASSERT_NE(bars, nullptr);
    ASSERT_TRUE(bars->isPlaying());
    ASSERT_TRUE(bars->hasBackdrop());

    // A frame of the bars repaints their rectangle alone, not the card.
    test::PaintLog log({&card, bars});
    for (int frame = 0; frame < 3; ++frame) {
        bars->advancePhase();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(log.painted.contains(bars));
    EXPECT_FALSE(log.painted.contains(&card));

    // The bars over their cut-out backdrop look as they do drawn over the card.
    const QImage drawn = card.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    bars->hide();
    QImage expected = card.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    bars->show();
    test::ManualScheduler scheduler;
    EqualizerBarsView loose(true, bars->style(), {}, scheduler);
    // Told what lies beneath it, as the card tells its own bars, so that its
    // bars take the same colours.
    loose.setBackdrop(bars->backdrop());
    while (loose.phase() < bars->phase() - 1e-9)
        loose.advancePhase();
    {
        QPainter painter(&expected);
        loose.render(&painter, bars->pos(), QRegion(), QWidget::DrawChildren);
    }
    ASSERT_EQ(drawn.size(), expected.size());
    EXPECT_LE(test::largestChannelDifference(drawn, expected), 1);

    // A new look of the card gives the bars a new backdrop.
    const QImage before = bars->backdrop().toImage();
    settings.setBackdropRaw(QStringLiteral("暗夜玻璃"));
    card.grab();
    EXPECT_NE(bars->backdrop().toImage(), before);
}

TEST_F(CardFacesTest, EqualizerTapStoresTheOtherStyleAndNamesIt)
{
    GalleryThemeView card(services, settings, hover, [] {});
    QSignalSpy announced(&settings, &WidgetSettings::changed);
    card.equalizerTapped();
    EXPECT_EQ(settings.eqStyleRaw(), QStringLiteral("极简天蓝波形"));
    EXPECT_EQ(announced.count(), 1);
    card.equalizerTapped();
    EXPECT_EQ(settings.eqStyleRaw(), QStringLiteral("红黄绿 MP3 波形"));
    EXPECT_EQ(services.calls, (QStringList{QStringLiteral("showHUD 波形：极简天蓝波形"),
                                           QStringLiteral("showHUD 波形：红黄绿 MP3 波形")}));
}

TEST_F(CardFacesTest, EqualizerTapRecoloursTheBarsOfEveryFaceAtOnce)
{
    GalleryThemeView card(services, settings, hover, [] {});
    CompactThemeView strip(services, settings, hover, [] {});
    auto* cardBars = card.findChild<EqualizerBarsView*>();
    auto* stripBars = strip.findChild<EqualizerBarsView*>();
    ASSERT_NE(cardBars, nullptr);
    ASSERT_NE(stripBars, nullptr);
    EXPECT_EQ(cardBars->style(), EqualizerStyle::classicMP3);
    card.equalizerTapped();
    EXPECT_EQ(cardBars->style(), EqualizerStyle::monochrome);
    EXPECT_EQ(stripBars->style(), EqualizerStyle::monochrome);
    CardControls::equalizerTapped(settings, services);   // the strip's own tap
    EXPECT_EQ(cardBars->style(), EqualizerStyle::classicMP3);
    EXPECT_EQ(stripBars->style(), EqualizerStyle::classicMP3);
}

// The pill behind the bars is the primary colour at 0.06: black on a light
// card, white on a dark one and always on the dark strip. The card's own
// backdrop decides, not the system's scheme.
TEST_F(CardFacesTest, EqualizerPillTakesThePrimaryColourOfItsBackground)
{
    const auto pillColour = [](QWidget& face) {
        auto* bars = face.findChild<EqualizerBarsView*>();
        const QImage image = bars->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        return image.pixelColor(4, image.height() / 2);   // inside the pill, left of the bars
    };
    struct Case {
        bool dark;
        bool strip;
        bool white;
        const char* backdrop = nullptr;
    };
    for (const Case c : {Case{false, false, false}, Case{true, false, true}, Case{false, true, true},
                         Case{false, false, true, "暗夜玻璃"}, Case{true, false, false, "毛玻璃卡片"}}) {
        SCOPED_TRACE(QStringLiteral("dark %1 strip %2 %3").arg(c.dark).arg(c.strip).arg(QString::fromUtf8(c.backdrop)).toStdString());
        ColorScheme::setOverride(c.dark);
        if (c.backdrop)
            settings.setBackdropRaw(QString::fromUtf8(c.backdrop));
        std::unique_ptr<QWidget> face;
        if (c.strip)
            face = std::make_unique<CompactThemeView>(services, settings, hover, [] {});
        else
            face = std::make_unique<GalleryThemeView>(services, settings, hover, [] {});
        const QColor pill = pillColour(*face);
        EXPECT_GT(pill.alpha(), 0);
        EXPECT_EQ(pill.red() > 128, c.white);
    }
    // A backdrop chosen while the card shows.
    ColorScheme::setOverride(false);
    settings.setBackdropRaw(QStringLiteral("毛玻璃卡片"));
    GalleryThemeView card(services, settings, hover, [] {});
    EXPECT_LT(pillColour(card).red(), 128);
    settings.setBackdropRaw(QStringLiteral("暗夜玻璃"));
    EXPECT_GT(pillColour(card).red(), 128);
}

TEST_F(CardFacesTest, QuickMenuIsTheQuickVariantAndFlipsThroughItsAction)
{
    int flips = 0;
    WidgetQuickMenuButton button(settings, [&] { ++flips; });
    settings.setThemeRaw(QStringLiteral("灵动岛"));
    const auto items = button.menuItems();
    ASSERT_GE(items.size(), 4);
    EXPECT_EQ(items.at(2).text, QStringLiteral("组件样式"));
    EXPECT_EQ(items.at(3).text, QStringLiteral("窗口位置"));
    for (const WidgetMenuEntry& entry : items) {
        if (entry.command == WidgetMenuCommand::flipCard)
            button.commands().run(entry);
    }
    EXPECT_EQ(flips, 1);
    EXPECT_EQ(button.toolTipText(), QStringLiteral("打开快捷菜单（双击封面可翻转看歌词）"));
}

TEST_F(CardFacesTest, CardBackSizeRowsAndComment)
{
    TrackInfo& track = services.tracks[0];
    track.syncedLyrics = {{0, 12, QStringLiteral("one")}, {1, 20, QStringLiteral("two")}, {2, 30, QStringLiteral("three")}};
    track.hotComment = QStringLiteral("  \n ");
    CardBackView back(services, settings, [] {});
    back.resize(270, 356);
    EXPECT_EQ(back.cardRect().size(), QSizeF(242, 312));
    EXPECT_EQ(back.rows()->rows(), (QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}));
    EXPECT_EQ(back.rows()->current(), 0);   // before the first line
    EXPECT_TRUE(back.commentRect().isEmpty());

    track.position = 19.8;   // 0.25 s ahead of the second line
    Q_EMIT services.positionChanged();
    EXPECT_EQ(back.rows()->current(), 1);

    track.hotComment = QStringLiteral("好听");
    Q_EMIT services.nowPlayingChanged();
    EXPECT_FALSE(back.commentRect().isEmpty());
    EXPECT_LT(back.lyricsRect().bottom(), back.commentRect().top());
    EXPECT_EQ(back.flipBackButton()->toolTipText(), QStringLiteral("翻回专辑封面"));

    settings.setThemeRaw(QStringLiteral("歌词条"));
    EXPECT_EQ(back.cardRect().size(), QSizeF(316, 220));
}

TEST_F(CardFacesTest, CardBackFollowsTheCurrentLineToTheMiddle)
{
    TrackInfo& track = services.tracks[0];
    for (int i = 0; i < 40; ++i)
        track.syncedLyrics.append({i, i * 5.0, QStringLiteral("line %1").arg(i)});
    CardBackView back(services, settings, [] {});
    back.resize(270, 356);
    back.show();
    QScrollBar* bar = back.scroller()->verticalScrollBar();
    EXPECT_EQ(bar->value(), 0);
    track.position = 100;
    Q_EMIT services.positionChanged();
    const QRect row = back.rows()->rowRect(20);
    EXPECT_NEAR(bar->value() + back.scroller()->viewport()->height() / 2, row.center().y(), 2);
}

TEST_F(CardFacesTest, LyricRowsSetWhileHiddenAreLaidOutWhenShownOrAskedFor)
{
    const QStringList lines = {QStringLiteral("one"), QStringLiteral("一段很长很长很长很长很长很长很长很长很长的歌词"),
                               QStringLiteral("three")};
    // Asked for while hidden: the rows are laid out then, in order.
    LyricRowsView asked;
    asked.resize(120, 10);
    asked.setRows(lines, CardBackModel::RowKind::synced, 1);
    const QRect first = asked.rowRect(0);
    const QRect second = asked.rowRect(1);
    EXPECT_FALSE(first.isEmpty());
    EXPECT_GT(second.top(), first.bottom());
    EXPECT_GT(second.height(), first.height());   // wrapped onto two lines
    EXPECT_GT(asked.rowRect(2).top(), second.bottom());

    // Shown later: the view takes the height of its rows, and a new width
    // lays them out again.
    LyricRowsView shown;
    shown.resize(120, 10);
    shown.setRows(lines, CardBackModel::RowKind::synced, 1);
    shown.show();
    EXPECT_EQ(shown.rowRect(2), asked.rowRect(2));
    EXPECT_GE(shown.height(), shown.rowRect(2).bottom());
    shown.resize(600, shown.height());
    EXPECT_LT(shown.rowRect(2).top(), asked.rowRect(2).top());   // nothing wraps at 600 px
}

TEST_F(CardFacesTest, PlainLyricsWithoutDurationAreNeverHighlighted)
{
    TrackInfo& track = services.tracks[0];
    track.lyrics = {QStringLiteral("a"), QStringLiteral("b")};
    track.duration = 0;
    CardBackView back(services, settings, [] {});
    EXPECT_EQ(back.rows()->current(), std::nullopt);
}

// Every text on the front of the card (title, the artist · album line, the
// lyric line) reads at 4.5:1 on what really lies behind it: the card's own
// translucent fill over a black and over a green desktop, in the album card's
// three finishes under either scheme, and on the lyric strip. Each run of
// text is held, by its strongest ink pixel, against the picture drawn
// without text, row by row.
TEST_F(CardFacesTest, EveryTextOnTheCardReadsOverAnyDesktop)
{
    services.playing = true;
    for (const QColor desktop : {QColor(Qt::black), QColor(0x1f, 0xa0, 0x3c)}) {
        for (const bool dark : {false, true}) {
            ColorScheme::setOverride(dark);
            for (const char* backdrop : {"", "毛玻璃卡片", "暗夜玻璃", "strip"}) {
                SCOPED_TRACE(testing::Message() << desktop.name().toStdString() << (dark ? " dark " : " light ")
                                                << backdrop);
                QWidget host;
                host.setAutoFillBackground(true);
                QPalette fill = host.palette();
                fill.setColor(QPalette::Window, desktop);
                host.setPalette(fill);
                host.resize(420, 380);
                std::unique_ptr<QWidget> face;
                if (QByteArray(backdrop) == "strip") {
                    face = std::make_unique<CompactThemeView>(services, settings, hover, [] {});
                    face->resize(WidgetMetrics::kCompactStripSize.toSize() + QSize(40, 40));
                } else {
                    settings.setBackdropRaw(QString::fromUtf8(backdrop));
                    face = std::make_unique<GalleryThemeView>(services, settings, hover, [] {});
                    face->resize(270, 356);
                }
                face->setParent(&host);
                host.show();
                QCoreApplication::processEvents();
                const QList<test::PaintedText> faint = test::faintTextsOf(host, kReadableContrast, face->geometry());
                EXPECT_TRUE(faint.isEmpty()) << test::describe(faint);
            }
        }
    }
}

namespace {

// The bars' green, yellow and red against what lies behind them: for each
// colour its strongest pixel, held against every pixel the face shows
// behind the bars (the face grabbed with the bars hidden), row by row.
struct BarContrasts {
    double green = 0;
    double yellow = 0;
    double red = 0;
};

BarContrasts barContrasts(QWidget& face)
{
    auto* bars = face.findChild<EqualizerBarsView*>();
    const QImage image = face.grab(bars->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
    bars->hide();
    const QImage behind = face.grab(bars->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
    bars->show();
    QColor strongest[3];
    double best[3] = {0, 0, 0};
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.hsvSaturationF() < 0.5f)
                continue;
            const int hue = c.hsvHue();
            if (hue > 15 && hue < 35)
                continue;   // an edge between yellow and red
            const int slot = hue >= 35 && hue <= 70 ? 1 : hue <= 15 || hue >= 340 ? 2 : 0;
            const double contrast = contrastRatio(c, behind.pixelColor(x, y));
            if (contrast > best[slot]) {
                best[slot] = contrast;
                strongest[slot] = c;
            }
        }
    }
    double worst[3] = {0, 0, 0};
    for (int slot = 0; slot < 3; ++slot) {
        if (best[slot] == 0)
            continue;
        worst[slot] = 21;
        for (int y = 0; y < behind.height(); ++y) {
            for (int x = 0; x < behind.width(); ++x)
                worst[slot] = std::min(worst[slot], contrastRatio(strongest[slot], behind.pixelColor(x, y)));
        }
    }
    return {worst[0], worst[1], worst[2]};
}

} // namespace

// Every colour of the playing bars stands out at 3:1 from what lies behind
// them on the card: the light card and the dark one, each under either
// scheme.
TEST_F(CardFacesTest, EqualizerBarsStandOutFromTheirPill)
{
    services.playing = true;
    for (const bool dark : {false, true}) {
        for (const char* backdrop : {"", "毛玻璃卡片", "暗夜玻璃"}) {
            SCOPED_TRACE(testing::Message() << (dark ? "dark " : "light ") << backdrop);
            ColorScheme::setOverride(dark);
            settings.setBackdropRaw(QString::fromUtf8(backdrop));
            GalleryThemeView card(services, settings, hover, [] {});
            card.resize(270, 356);
            card.show();
            auto* bars = card.findChild<EqualizerBarsView*>();
            bars->setPlaying(true);
            while (bars->phase() < 1.5)   // the first bar at full height: green, yellow and red
                bars->advancePhase();
            const BarContrasts contrast = barContrasts(card);
            if (qEnvironmentVariableIsSet("HALVANE_CONTRAST_LOG"))
                qInfo("bars %s %s: %.2f %.2f %.2f", dark ? "dark" : "light", backdrop, contrast.green, contrast.yellow,
                      contrast.red);
            EXPECT_GE(contrast.green, 3.0);
            EXPECT_GE(contrast.yellow, 3.0);
            EXPECT_GE(contrast.red, 3.0);
        }
    }
}
