// The record shop window is placed once, before it is mapped: from the moment
// the window manager (openbox) maps its frame until the application has
// painted its first frame and settled, the frame never moves, and every
// launch puts it at the same place.
#include "desktop_app_session.h"

#include <QHash>
#include <QList>
#include <QPoint>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <optional>

using namespace halvane::test;

namespace {

constexpr int kPlacedLaunches = 5;

// The top-level windows of the display (the frames the window manager puts
// around its clients) as the test sees them come and go: every position each
// was given and how many of those it had been given when it was mapped.
class FrameWatch {
public:
    struct Frame {
        QList<QPoint> positions;
        std::optional<qsizetype> mappedAfter;   // positions given before the map
    };

    explicit FrameWatch(const QByteArray& display)
    {
        int screenNumber = 0;
        m_connection = xcb_connect(display.constData(), &screenNumber);
        if (xcb_connection_has_error(m_connection))
            return;
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
        for (int i = 0; i < screenNumber && screens.rem; ++i)
            xcb_screen_next(&screens);
        m_root = screens.rem ? screens.data->root : 0;
        const quint32 mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection);
    }
    ~FrameWatch() { xcb_disconnect(m_connection); }
    FrameWatch(const FrameWatch&) = delete;
    FrameWatch& operator=(const FrameWatch&) = delete;

    // Takes in what happened since the last call.
    void update()
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            switch (event->response_type & 0x7f) {
            case XCB_CREATE_NOTIFY: {
                const auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event);
                if (created->parent == m_root)
                    m_frames[created->window] = Frame{{QPoint(created->x, created->y)}, std::nullopt};
                break;
            }
            case XCB_CONFIGURE_NOTIFY: {
                const auto* configured = reinterpret_cast<xcb_configure_notify_event_t*>(event);
                if (configured->event == m_root && m_frames.contains(configured->window))
                    m_frames[configured->window].positions.append(QPoint(configured->x, configured->y));
                break;
            }
            case XCB_MAP_NOTIFY: {
                const auto* mapped = reinterpret_cast<xcb_map_notify_event_t*>(event);
                const auto frame = m_frames.find(mapped->window);
                if (mapped->event == m_root && frame != m_frames.end() && !frame->mappedAfter)
                    frame->mappedAfter = frame->positions.size();
                break;
            }
            default:
                break;
            }
            std::free(event);
        }
    }

    // The top-level window that holds `client`, 0 when there is none.
    quint32 frameOf(quint32 client) const
    {
        quint32 window = client;
        while (window) {
            xcb_query_tree_reply_t* tree =
                xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr);
            const quint32 parent = tree ? tree->parent : 0;
            std::free(tree);
            if (parent == m_root)
                return window;
            window = parent;
        }
        return 0;
    }

    std::optional<Frame> frame(quint32 window) const
    {
        const auto found = m_frames.constFind(window);
        return found == m_frames.cend() ? std::nullopt : std::optional(*found);
    }

private:
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    QHash<quint32, Frame> m_frames;
};

} // namespace

TEST(ShopPlacementLaunchTest, TheShopIsMappedWhereItStaysAndAtTheSamePlaceEveryLaunch)
{
    DesktopAppSession app;
    ASSERT_TRUE(app.ready());
    std::optional<QPoint> firstPlace;
    for (int launch = 1; launch <= kPlacedLaunches; ++launch) {
        FrameWatch watch(app.display());
        quint32 shopFrame = 0;
        // The idle probe ends the application a while after its first frame,
        // once its start-up work has settled.
        ASSERT_TRUE(app.runWithProbe("idle", [&] {
            watch.update();
            if (!shopFrame) {
                if (const quint32 shop = app.shopWindow())
                    shopFrame = watch.frameOf(shop);
            }
        })) << "launch " << launch;
        ASSERT_NE(shopFrame, 0u) << "launch " << launch << ": no shop window was managed";
        const std::optional<FrameWatch::Frame> frame = watch.frame(shopFrame);
        ASSERT_TRUE(frame && frame->mappedAfter && *frame->mappedAfter > 0) << "launch " << launch;

        const QPoint mappedAt = frame->positions.at(*frame->mappedAfter - 1);
        for (qsizetype i = *frame->mappedAfter; i < frame->positions.size(); ++i)
            EXPECT_EQ(frame->positions.at(i), mappedAt)
                << "launch " << launch << ": the shop moved after it was mapped";
        if (!firstPlace)
            firstPlace = mappedAt;
        EXPECT_EQ(mappedAt, *firstPlace) << "launch " << launch << ": the shop was mapped elsewhere";
    }
}
