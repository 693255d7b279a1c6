/*
 * Exercises the settings object from three sides: what its getters return when nothing has been
 * stored, where its setters put their values, and which setters announce a change or send
 * telemetry. Each test gets a new store, telemetry recorder and settings object, changes something
 * through a setter, then looks at the getters, at signal spies, at a second QSettings on the same
 * file, or at the recorded signals. Plain setters store without announcing, while the shop theme
 * and the seasonal shortcut also report themselves.
 */
#include "library/widget_settings.h"

#include "platform/app_paths.h"
#include "platform/preferences.h"
#include "model/shop_theme.h"
#include "support/recording_telemetry.h"
#include "support/temp_home.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace halvane;

namespace {

// The member order matters, because C++ builds members from top to bottom and destroys them in
// reverse. The temporary home must exist before the preferences are opened, and the recorder and
// the settings both take the opened store by reference, so they have to come after it and go
// before it.
class WidgetSettingsTest : public ::testing::Test {
protected:
    test::TempHome home;
    std::unique_ptr<QSettings> preferences = Preferences::open();
    test::RecordingTelemetry telemetry{*preferences};
    WidgetSettings settings{*preferences, telemetry};
};

} // namespace

TEST_F(WidgetSettingsTest, DefaultsWithEmptyPreferences)
{
    // The raw values are the display strings themselves, so rewording one of these labels changes
    // the stored value too.
    EXPECT_EQ(settings.sourcePrefRaw(), QString::fromUtf8("自动检测（推荐）"));
    EXPECT_EQ(settings.themeRaw(), QString::fromUtf8("专辑卡"));
    EXPECT_EQ(settings.eqStyleRaw(), QString::fromUtf8("红黄绿 MP3 波形"));
    EXPECT_EQ(settings.sizeRaw(), QStringLiteral("M"));
    EXPECT_EQ(settings.layerRaw(), QString::fromUtf8("窗口置顶"));
    EXPECT_EQ(settings.finishRaw(), QString::fromUtf8("纯净高清"));
    EXPECT_EQ(settings.backdropRaw(), QString::fromUtf8("纯透明悬浮"));
    EXPECT_TRUE(settings.enableFlipSound());
    EXPECT_DOUBLE_EQ(settings.flipSoundVolume(), 0.78);
    EXPECT_EQ(settings.shopThemeRaw(), QStringLiteral("classic"));
    EXPECT_TRUE(settings.showSeasonalThemeShortcut());
    EXPECT_DOUBLE_EQ(settings.cornerRadius(), 16);
    EXPECT_TRUE(settings.enableAmbientGlow());
    EXPECT_FALSE(settings.enableLabsMultiPlatform());
    EXPECT_FALSE(settings.hasUserEnabledWidget());
    // With no position stored both coordinates read -1, so callers have to expect that value
    // before using them as a place on screen.
    EXPECT_DOUBLE_EQ(settings.windowX(), -1);
    EXPECT_DOUBLE_EQ(settings.windowY(), -1);
}

TEST_F(WidgetSettingsTest, WritesAreStoredUnderTheirKeysAtOnce)
{
    // A spy records only what is emitted after it is built, so both are set up before the first
    // write.
    QSignalSpy themeSpy(&settings, &WidgetSettings::themeRawChanged);
    QSignalSpy announced(&settings, &WidgetSettings::changed);
    settings.setThemeRaw(QString::fromUtf8("怀旧黑胶"));
    // Writing the value that is already there emits nothing, which is why two calls leave the
    // count at one.
    settings.setThemeRaw(QString::fromUtf8("怀旧黑胶"));
    settings.setFlipSoundVolume(0.5);
    settings.setWindowX(120);
    settings.setWindowY(48.5);
    settings.setEnableLabsMultiPlatform(true);
    EXPECT_EQ(themeSpy.count(), 1);
    EXPECT_EQ(announced.count(), 0);   // plain writes, the position included, announce nothing

    // A second store on the same file, as after a restart.
    QSettings reread(AppPaths::preferencesFile(), QSettings::IniFormat);
    // The keys are spelled out here on purpose: renaming one in the class would orphan values
    // users have already stored, and this would fail. A key need not match its setter, as
    // sd.flipVolume for the flip sound volume shows.
    EXPECT_EQ(reread.value(QStringLiteral("sd.theme")).toString(), QString::fromUtf8("怀旧黑胶"));
    EXPECT_DOUBLE_EQ(reread.value(QStringLiteral("sd.flipVolume")).toDouble(), 0.5);
    EXPECT_DOUBLE_EQ(reread.value(QStringLiteral("sd.windowY")).toDouble(), 48.5);
    EXPECT_TRUE(reread.value(QStringLiteral("sd.labsMultiPlatform")).toBool());

    // A second settings object must pick up what the first one wrote. This also covers the
    // horizontal position, whose key is not read directly above.
    WidgetSettings again(reread, telemetry);
    EXPECT_EQ(again.themeRaw(), QString::fromUtf8("怀旧黑胶"));
    EXPECT_DOUBLE_EQ(again.windowX(), 120);
}

TEST_F(WidgetSettingsTest, ShopThemeIsAnnouncedAndReported)
{
    QSignalSpy announced(&settings, &WidgetSettings::changed);
    settings.setShopTheme(ShopTheme::nordicSnow);
    EXPECT_EQ(settings.shopThemeRaw(), QStringLiteral("nordicSnow"));
    EXPECT_EQ(announced.count(), 1);
    // This has to stop the test on failure, since the next lines index the first element.
    ASSERT_EQ(telemetry.sent.size(), 1);
    EXPECT_EQ(telemetry.sent[0].type, QStringLiteral("shopThemeChanged"));
    EXPECT_EQ(telemetry.sent[0].value(QStringLiteral("theme")), QStringLiteral("nordicSnow"));
    // Telemetry values are strings, so the flag is compared with text and not with a bool.
    EXPECT_EQ(telemetry.sent[0].value(QStringLiteral("isSeasonal")), QStringLiteral("true"));

    settings.setShopTheme(ShopTheme::classic);
    EXPECT_EQ(telemetry.sent[1].value(QStringLiteral("isSeasonal")), QStringLiteral("false"));
}

TEST_F(WidgetSettingsTest, TurningTheSeasonalShortcutOffLeavesASeasonalTheme)
{
    settings.setShopTheme(ShopTheme::cozyFireplace);
    // Switching the shortcut off while a seasonal theme is active changes two settings in one
    // call: the flag, and the theme, which falls back to classic.
    settings.setSeasonalThemeShortcut(false);
    EXPECT_EQ(settings.shopThemeRaw(), QStringLiteral("classic"));
    EXPECT_FALSE(settings.showSeasonalThemeShortcut());
    EXPECT_EQ(telemetry.sent.last().type, QStringLiteral("seasonalThemeShortcutToggled"));
    EXPECT_EQ(telemetry.sent.last().value(QStringLiteral("enabled")), QStringLiteral("false"));

    settings.setSeasonalThemeShortcut(true);
    settings.setSeasonalThemeShortcut(false);   // classic stays classic; the signal is sent anyway
    EXPECT_EQ(settings.shopThemeRaw(), QStringLiteral("classic"));
    // One signal for choosing the theme and one for each of the three toggles make four. The
    // fallback to classic therefore sends no theme change of its own, which would have made five.
    EXPECT_EQ(telemetry.sent.size(), 4);
}

TEST_F(WidgetSettingsTest, ThemeSessionIsReportedOncePerRun)
{
    settings.setSeasonalThemeShortcut(false);
    // The toggle above has sent a signal itself, so the list is emptied to count only the session
    // reports.
    telemetry.sent.clear();
    settings.reportThemeSessionOnce();
    settings.reportThemeSessionOnce();
    ASSERT_EQ(telemetry.sent.size(), 1);
    const auto& signal = telemetry.sent[0];
    EXPECT_EQ(signal.type, QStringLiteral("shopThemeActive"));
    EXPECT_EQ(signal.value(QStringLiteral("theme")), QStringLiteral("classic"));
    EXPECT_EQ(signal.value(QStringLiteral("isSeasonal")), QStringLiteral("false"));
    EXPECT_EQ(signal.value(QStringLiteral("shortcutEnabled")), QStringLiteral("false"));
    EXPECT_TRUE(settings.didReportThemeSession());
}
