/*
 * Paints a fixed 1200 by 800 scene straight from pixel coordinates, with no child widgets or
 * layout. showRecords stores the titles and asks for a repaint; paintEvent then draws the backdrop
 * and the centred card, and passes its painter on for the record row. runFloorWindow ties this to
 * an application and its event loop.
 */
#include "floor_window.h"

#include "app/startup_probe.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

namespace halvane::bench {

FloorWindow::FloorWindow()
{
    resize(1200, 800);
}

void FloorWindow::showRecords(QStringList titles)
{
    m_records = std::move(titles);
    // Longer lists are cut because the row has room for no more: card 10 starts at 18 + 10 * 106 =
    // 1078 and ends at 1174, inside the 1200 pixel width.
    if (m_records.size() > kRecordCards)
        m_records.resize(kRecordCards);
    update();
}

void FloorWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(0xF4, 0xF1, 0xEA));
    QPainterPath card;
    card.addRoundedRect(QRectF(450, 250, 300, 300), 18, 18);
    painter.fillPath(card, QColor(0x2B, 0x2B, 0x33));
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(22);
    painter.setFont(font);
    painter.drawText(QRectF(470, 470, 260, 30), Qt::AlignLeft, QStringLiteral("夜空中最亮的星"));
    painter.drawText(QRectF(470, 505, 260, 30), Qt::AlignLeft, QStringLiteral("Record Shop 唱片行"));
    paintRecords(painter);
}

// Relies on the white pen and antialiasing that paintEvent has already set on the painter; with no
// records it draws nothing.
void FloorWindow::paintRecords(QPainter& painter) const
{
    QFont font = painter.font();
    font.setPixelSize(12);
    painter.setFont(font);
    const qreal side = 96;
    for (int i = 0; i < m_records.size(); ++i) {
        const QRectF cardRect(18 + i * (side + 10), 600, side, side);
        QPainterPath card;
        card.addRoundedRect(cardRect, 8, 8);
        painter.fillPath(card, QColor(0x3A + 8 * i, 0x33, 0x44));
        painter.drawText(cardRect.adjusted(6, 6, -6, -6), Qt::AlignLeft | Qt::AlignBottom | Qt::TextWordWrap,
                         m_records.at(i));
    }
}

int runFloorWindow(int argc, char** argv, std::chrono::steady_clock::time_point mainEntered,
                   const std::function<void(FloorWindow&)>& shown)
{
    QApplication app(argc, argv);
    StartupProbe::installIfAsked(mainEntered);
    FloorWindow window;
    window.show();
    // Runs before the event loop starts, so work that other threads queue to the window waits
    // until exec.
    if (shown)
        shown(window);
    return app.exec();
}

} // namespace halvane::bench
