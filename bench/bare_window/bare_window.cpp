// The floor of the start-up benchmark: a program on the application's
// libraries that shows one window whose first frame draws Chinese and Latin
// text and one rounded card, with the application's start-up probe compiled
// in.
#include "app/startup_probe.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <chrono>

namespace {

class FloorWindow final : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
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
    }
};

} // namespace

int main(int argc, char** argv)
{
    const auto mainEntered = std::chrono::steady_clock::now();
    QApplication app(argc, argv);
    halvane::StartupProbe::installIfAsked(mainEntered);
    FloorWindow window;
    window.resize(1200, 800);
    window.show();
    return app.exec();
}
