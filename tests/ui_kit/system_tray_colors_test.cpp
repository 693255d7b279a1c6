#include "ui_kit/system_tray_colors.h"

#include "platform/x11_root_messages.h"
#include "support/virtual_x_display.h"
#include "support/x_round_trip.h"

#include <xcb/xcb.h>

#include <gtest/gtest.h>

using namespace halvane;

namespace {

// A system tray of the test's own: a window that owns the tray selection of
// screen 0 and may carry the colours property.
class FakeTrayOwner {
public:
    explicit FakeTrayOwner(const QByteArray& display)
    {
        m_connection = xcb_connect(display.constData(), nullptr);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        xcb_set_selection_owner(m_connection, m_window, atom("_NET_SYSTEM_TRAY_S0"), XCB_CURRENT_TIME);
        test::x11RoundTrip(m_connection);
    }
    // The server drops a closed connection's windows whenever it notices the
    // close: the window goes (and the selection with it) before the test reads on.
    ~FakeTrayOwner()
    {
        xcb_destroy_window(m_connection, m_window);
        test::x11RoundTrip(m_connection);
        xcb_disconnect(m_connection);
    }
    FakeTrayOwner(const FakeTrayOwner&) = delete;
    FakeTrayOwner& operator=(const FakeTrayOwner&) = delete;

    void setColors(const QList<quint32>& values, xcb_atom_t type = XCB_ATOM_CARDINAL)
    {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, atom("_NET_SYSTEM_TRAY_COLORS"), type, 32,
                            quint32(values.size()), values.constData());
        test::x11RoundTrip(m_connection);
    }

private:
    xcb_atom_t atom(const char* name) { return internX11Atom(m_connection, name); }

    xcb_connection_t* m_connection;
    xcb_window_t m_window;
};

} // namespace

// The tray's colours are read from its selection owner where it gives all
// twelve values; no tray, no property or a malformed one give none.
TEST(SystemTrayColorsTest, ReadFromTheTraysSelectionOwnerWhereGiven)
{
    test::VirtualXDisplay display;
    ASSERT_FALSE(display.name().isEmpty());
    xcb_connection_t* app = xcb_connect(display.name().constData(), nullptr);
    ASSERT_EQ(xcb_connection_has_error(app), 0);

    EXPECT_EQ(readSystemTrayColors(app, 0), std::nullopt) << "no tray";
    {
        FakeTrayOwner tray(display.name());
        EXPECT_EQ(readSystemTrayColors(app, 0), std::nullopt) << "a tray without colours";

        // A light panel's dark foreground; error, warning, success.
        tray.setColors({0x2020, 0x2020, 0x2424, 0xcccc, 0, 0, 0xffff, 0x9999, 0, 0, 0x8080, 0});
        const std::optional<SystemTrayColors> colors = readSystemTrayColors(app, 0);
        ASSERT_TRUE(colors.has_value());
        EXPECT_EQ(colors->foreground.rgb(), qRgb(0x20, 0x20, 0x24));
        EXPECT_EQ(colors->error.rgb(), qRgb(0xcc, 0, 0));
        EXPECT_EQ(colors->warning.rgb(), qRgb(0xff, 0x99, 0));
        EXPECT_EQ(colors->success.rgb(), qRgb(0, 0x80, 0));
        EXPECT_EQ(readSystemTrayColors(app, 1), std::nullopt) << "another screen's tray";

        tray.setColors({0xffff, 0xffff, 0xffff});
        EXPECT_EQ(readSystemTrayColors(app, 0), std::nullopt) << "too few values";
        tray.setColors(QList<quint32>(12, 0xffff), XCB_ATOM_INTEGER);
        EXPECT_EQ(readSystemTrayColors(app, 0), std::nullopt) << "values of another type";
    }
    EXPECT_EQ(readSystemTrayColors(app, 0), std::nullopt) << "the tray has gone";
    xcb_disconnect(app);
}

TEST(SystemTrayColorsTest, OffX11ThereAreNone)
{
    EXPECT_EQ(systemTrayColors(), std::nullopt);
}
