#pragma once

#include "shop/genre_grid_model.h"
#include "shop/shelf_navigation.h"

#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QScrollArea>

#include <functional>

namespace halvane {

class RecordLibraryStore;
class ShopPageState;

// The shop's genre page: a scrolling four-column grid of painted cards,
// the favourite artists first, then the genres with records, each with a
// mosaic of up to four covers. A click opens that shelf on the stage. The
// cards are rebuilt only when the store's shelf changes; a cover download
// (refreshCovers) only repaints. Names and genres are drawn as plain text.
class GenreGrid final : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int kColumns = 4;
    static constexpr double kColumnSpacing = 20;
    static constexpr double kRowSpacing = 20;
    static constexpr double kSidePadding = 28;
    static constexpr double kTopPadding = 12;
    static constexpr double kBottomPadding = 32;
    static constexpr double kCardPadding = 14;
    static constexpr double kCardSpacing = 12;

    // The cached cover for (address, record id), else a null image (a
    // download may start; refreshCovers() follows when it lands).
    using CoverLookup = std::function<QImage(const QString& url, const QString& recordId)>;

    GenreGrid(RecordLibraryStore& store, ShopPageState& state, CoverLookup covers, QWidget* parent = nullptr);

    // The cards as shown (built on first use after a shelf change).
    const QList<GenreGridModel::Card>& cards();
    // How many times the cards were built.
    int buildCount() const { return m_builds; }
    // Card `index`'s rectangle in the scrolled content, at the current width.
    QRectF cardRect(int index) const;
    // The side of a card's mosaic square at the current width.
    double mosaicSide() const;
    // Opens card `index`'s shelf (what a click does).
    void openCard(int index);

public Q_SLOTS:
    // A cover download landed: drop the scaled covers and repaint.
    void refreshCovers();

private:
    class Content;

    void markShelfChanged();
    double cardWidth() const;
    double cardHeight() const;
    void updateContentHeight();
    void paintCards(QPainter& painter, const QRect& exposed);
    void paintCard(QPainter& painter, const GenreGridModel::Card& card, const QRectF& rect);
    void paintMosaic(QPainter& painter, const GenreGridModel::Card& card, const QRectF& square);
    void paintFooter(QPainter& painter, const GenreGridModel::Card& card, const QRectF& footer);
    QPixmap scaledCover(const GenreGridModel::MosaicCover& cover, QSizeF size);
    int cardAt(QPointF point) const;

    RecordLibraryStore& m_store;
    ShelfNavigation m_navigation;
    CoverLookup m_covers;
    Content* m_content = nullptr;
    QList<GenreGridModel::Card> m_cards;
    bool m_cardsDirty = true;
    int m_builds = 0;
    QHash<QString, QPixmap> m_scaledCovers;
};

} // namespace halvane
