/*
 * Finds the X11 connection and screen number, and sets or removes a window's shape. A region in
 * logical units passes through devicePixelRects before it goes to the server, which counts in
 * device pixels.
 */
#include "ui_kit/x11_window_shape.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QRegion>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace halvane {

xcb_connection_t* x11Connection()
{
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

int x11ScreenNumber()
{
    const QByteArray display = qgetenv("DISPLAY");
    const int colon = display.lastIndexOf(':');
    // Searching after the last colon skips dots in a host name: "my.host:0.1" gives 1, ":0" gives
    // 0.
    const int dot = display.indexOf('.', colon + 1);
    if (colon < 0 || dot < 0)
        return 0;
    bool ok = false;
    const int screen = display.mid(dot + 1).toInt(&ok);
    return ok && screen >= 0 ? screen : 0;
}

QList<QRect> devicePixelRects(const QRegion& region, double scale)
{
    QList<QRect> rects;
    for (const QRect& rect : region) {
        const int left = int(std::floor(rect.left() * scale));
        const int top = int(std::floor(rect.top() * scale));
        // QRect::right() is the last column inside, hence the + 1. At scale 1.5, x 1 and width 3
        // give left 1 and right 6, so width 5.
        const int right = int(std::ceil((rect.right() + 1) * scale));
        const int bottom = int(std::ceil((rect.bottom() + 1) * scale));
        rects.append(QRect(left, top, right - left, bottom - top));
    }
    return rects;
}

void setWindowShape(QWidget& window, WindowShapeKind kind, const std::optional<QRegion>& region)
{
    xcb_connection_t* connection = x11Connection();
    // winId() on a widget not yet created would force its native window into being.
    if (!connection || !window.isWindow() || !window.testAttribute(Qt::WA_WState_Created))
        return;
    const auto id = xcb_window_t(window.winId());
    const xcb_shape_kind_t shapeKind = kind == WindowShapeKind::bounding ? XCB_SHAPE_SK_BOUNDING : XCB_SHAPE_SK_INPUT;
    // No region removes the shape; an empty region goes on below and sends zero rectangles, which
    // leaves an empty shape.
    if (!region) {
        xcb_shape_mask(connection, XCB_SHAPE_SO_SET, shapeKind, id, 0, 0, XCB_NONE);
        xcb_flush(connection);
        return;
    }
    std::vector<xcb_rectangle_t> rects;
    for (const QRect& rect : devicePixelRects(*region, window.devicePixelRatioF()))
        rects.push_back({int16_t(rect.x()), int16_t(rect.y()), uint16_t(rect.width()), uint16_t(rect.height())});
    // Unsorted promises the server nothing about order or overlap, and rectangles grown outwards
    // can overlap.
    xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, shapeKind, XCB_CLIP_ORDERING_UNSORTED, id, 0, 0,
                         uint32_t(rects.size()), rects.data());
    xcb_flush(connection);
}

} // namespace halvane
