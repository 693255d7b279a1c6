#pragma once

namespace halvane {

// What a key press in the record shop window does.
enum class ShopKeyAction {
    normal,        // the focused view handles it
    playCurrent,   // Return, keypad Enter
    closeOrCollapse,   // Esc
    arrow,         // left or right: step, and hold to flip fast
    endTextEdit,   // Esc in a text field ends the edit and nothing else
};

// `qtKey` a Qt::Key; `textFieldFocused` while a text field is being edited:
// then the field keeps its keys (arrows move the cursor, Return is its own).
ShopKeyAction routeShopKeyPress(int qtKey, bool textFieldFocused);

// The arrow direction of a Qt key: -1 for left, +1 for right, 0 otherwise.
int arrowDirection(int qtKey);

} // namespace halvane
