#pragma once

#include <QAction>
#include <QImage>
#include <QMenu>

namespace halvane::test {

// Where the first ink of each row of `menu` starts, from the menu as it is
// drawn: a tick or check box in front of a row's text starts its ink well
// left of where a row of text alone starts.
inline QList<int> menuRowInkStarts(QMenu& menu)
{
    menu.ensurePolished();
    menu.adjustSize();
    const QImage picture = menu.grab().toImage();
    const QColor background = picture.pixelColor(picture.width() / 2, 2);
    QList<int> starts;
    for (QAction* row : menu.actions()) {
        const QRect rect = menu.actionGeometry(row);
        int start = rect.right();
        for (int x = rect.left() + 2; x < rect.right() && start == rect.right(); ++x) {
            for (int y = rect.top() + 2; y < rect.bottom() - 1; ++y) {
                if (qAbs(picture.pixelColor(x, y).lightness() - background.lightness()) > 60) {
                    start = x;
                    break;
                }
            }
        }
        starts.append(start);
    }
    return starts;
}

} // namespace halvane::test
