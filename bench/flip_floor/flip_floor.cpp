// The floor of a stage flip on a shown window: the start-up floors' window
// at the shop's size, with a row of eleven record cards that the arrow keys
// step like the shop's stage. Each card (its cover, border and shadow) is
// baked once as a picture, turned for the side cards; a step moves the row
// with the stage's index spring on a 16 ms timer, copies the stage's sky
// (a gradient baked once, as the shop's backdrop layer is) and places the
// pictures with plain affine transforms (scale and move), all drawn in
// bands of rows so that no fill wakes Qt's thread pool. No sound.
#include "floor_window/floor_window.h"
#include "ui_kit/banded_paint.h"
#include "ui_kit/spring.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QTransform>

#include <array>
#include <chrono>
#include <cmath>

using namespace halvane;

namespace {

constexpr int kShopWidth = 1120;
constexpr int kShopHeight = 670;
constexpr QRect kStageArea(0, 72, kShopWidth, 500);
constexpr double kSide = 282;
constexpr double kShadowMargin = 28;
constexpr int kBandRows = 20;
constexpr int kBackdropBandRows = 40;
constexpr int kRecords = 200;
// The row's spring runs in points of the centre card's move towards 0 (as
// the stage's centre card moves to 0), so it comes to rest after as many
// frames.
constexpr double kStepPoints = 178;

// A card and its shadow, turned by `degrees` about its vertical axis (the
// one projective draw, made once).
QPixmap bakedCard(double degrees)
{
    const double full = kSide + 2 * kShadowMargin;
    QPixmap picture(qCeil(full), qCeil(full + 10));
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const double radians = qDegreesToRadians(degrees);
    QTransform turn(std::cos(radians), 0, -std::sin(radians) / (2 * kSide), 0, 1, 0, 0, 0, 1);
    p.translate(full / 2, full / 2);
    p.setTransform(turn, true);
    QPainterPath card;
    card.addRoundedRect(QRectF(-kSide / 2, -kSide / 2, kSide, kSide), 18, 18);
    for (int ring = 10; ring > 0; --ring)
        p.fillPath(card.translated(0, 10), QColor(15, 23, 42, 4 + ring));
    QLinearGradient cover(-kSide / 2, -kSide / 2, kSide / 2, kSide / 2);
    cover.setColorAt(0, QColor(0xF9, 0x73, 0x16, 56));
    cover.setColorAt(1, QColor(0xE2, 0xE8, 0xF0));
    p.fillPath(card, cover);
    p.setPen(QPen(QColor(255, 255, 255, 217), 1.4));
    p.drawPath(card);
    return picture;
}

// The sky behind the cards, baked once: where a card moved from, the
// backdrop is drawn again.
QImage bakedBackdrop()
{
    QImage sky(kStageArea.size(), QImage::Format_RGB32);
    QPainter p(&sky);
    QLinearGradient gradient(0, 0, 0, sky.height());
    gradient.setColorAt(0, QColor(0xF1, 0xF5, 0xFB));
    gradient.setColorAt(1, QColor(0xF8, 0xF4, 0xEE));
    p.fillRect(sky.rect(), gradient);
    return sky;
}

// The pose of a card `rel` records from the centre (fractional while the
// row moves), as the stage's table gives it at whole steps.
struct Pose {
    double scale;
    double x;
    double y;
    double opacity;
};

Pose poseAt(double rel)
{
    const double a = std::abs(rel);
    const double sign = rel < 0 ? -1 : 1;
    if (a < 1) {
        return {1.04 + (0.88 - 1.04) * a, sign * 178 * a, -10 + 18 * a, 1 + (0.74 - 1) * a};
    }
    return {std::max(0.88 - 0.04 * (a - 1), 0.76), sign * (178 + 76 * (a - 1)), 8, std::max(0.9 - 0.16 * a, 0.24)};
}

class AffineStage final : public QWidget {
public:
    explicit AffineStage(QWidget* parent)
        : QWidget(parent)
        , m_pictures{bakedCard(54), bakedCard(0), bakedCard(-54)}
        , m_backdrop(bakedBackdrop())
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::StrongFocus);
        setGeometry(kStageArea);
        m_frames.setTimerType(Qt::PreciseTimer);
        m_frames.setInterval(16);
        connect(&m_frames, &QTimer::timeout, this, &AffineStage::frame);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const int delta = event->key() == Qt::Key_Right ? 1 : event->key() == Qt::Key_Left ? -1 : 0;
        if (delta == 0)
            return QWidget::keyPressEvent(event);
        const int centre = std::clamp(m_centre + delta, 0, kRecords - 1);
        // The row springs from where it is (speed kept) to rest on the new centre.
        const double velocity = m_offset.velocity();
        m_offset.reset(m_offset.position() + (centre - m_centre) * kStepPoints);
        m_offset.setTarget(0);
        m_offset.setVelocity(velocity);
        m_centre = centre;
        if (!m_frames.isActive()) {
            m_clock.start();
            m_frames.start();
        }
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        paintInBands(p, rect(), kBackdropBandRows, [&] { p.drawImage(0, 0, m_backdrop); });
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const double position = m_centre - m_offset.position() / kStepPoints;
        const int nearest = int(std::lround(position));
        const QPointF centre = QRectF(rect()).center();
        // Outer cards first, the centre card last (on top).
        for (int distance = 6; distance >= 0; --distance) {
            for (const int index : {nearest - distance, nearest + distance}) {
                if (index < 0 || index >= kRecords)
                    continue;
                const double rel = index - position;
                if (std::abs(rel) > 5.5)
                    continue;
                const Pose pose = poseAt(rel);
                const QPixmap& picture = m_pictures[std::abs(rel) < 0.5 ? 1 : (rel < 0 ? 0 : 2)];
                const QTransform place = QTransform::fromScale(pose.scale, pose.scale)
                    * QTransform::fromTranslate(centre.x() + pose.x, centre.y() + pose.y);
                const QRectF at(-picture.width() / 2.0, -picture.width() / 2.0, picture.width(), picture.height());
                p.setOpacity(pose.opacity);
                paintInBands(p, place.mapRect(at).toAlignedRect(), kBandRows, [&] {
                    p.setTransform(place);
                    p.drawPixmap(at.topLeft(), picture);
                });
                p.resetTransform();
                if (distance == 0)
                    break;
            }
        }
    }

private:
    void frame()
    {
        const double dt = std::min(0.1, m_clock.restart() / 1000.0);
        m_offset.advance(dt);
        update();
        if (m_offset.isSettled())
            m_frames.stop();
    }

    std::array<QPixmap, 3> m_pictures;
    QImage m_backdrop;
    // How far (in points of the centre card's move) the row still has to go.
    Spring m_offset{{0.34, 0.82}, 0};
    int m_centre = 0;
    QTimer m_frames;
    QElapsedTimer m_clock;
};

} // namespace

int main(int argc, char** argv)
{
    const auto mainEntered = std::chrono::steady_clock::now();
    return bench::runFloorWindow(argc, argv, mainEntered, [](bench::FloorWindow& window) {
        window.resize(kShopWidth, kShopHeight);
        window.setWindowTitle(QStringLiteral("Flip floor"));
        auto* stage = new AffineStage(&window);
        stage->show();
        stage->setFocus();
    });
}
