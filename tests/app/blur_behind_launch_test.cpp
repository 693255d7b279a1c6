// Blur behind windows, where the window manager offers it: the real
// application on a display whose root lists (or does not list)
// `_KDE_NET_WM_BLUR_BEHIND_REGION` in `_NET_SUPPORTED`, with a compositor.
#include "desktop_app_session.h"

#include <QProcess>
#include <QRegion>

#include <gtest/gtest.h>

using namespace halvane::test;

namespace {

constexpr const char* kBlurRegion = "_KDE_NET_WM_BLUR_BEHIND_REGION";

// The rectangles of a blur property (x, y, width, height each).
QRegion blurRects(const QList<quint32>& values)
{
    QRegion region;
    for (qsizetype i = 0; i + 3 < values.size(); i += 4)
        region += QRect(int(values[i]), int(values[i + 1]), int(values[i + 2]), int(values[i + 3]));
    return region;
}

// A compositing manager on the session's display, ended with the object.
class Compositor {
public:
    explicit Compositor(const QByteArray& display)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        m_process.setProcessEnvironment(env);
        m_process.start(QStringLiteral("xcompmgr"), {});
    }
    ~Compositor()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished();
    }
    bool started() { return m_process.waitForStarted(5000); }

private:
    QProcess m_process;
};

} // namespace

// Where blur is offered over a compositor, the lyric strip asks for it over
// its body (inside the panel, not its see-through margin) and the settings
// window over all of itself (an empty list); where it is not, or where the
// window manager lists it but nothing composites, neither window carries the
// property.
TEST(BlurBehindLaunchTest, TheStripAndTheSettingsWindowAskForBlurExactlyWhereItIsOffered)
{
    struct Desktop {
        const char* name;
        bool listed;
        bool composited;
    };
    for (const Desktop desktop : {Desktop{"offered", true, true}, Desktop{"not listed", false, true},
                                  Desktop{"listed, nothing composites", true, false}}) {
        SCOPED_TRACE(desktop.name);
        const bool offered = desktop.listed && desktop.composited;
        DesktopAppSession app("sd.theme=歌词条\n");
        ASSERT_TRUE(app.ready());
        std::optional<Compositor> compositor;
        if (desktop.composited) {
            compositor.emplace(app.display());
            ASSERT_TRUE(compositor->started()) << "xcompmgr (scripts/setup installs it)";
            // The application looks for one as its windows show.
            ASSERT_TRUE(eventually([&] { return app.windows().compositing(); }));
        }
        // The application reads it when a window shows.
        if (desktop.listed)
            app.windows().announceSupported(kBlurRegion);
        ASSERT_TRUE(app.start());
        ASSERT_TRUE(app.pressKey(app.shopWindow(), QStringLiteral("Escape")));
        ASSERT_TRUE(eventually([&] { return app.widgetWindow() != 0 && app.windows().isViewable(app.widgetWindow()); },
                               DesktopAppSession::kStartMs));
        const quint32 widget = app.widgetWindow();
        const QSize panel = app.windows().size(widget);
        if (offered) {
            std::optional<QList<quint32>> strip;
            ASSERT_TRUE(eventually([&] { return (strip = app.windows().cardinals(widget, kBlurRegion)).has_value(); }));
            const QRegion body = blurRects(*strip);
            ASSERT_FALSE(body.isEmpty());
            EXPECT_TRUE(QRect(QPoint(0, 0), panel).contains(body.boundingRect()));
            EXPECT_TRUE(body.contains(QPoint(panel.width() / 2, panel.height() / 2)));   // the strip's middle
            EXPECT_FALSE(body.contains(QPoint(2, 2)));                                    // not the margin
            EXPECT_LT(body.boundingRect().height(), panel.height() / 2);                  // the strip alone
        } else {
            EXPECT_EQ(app.windows().cardinals(widget, kBlurRegion), std::nullopt);
        }

        // "系统设置", the sixth entry of the widget's right-click menu.
        ASSERT_TRUE(app.click(widget, 3));
        ASSERT_TRUE(eventually([&] { return app.windows().popupShown() && app.windows().keyboardGrabbedElsewhere(); }));
        for (int i = 0; i < 6; ++i)
            ASSERT_TRUE(app.xdotool({QStringLiteral("key"), QStringLiteral("Down")}));
        ASSERT_TRUE(app.xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
        quint32 settings = 0;
        ASSERT_TRUE(eventually([&] {
            settings = app.windows().managedWindow(QByteArrayLiteral("Halvane 系统设置"));
            return settings != 0 && app.windows().isViewable(settings);
        }, DesktopAppSession::kStartMs));
        if (offered)
            EXPECT_EQ(app.windows().cardinals(settings, kBlurRegion), QList<quint32>());   // the whole window
        else
            EXPECT_EQ(app.windows().cardinals(settings, kBlurRegion), std::nullopt);
    }
}
