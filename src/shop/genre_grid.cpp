/*
 * Lays out, paints and hit-tests cards in a scroll area. A store change marks the card list dirty
 * and resizes the content, which rebuilds the list at once because the height depends on the
 * number of cards. Painting starts in the content widget and goes back into the grid, card by
 * card, down to mosaic and footer, with scaled covers kept in a hash until refreshCovers() empties
 * it. Painting and clicks both take their rectangles from cardRect(), so they agree on where a
 * card is.
 */
#include "shop/genre_grid.h"

#include "model/color_hex.h"
#include "library/record_library_store.h"
#include "shop/shop_palette.h"
#include "ui_kit/continuous_corners.h"
#include "ui_kit/shadow_cache.h"
#include "ui_kit/symbols.h"
#include "ui_kit/text_helpers.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

namespace halvane {

namespace {

constexpr double kCardRadius = 20;
constexpr double kMosaicRadius = 13;
constexpr double kTitleSpacing = 2;
constexpr double kBadgePadX = 8.5;
constexpr double kBadgePadY = 3.5;

QFont titleFont() { return namedFont(QStringLiteral("STHeitiSC-Medium"), 15.5); }
QFont artistSubtitleFont() { return namedFont(QStringLiteral("STHeitiSC-Medium"), 11); }
QFont genreSubtitleFont() { return uiFont(11, QFont::Medium); }
QFont badgeFont() { return namedFont(QStringLiteral("STHeitiSC-Medium"), 11.5); }

// Both subtitle fonts are measured whatever the kind of card, so artist and genre cards come out
// equally high and the rows line up.
double footerHeight()
{
    const double titles = QFontMetricsF(titleFont()).height() + kTitleSpacing
                          + std::max(QFontMetricsF(artistSubtitleFont()).height(),
                                     QFontMetricsF(genreSubtitleFont()).height());
    const double badge = QFontMetricsF(badgeFont()).height() + 2 * kBadgePadY;
    return std::max(titles, badge);
}

} // namespace

// The scrolled content: paints the cards and turns clicks into openings.
class GenreGrid::Content final : public QWidget {
public:
    // Mouse tracking delivers move events with no button held, which the hover cursor depends on.
    explicit Content(GenreGrid& grid) : QWidget(nullptr), m_grid(grid) { setMouseTracking(true); }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        m_grid.paintCards(painter, event->rect());
    }
    void mousePressEvent(QMouseEvent* event) override { m_pressed = m_grid.cardAt(event->position()); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A card opens only when press and release fall on the same one. A press in a gap stores
        // -1, and the test for card >= 0 keeps a release in a gap from matching it.
        const int card = m_grid.cardAt(event->position());
        if (card >= 0 && card == m_pressed)
            m_grid.openCard(card);
        m_pressed = -1;
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        setCursor(m_grid.cardAt(event->position()) >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }

private:
    GenreGrid& m_grid;
    int m_pressed = -1;
};

GenreGrid::GenreGrid(RecordLibraryStore& store, ShopPageState& state, CoverLookup covers, QWidget* parent)
    : QScrollArea(parent), m_store(store), m_navigation(store, state), m_covers(std::move(covers))
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_content = new Content(*this);
    m_content->setAttribute(Qt::WA_TranslucentBackground);
    setWidget(m_content);
    // setWidget gives the content a filled background, which tells Qt that it
    // covers every pixel: a scroll would then move the old pixels and repaint
    // only the strip scrolled in, leaving copies of cards between the cards.
    // The content is see-through, so what lies beneath repaints as it scrolls.
    m_content->setAutoFillBackground(false);
    // The content's size is set by updateContentHeight(), so the scroll area must not stretch it
    // to the viewport.
    setWidgetResizable(false);
    connect(&store, &RecordLibraryStore::displayItemsChanged, this, &GenreGrid::markShelfChanged);
    updateContentHeight();
}

// The reference returned is to m_cards itself, so the next rebuild changes what a caller still
// holds.
const QList<GenreGridModel::Card>& GenreGrid::cards()
{
    if (m_cardsDirty) {
        m_cards = GenreGridModel::build(m_store.topFavoriteArtists(), m_store.genreCountCache(),
                                        m_store.allDisplayItems());
        m_cardsDirty = false;
        ++m_builds;
    }
    return m_cards;
}

// The flag has to be set before updateContentHeight(), which calls cards(); the other way round,
// the content would be sized for the old list.
void GenreGrid::markShelfChanged()
{
    m_cardsDirty = true;
    updateContentHeight();
    m_content->update();
}

// The call does not say which cover landed, so all scaled ones go and the next paint scales again
// what it needs.
void GenreGrid::refreshCovers()
{
    m_scaledCovers.clear();
    m_content->update();
}

// Takes off the side paddings (56) and the three gaps (60) and splits the rest in four: a viewport
// 1076 wide gives cards of 240. The floor of 10 keeps the width positive when the viewport is
// narrower than the paddings.
double GenreGrid::cardWidth() const
{
    const double available = viewport()->width() - 2 * kSidePadding - (kColumns - 1) * kColumnSpacing;
    return std::max(available / kColumns, 10.0);
}

double GenreGrid::mosaicSide() const
{
    return std::max(cardWidth() - 2 * kCardPadding, 1.0);
}

// The mosaic is square, so the height grows with the width: a card 240 wide has a mosaic of 212
// and is 252 high plus the footer.
double GenreGrid::cardHeight() const
{
    return 2 * kCardPadding + mosaicSide() + kCardSpacing + footerHeight();
}

// Index 5 is row 1, column 1; with cards 240 wide its left edge is 28 + 260 = 288.
QRectF GenreGrid::cardRect(int index) const
{
    const int row = index / kColumns;
    const int column = index % kColumns;
    return QRectF(kSidePadding + column * (cardWidth() + kColumnSpacing), kTopPadding + row * (cardHeight() + kRowSpacing),
                  cardWidth(), cardHeight());
}

// The division rounds up: 9 cards give (9 + 3) / 4 = 3 rows with two gaps. With no cards the gap
// count is held at 0 and only the top and bottom paddings remain.
void GenreGrid::updateContentHeight()
{
    const int count = int(cards().size());
    const int rows = (count + kColumns - 1) / kColumns;
    const double height = kTopPadding + kBottomPadding + rows * cardHeight() + std::max(rows - 1, 0) * kRowSpacing;
    m_content->resize(viewport()->width(), int(std::ceil(height)));
}

// Searches m_cards as it stands instead of calling cards(), so a hit test never rebuilds the list.
// Points between cards give -1.
int GenreGrid::cardAt(QPointF point) const
{
    for (int i = 0; i < m_cards.size(); ++i) {
        if (cardRect(i).contains(point))
            return i;
    }
    return -1;
}

void GenreGrid::openCard(int index)
{
    const QList<GenreGridModel::Card> shown = cards();   // a copy: opening re-filters the store
    if (index < 0 || index >= shown.size())
        return;
    const GenreGridModel::Card& card = shown[index];
    if (card.kind == GenreGridModel::Card::Kind::artist)
        m_navigation.openArtistShelf(card.artist);
    else
        m_navigation.openGenreShelf(card.genre, card.itemCount);
}

void GenreGrid::paintCards(QPainter& painter, const QRect& exposed)
{
    // Card rectangles follow the viewport's width, so after a resize the content needs the new
    // width and the height that goes with it.
    if (m_content->width() != viewport()->width())
        updateContentHeight();
    const QList<GenreGridModel::Card>& shown = cards();
    for (int i = 0; i < shown.size(); ++i) {
        const QRectF rect = cardRect(i);
        // The margin takes in the shadow, which reaches past the card and further at the bottom
        // because it is shifted down by 8. With the bare rectangle, a card just outside the
        // exposed area would lose the part of its shadow that falls inside.
        if (rect.adjusted(-24, -24, 24, 32).intersects(exposed))
            paintCard(painter, shown[i], rect);
    }
}

void GenreGrid::paintCard(QPainter& painter, const GenreGridModel::Card& card, const QRectF& rect)
{
    const bool artist = card.kind == GenreGridModel::Card::Kind::artist;
    ShadowCache::shared().drawShadow(painter, rect, kCardRadius, artist ? ShopPalette::accent(0.08) : ShopPalette::ink(0.07),
                                     16, {0, 8});
    painter.fillPath(continuousRoundedRect(rect, kCardRadius), ShopPalette::white(artist ? 0.95 : 0.92));
    if (artist)
        strokeInside(painter, rect, kCardRadius, QPen(ShopPalette::accent(0.18), 1.1));
    else
        strokeInside(painter, rect, kCardRadius, QPen(ShopPalette::white(), 1.2));

    const double side = mosaicSide();
    const QRectF square(rect.left() + kCardPadding, rect.top() + kCardPadding, side, side);
    paintMosaic(painter, card, square);
    const QRectF footer(square.left(), square.bottom() + kCardSpacing, side, footerHeight());
    paintFooter(painter, card, footer);
}

// One clip path rounds the outer corners of the whole square, so the cells themselves can be drawn
// as plain rectangles.
void GenreGrid::paintMosaic(QPainter& painter, const GenreGridModel::Card& card, const QRectF& square)
{
    const QColor accent = colorFromHex(genreAccentHex(card.genre));
    const QList<QRectF> cells = GenreGridModel::mosaicLayout(int(card.covers.size()), square.width());
    painter.save();
    painter.setClipPath(continuousRoundedRect(square, kMosaicRadius));
    for (int i = 0; i < cells.size(); ++i) {
        const QRectF cell = cells[i].translated(square.topLeft());
        // A card without covers still gets one full cell, so i can lie past the end of the covers.
        // Such a cell is drawn as a placeholder, as is one whose image has not arrived.
        const QPixmap cover = i < card.covers.size() ? scaledCover(card.covers[i], cell.size()) : QPixmap();
        if (!cover.isNull()) {
            painter.drawPixmap(cell.topLeft(), cover);
            continue;
        }
        QColor fill = accent;
        fill.setAlphaF(0.18f);
        painter.fillRect(cell, fill);
        QColor symbol = accent;
        symbol.setAlphaF(0.5f);
        drawSymbol(painter, Symbol::Opticaldisc, cell.center(), 18, QFont::Light, symbol);
    }
    painter.restore();
    const bool artist = card.kind == GenreGridModel::Card::Kind::artist;
    strokeInside(painter, square, kMosaicRadius,
                 artist ? QPen(ShopPalette::accent(0.16), 0.9) : QPen(ShopPalette::ink(0.06), 0.7));
}

// The badge is measured first because its width decides what is left for the texts: in a footer of
// 212, a badge of 50 leaves 212 - 50 - 8 = 154. Longer titles and subtitles are elided to that
// width.
void GenreGrid::paintFooter(QPainter& painter, const GenreGridModel::Card& card, const QRectF& footer)
{
    const bool artist = card.kind == GenreGridModel::Card::Kind::artist;
    const QFontMetricsF badgeMetrics(badgeFont());
    const QString badge = card.badge();
    const double badgeW = badgeMetrics.horizontalAdvance(badge) + 2 * kBadgePadX;
    const QRectF badgeRect(footer.right() - badgeW, footer.top(), badgeW, badgeMetrics.height() + 2 * kBadgePadY);
    painter.fillPath(capsulePath(badgeRect), artist ? ShopPalette::accent(0.1) : ShopPalette::hex("#F1F5F9"));
    painter.setFont(badgeFont());
    painter.setPen(artist ? ShopPalette::accentText() : ShopPalette::hex("#475569"));
    painter.drawText(badgeRect, Qt::AlignCenter, badge);

    const double textW = std::max(footer.width() - badgeW - 8, 1.0);
    const double titleH = QFontMetricsF(titleFont()).height();
    painter.setFont(titleFont());
    painter.setPen(ShopPalette::ink());
    drawElidedText(painter, QRectF(footer.left(), footer.top(), textW, titleH), card.title(), Qt::ElideRight);
    const QFont subtitleFont = artist ? artistSubtitleFont() : genreSubtitleFont();
    painter.setFont(subtitleFont);
    painter.setPen(artist ? ShopPalette::accentText() : ShopPalette::mutedText());
    drawElidedText(painter,
                   QRectF(footer.left(), footer.top() + titleH + kTitleSpacing, textW, QFontMetricsF(subtitleFont).height()),
                   card.subtitle(), Qt::ElideRight);
}

// Scales to device pixels, so covers stay sharp on dense screens: a cell 104.5 wide at a ratio of
// 2 becomes 209 pixels. The pixel size is part of the key, so a new card width or screen ratio
// gets its own entry instead of a stretched old one.
QPixmap GenreGrid::scaledCover(const GenreGridModel::MosaicCover& cover, QSizeF size)
{
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = (size * dpr).toSize();
    const QString key = cover.recordId + u'|' + QString::number(pixels.width()) + u'x' + QString::number(pixels.height());
    const auto cached = m_scaledCovers.constFind(key);
    if (cached != m_scaledCovers.constEnd())
        return *cached;
    const QImage image = m_covers ? m_covers(cover.coverURL, cover.recordId) : QImage();
    if (image.isNull())
        return {};   // not cached yet: a placeholder until refreshCovers()
    // Fill the cell keeping the aspect ratio, centred and cropped.
    const QImage filled = image.scaled(pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    // A 300 x 200 image for a 100 x 100 cell is first scaled to 150 x 100, then cropped from x =
    // 25.
    const QRect crop((filled.width() - pixels.width()) / 2, (filled.height() - pixels.height()) / 2, pixels.width(),
                     pixels.height());
    QPixmap pixmap = QPixmap::fromImage(filled.copy(crop));
    // Without the ratio the pixmap would be drawn one unit per pixel, twice too large at a ratio
    // of 2.
    pixmap.setDevicePixelRatio(dpr);
    m_scaledCovers.insert(key, pixmap);
    return pixmap;
}

} // namespace halvane
