#include "ui_kit/perspective.h"
#include "ui_kit/projected_pieces.h"

#include "support/ui/image_difference.h"
#include "support/ui/test_canvas.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include <gtest/gtest.h>

namespace halvane {
namespace {

const QRectF kPieceCard(-141, -141, 282, 282);

// A card picture with rounded, transparent corners, a diagonal gradient and
// thin stripes (where sampling the wrong neighbours shows), smaller than the
// card it is drawn into, as a turning stage card is.
QPixmap piecesCardPicture()
{
    QPixmap picture(169, 169);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 169, 169);
    fill.setColorAt(0, QColor(230, 90, 80));
    fill.setColorAt(1, QColor(30, 40, 120));
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(0, 0, 169, 169), 11, 11);
    p.fillPath(rounded, fill);
    p.setPen(QPen(QColor(250, 250, 240), 1));
    for (int x = -169; x < 169; x += 5)
        p.drawLine(QPointF(x, 0), QPointF(x + 169, 169));
    return picture;
}

QImage piecesCanvas(qreal dpr)
{
    return test::filledCanvas(QSize(460, 420), dpr, QColor(200, 215, 235));
}

// The card turned by `degrees` about its vertical axis, scaled and placed.
QTransform piecesPlacement(double degrees, double scale)
{
    return QTransform::fromScale(scale, scale) * projectiveYRotation(degrees, QPointF(0, 0), 282 / 0.48)
        * QTransform::fromTranslate(230.4, 208.7);
}

// The device rows of `image` strictly between the top and bottom edges of
// `target` drawn under `toDevice`, a row clear of each.
std::pair<int, int> piecesRowsWithin(const QRectF& target, const QTransform& toDevice)
{
    const QPolygonF quad = toDevice.map(QPolygonF(target));
    return {int(std::ceil(std::max(quad[0].y(), quad[1].y()))) + 1, int(std::floor(std::min(quad[2].y(), quad[3].y()))) - 1};
}

// Times the calling thread gave up the processor on its own (waits).
long piecesWaitsOfThisThread()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

// Nearly flat, half turned and fully turned, at whole and fractional pixel
// ratios, with and without a clip and a transform of the painter's own:
// the pieces give what one projected draw gives, the same pixels between
// the top and bottom edges. Where a slanted edge is cut into pieces its
// coverage may round a few levels apart; a missing, doubled or shifted
// piece differs by far more.
TEST(ProjectedPiecesTest, LooksLikeOneProjectedDraw)
{
    const QPixmap picture = piecesCardPicture();
    for (const qreal dpr : {1.0, 2.0, 1.5}) {
        for (const double degrees : {0.4, 21.0, -54.0}) {
            for (const bool painterOwn : {false, true}) {
                SCOPED_TRACE(testing::Message() << "dpr " << dpr << ", " << degrees << "°, clip " << painterOwn);
                const QTransform placement = piecesPlacement(degrees, 1.1);
                const auto paint = [&](bool pieces) {
                    QImage image = piecesCanvas(dpr);
                    QPainter p(&image);
                    p.setRenderHint(QPainter::Antialiasing);
                    if (painterOwn) {
                        p.setClipRect(QRect(150, 60, 200, 300));
                        p.translate(3.5, -2.25);
                    }
                    const QTransform before = p.transform();
                    if (pieces)
                        drawProjectedInPieces(p, picture, kPieceCard, placement);
                    else
                        drawProjected(p, picture, kPieceCard, placement);
                    EXPECT_EQ(p.transform(), before);
                    EXPECT_EQ(p.hasClipping(), painterOwn);
                    return image;
                };
                const QImage drawn = paint(true);
                const QImage whole = paint(false);
                EXPECT_LE(test::largestChannelDifference(whole, drawn), 6);
                const QTransform own = painterOwn ? QTransform::fromTranslate(3.5, -2.25) : QTransform();
                const auto [first, last] = piecesRowsWithin(kPieceCard, placement * own * QTransform::fromScale(dpr, dpr));
                ASSERT_LT(first, last);
                const qsizetype row = drawn.bytesPerLine();
                EXPECT_EQ(QByteArrayView(drawn.constScanLine(first), row * (last - first)),
                          QByteArrayView(whole.constScanLine(first), row * (last - first)));
                EXPECT_NE(drawn, piecesCanvas(dpr)) << "drew nothing";
            }
        }
    }
}

// A large card, nearly flat (its top and bottom edges make a span for every
// pixel) and turned: the painting thread never waits on the thread pool.
TEST(ProjectedPiecesTest, NoFillGoesToTheThreadPool)
{
    const QPixmap picture = piecesCardPicture();
    for (const qreal dpr : {1.0, 2.0}) {
        QImage image = piecesCanvas(dpr);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        const long before = piecesWaitsOfThisThread();
        for (int round = 0; round < 4; ++round) {
            for (const double degrees : {0.4, 3.0, 21.0, -54.0})
                drawProjectedInPieces(p, picture, kPieceCard, piecesPlacement(degrees, 1.4));
        }
        EXPECT_LT(piecesWaitsOfThisThread() - before, 5) << "dpr " << dpr;
    }
}

} // namespace
} // namespace halvane
