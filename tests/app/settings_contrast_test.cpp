#include "app/settings_window.h"

#include "library/widget_settings.h"
#include "support/temp_home.h"
#include "support/ui/faint_text.h"

#include "settings_fakes.h"

#include <QStyle>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace halvane;

namespace {

struct PaletteCase {
    const char* name;
    QPalette palette;
};

QList<PaletteCase> desktopPalettes()
{
    return {{"light", QApplication::style()->standardPalette()},
            {"dark", test::darkDesktopPalette()},
            {"darker", test::darkerDesktopPalette()}};
}

} // namespace

// The window's buttons read at 4.5:1 against the bevel the style really
// paints under their labels (the accent "清空并重新连接" included), and the
// folder row's remove mark stands out at 3:1 from the window behind it, on a
// light desktop palette and on two dark ones.
TEST(SettingsContrastTest, ButtonLabelsAndTheRemoveMarkReadOnTheirStylesSurface)
{
    for (const PaletteCase& c : desktopPalettes()) {
        SCOPED_TRACE(c.name);
        test::ScopedAppPalette palette(c.palette);
        test::TempHome home;
        test::SettingsDependencies deps;
        deps.localMusic.folders = {QUrl::fromLocalFile(home.path())};
        WidgetSettings settings{*deps.preferences, deps.telemetry};
        SettingsWindow window(deps.dependencies(settings));
        window.present();
        QCoreApplication::processEvents();

        const QList<test::FaintText> faint = test::faintButtons(window.view());
        EXPECT_TRUE(faint.isEmpty()) << test::describe(faint);

        QToolButton* remove = nullptr;
        for (QToolButton* button : window.view().findChildren<QToolButton*>()) {
            if (button->toolTip() == QStringLiteral("移除该目录"))
                remove = button;
        }
        ASSERT_NE(remove, nullptr);
        const QImage mark =
            window.view().grab(QRect(remove->mapTo(&window.view(), QPoint(0, 0)), remove->size())).toImage();
        EXPECT_GE(test::markContrast(mark), 3.0);
    }
}
