#include "ui_kit/x11_blur_behind.h"

#include "platform/x11_root_messages.h"
#include "support/virtual_x_display.h"
#include "support/x_window_property.h"
#include "ui_kit/blur_behind.h"
#include "ui_kit/x11_window_shape.h"

#include <QRegion>
#include <QWidget>

#include <gtest/gtest.h>

#include <xcb/xcb.h>


using namespace halvane;

namespace {

// A display of the test's own, a plain window on it, and the root window's
// `_NET_SUPPORTED` written as a window manager would.
class BlurBehindDisplay {
public:
    BlurBehindDisplay()
    {
        int screen = 0;
        connection = xcb_connect(display.name().constData(), &screen);
        root = x11RootWindow(connection);
        window = xcb_generate_id(connection);
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, root, 0, 0, 270, 360, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_flush(connection);
    }
    ~BlurBehindDisplay() { xcb_disconnect(connection); }
    BlurBehindDisplay(const BlurBehindDisplay&) = delete;
    BlurBehindDisplay& operator=(const BlurBehindDisplay&) = delete;

    void announce(bool blur)
    {
        QList<xcb_atom_t> atoms{internX11Atom(connection, "_NET_WM_STATE"), internX11Atom(connection, "_NET_ACTIVE_WINDOW")};
        if (blur)
            atoms.insert(1, internX11Atom(connection, "_KDE_NET_WM_BLUR_BEHIND_REGION"));
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root, internX11Atom(connection, "_NET_SUPPORTED"),
                            XCB_ATOM_ATOM, 32, uint32_t(atoms.size()), atoms.constData());
        xcb_flush(connection);
    }

    // The window's blur property: none when it lacks one.
    std::optional<QList<quint32>> blurProperty()
    {
        return test::x11Cardinals(connection, window, internX11Atom(connection, "_KDE_NET_WM_BLUR_BEHIND_REGION"));
    }

    bool request(const std::optional<QList<QRect>>& rects)
    {
        const bool asked = requestBlurBehind(connection, window, rects);
        xcb_flush(connection);
        return asked;
    }

    test::VirtualXDisplay display;
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    xcb_window_t window = 0;
};

} // namespace

// The blur property is on the window exactly while the window manager lists
// it in `_NET_SUPPORTED`: as the rectangles asked for, as an empty list for
// the whole window, and gone for an empty region or once it is not offered.
TEST(X11BlurBehind, ThePropertyIsSetExactlyWhenTheWindowManagerOffersIt)
{
    BlurBehindDisplay x;
    ASSERT_FALSE(x.display.name().isEmpty());
    const QList<QRect> card{QRect(14, 14, 242, 2), QRect(12, 16, 246, 328)};

    EXPECT_FALSE(blurBehindOffered(x.connection)) << "no window manager";
    EXPECT_FALSE(x.request(card));
    EXPECT_EQ(x.blurProperty(), std::nullopt);

    x.announce(false);
    EXPECT_FALSE(blurBehindOffered(x.connection));
    EXPECT_FALSE(x.request(card));
    EXPECT_FALSE(x.request(std::nullopt));
    EXPECT_EQ(x.blurProperty(), std::nullopt);

    x.announce(true);
    EXPECT_TRUE(blurBehindOffered(x.connection));
    EXPECT_TRUE(x.request(card));
    EXPECT_EQ(x.blurProperty(), (QList<quint32>{14, 14, 242, 2, 12, 16, 246, 328}));
    EXPECT_TRUE(x.request(std::nullopt));   // the whole window
    EXPECT_EQ(x.blurProperty(), QList<quint32>());
    EXPECT_FALSE(x.request(QList<QRect>()));   // nothing to blur
    EXPECT_EQ(x.blurProperty(), std::nullopt);

    EXPECT_TRUE(x.request(card));
    x.announce(false);   // a window manager without blur took over
    EXPECT_FALSE(x.request(card));
    EXPECT_EQ(x.blurProperty(), std::nullopt);
}

TEST(X11BlurBehind, RegionsBecomeWholeDevicePixels)
{
    QRegion region(QRect(0, 0, 10, 4));
    region += QRect(3, 4, 5, 1);
    EXPECT_EQ(devicePixelRects(region, 1.0), (QList<QRect>{QRect(0, 0, 10, 4), QRect(3, 4, 5, 1)}));
    EXPECT_EQ(devicePixelRects(QRegion(1, 1, 3, 1), 1.5), QList<QRect>{QRect(1, 1, 5, 2)});
}

// Off X11 (here the offscreen platform) nothing is asked for and the views
// keep their fill.
TEST(X11BlurBehind, OffX11NothingIsAskedFor)
{
    QWidget window;
    new BlurBehind(window);
    window.resize(100, 80);
    window.show();
    EXPECT_FALSE(requestBlurBehind(window, std::nullopt));
    EXPECT_FALSE(BlurBehind::isOffered());
}
