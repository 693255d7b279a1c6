/*
 * Asks the window manager for blur by writing a property on the window, after looking the
 * property's atom up in the root window's list of supported ones. The widget overload turns its
 * region into device pixels, passes it to the xcb overload and flushes. Support is read again on
 * each request, so the answer follows the window manager running at that moment.
 */
#include "ui_kit/x11_blur_behind.h"

#include "platform/x11_root_messages.h"
#include "ui_kit/x11_window_shape.h"

#include <QRegion>
#include <QWidget>

#include <cstdint>
#include <vector>

namespace halvane {

namespace {

constexpr uint32_t kMaxSupported = 4096;
constexpr const char* kBlurRegion = "_KDE_NET_WM_BLUR_BEHIND_REGION";

// Whether the window manager lists the blur atom `blur` as supported.
bool blurAtomSupported(xcb_connection_t* connection, xcb_atom_t blur)
{
    const xcb_atom_t supported = internX11Atom(connection, "_NET_SUPPORTED");
    if (blur == XCB_ATOM_NONE || supported == XCB_ATOM_NONE)
        return false;
    return x11Property32(connection, x11RootWindow(connection), supported, XCB_ATOM_ATOM, kMaxSupported).contains(blur);
}

} // namespace

bool blurBehindOffered(xcb_connection_t* connection)
{
    return connection && blurAtomSupported(connection, internX11Atom(connection, kBlurRegion));
}

bool requestBlurBehind(xcb_connection_t* connection, xcb_window_t window, const std::optional<QList<QRect>>& rects)
{
    if (!connection || window == 0)
        return false;
    const xcb_atom_t blur = internX11Atom(connection, kBlurRegion);
    if (blur == XCB_ATOM_NONE)
        return false;
    // An empty list has to be caught here: written out, it would be a property without numbers,
    // which asks for blur under the whole window.
    if (!blurAtomSupported(connection, blur) || (rects && rects->isEmpty())) {
        xcb_delete_property(connection, window, blur);
        return false;
    }
    std::vector<uint32_t> values;
    // No list at all leaves the values empty, which is the whole-window request; a rectangle at
    // 10, 20 of 300 by 40 adds those four numbers in that order.
    for (const QRect& rect : rects.value_or(QList<QRect>())) {
        values.insert(values.end(), {uint32_t(rect.x()), uint32_t(rect.y()), uint32_t(rect.width()),
                                     uint32_t(rect.height())});
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, blur, XCB_ATOM_CARDINAL, 32,
                        uint32_t(values.size()), values.data());
    return true;
}

bool requestBlurBehind(QWidget& window, const std::optional<QRegion>& region)
{
    xcb_connection_t* connection = x11Connection();
    // winId would create a native window for a widget that has none, so this is checked before it
    // is called.
    if (!connection || !window.isWindow() || !window.testAttribute(Qt::WA_WState_Created))
        return false;
    std::optional<QList<QRect>> rects;
    if (region)
        rects = devicePixelRects(*region, window.devicePixelRatioF());
    const bool asked = requestBlurBehind(connection, xcb_window_t(window.winId()), rects);
    // xcb holds requests back in a buffer; the flush also runs when the result is false, because a
    // deletion may be waiting there.
    xcb_flush(connection);
    return asked;
}

} // namespace halvane
