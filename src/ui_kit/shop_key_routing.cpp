/*
 * Maps key presses to window actions by stateless lookup, with text editing checked before any
 * window shortcut.
 */
#include "ui_kit/shop_key_routing.h"

#include <Qt>

namespace halvane {

ShopKeyAction routeShopKeyPress(int qtKey, bool textFieldFocused)
{
    // This test comes first: in the switch below, Return would play and the arrows would step
    // while the user types.
    if (textFieldFocused)
        return qtKey == Qt::Key_Escape ? ShopKeyAction::endTextEdit : ShopKeyAction::normal;
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return ShopKeyAction::playCurrent;
    case Qt::Key_Escape:
        return ShopKeyAction::closeOrCollapse;
    case Qt::Key_Left:
    case Qt::Key_Right:
        return ShopKeyAction::arrow;
    default:
        return ShopKeyAction::normal;
    }
}

int arrowDirection(int qtKey)
{
    if (qtKey == Qt::Key_Left)
        return -1;
    if (qtKey == Qt::Key_Right)
        return 1;
    return 0;
}

} // namespace halvane
