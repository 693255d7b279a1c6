/*
 * Shows a record's tracks in a scrolling list built from a small pool of reused buttons, below a
 * header the view paints itself. rebuild computes the sizes from the current record, fits the pool
 * and calls placeRows, which also runs on each change of the scroll value and tells each button
 * which track to paint. The buttons hold only an index and read the title and column width from
 * the owner while painting, so the record must be stored before rebuild runs.
 */
#include "shop/album_tracks_list_view.h"

#include "shop/shop_palette.h"
#include "shop/transport_rules.h"
#include "ui_kit/painted_button.h"
#include "ui_kit/symbols.h"
#include "ui_kit/text_helpers.h"

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>

namespace halvane {

namespace {

constexpr int kRowPaddingX = 8;
constexpr int kRowPaddingY = 6;
constexpr int kRowInnerSpacing = 8;
// The number column's least width.
constexpr int kNumberWidth = 22;
constexpr int kIconSize = 14;

QFont headingFont() { return namedFont(QStringLiteral("STHeitiSC-Medium"), 13.5); }
QFont summaryFont() { return namedFont(QStringLiteral("STHeitiSC-Light"), 11); }
QFont titleFont() { return namedFont(QStringLiteral("STHeitiSC-Light"), 12.5); }
QFont numberFont() { return uiFont(11, QFont::DemiBold); }

int rowHeight()
{
    // A title 17.2 high gives a row of 18 + 12 = 30, and rows then repeat every 34; the icon's 14
    // is the least content height.
    return int(std::ceil(qMax(QFontMetricsF(titleFont()).height(), qreal(kIconSize)))) + 2 * kRowPaddingY;
}

int rowPitch() { return rowHeight() + AlbumTracksListView::kRowSpacing; }

} // namespace

// One button of the pool: paints the row it is given now.
class AlbumTracksListView::Row final : public PaintedButton {
public:
    Row(AlbumTracksListView& owner, QWidget* parent)
        : PaintedButton(parent)
        , m_owner(owner)
    {
        setHitShape(PaintedButton::HitShape::Rect);
        connect(this, &PaintedButton::clicked, this, [this] {
            if (m_index >= 0 && m_owner.m_onRow)
                m_owner.m_onRow(m_index);
        });
    }

    int index() const { return m_index; }
    void setIndex(int index)
    {
        if (index == m_index)
            return;
        m_index = index;
        update();
    }

protected:
    void paintButton(QPainter& p, const QRectF& r, State state) override
    {
        // An index of -1, or one past the end of a record that has become shorter, paints nothing.
        if (m_index < 0 || m_index >= m_owner.m_item.tracks.size())
            return;
        p.setRenderHint(QPainter::Antialiasing);
        if (state.hovered)
            p.fillRect(r, ShopPalette::ink(0.04));
        const QRectF inner = r.adjusted(kRowPaddingX, kRowPaddingY, -kRowPaddingX, -kRowPaddingY);
        p.setFont(numberFont());
        p.setPen(ShopPalette::secondary());
        drawMonospacedDigits(p, QRectF(inner.left(), inner.top(), m_owner.m_numberWidth, inner.height()),
                             TransportRules::popoverRowNumber(m_index), Qt::AlignLeft | Qt::AlignVCenter);
        const qreal titleLeft = inner.left() + m_owner.m_numberWidth + kRowInnerSpacing;
        const qreal titleRight = inner.right() - kIconSize - kRowInnerSpacing;
        p.setFont(titleFont());
        p.setPen(ShopPalette::ink());
        drawElidedText(p, QRectF(titleLeft, inner.top(), titleRight - titleLeft, inner.height()),
                       m_owner.m_item.tracks.at(m_index).title, Qt::ElideRight);
        drawSymbol(p, QStringLiteral("play.circle.fill"), QPointF(inner.right() - kIconSize / 2.0, inner.center().y()),
                   kIconSize, QFont::Normal, ShopPalette::accent());
    }

private:
    AlbumTracksListView& m_owner;
    int m_index = -1;
};

AlbumTracksListView::AlbumTracksListView(std::function<void(int)> onRow, QWidget* parent)
    : QWidget(parent)
    , m_onRow(std::move(onRow))
    , m_list(new QScrollArea(this))
    , m_rows(new QWidget)
{
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The rows' widget keeps the size rebuild gives it, and that height sets the scroll range.
    m_list->setWidgetResizable(false);
    m_list->setWidget(m_rows);
    m_list->viewport()->setAutoFillBackground(false);
    // setWidget turns this on for the widget it takes over, so it must be turned off after that
    // call for the background behind to show through.
    m_rows->setAutoFillBackground(false);
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, &AlbumTracksListView::placeRows);
    rebuild();
}

// Must add up the same steps as paintEvent; the final kSpacing is the gap between the divider and
// the list. With texts 19 and 15 high it is 19 + 8 + 15 + 8 + 1 + 8 = 59, which puts the list at
// 14 + 59 = 73.
qreal AlbumTracksListView::headerHeight() const
{
    return QFontMetricsF(headingFont()).height() + kSpacing + QFontMetricsF(summaryFont()).height() + kSpacing + 1
        + kSpacing;
}

void AlbumTracksListView::setItem(const RecordAlbumItem& item)
{
    if (item == m_item)
        return;
    // Compared before m_item is replaced; the same record with changed tracks is not sent back to
    // its top.
    const bool anotherRecord = item.id != m_item.id;
    m_item = item;
    // Another record's list starts at its top, whatever the last one's scroll.
    if (anotherRecord)
        m_list->verticalScrollBar()->setValue(0);
    rebuild();
}

int AlbumTracksListView::rowCount() const { return int(m_item.tracks.size()); }

QWidget* AlbumTracksListView::row(int index) const
{
    for (Row* row : m_pool) {
        // A child counts as visible only while its parents are shown too, so a closed popover
        // yields null for any index.
        if (row->isVisible() && row->index() == index)
            return row;
    }
    return nullptr;
}

void AlbumTracksListView::rebuild()
{
    const int innerWidth = kWidth - 2 * kPadding;
    const int count = int(m_item.tracks.size());
    // The number column is as wide as the last row's number needs.
    const qreal widest = monospacedDigitsWidth(numberFont(), TransportRules::popoverRowNumber(qMax(0, count - 1)));
    m_numberWidth = qMax(kNumberWidth, int(std::ceil(widest)));
    // No gap follows the last row: at a pitch of 34, 7 rows need 234 and fit in 240, while 8 need
    // 268 and scroll.
    const int listHeight = count == 0 ? 0 : count * rowPitch() - kRowSpacing;
    // A scrolling list leaves room for its scroll bar.
    m_rowWidth = listHeight > kListMaxHeight ? innerWidth - m_list->verticalScrollBar()->sizeHint().width()
                                             : innerWidth;
    m_rows->resize(m_rowWidth, listHeight);
    const int shown = qMin(listHeight, kListMaxHeight);
    m_list->setVerticalScrollBarPolicy(listHeight > kListMaxHeight ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    m_list->setGeometry(kPadding, kPadding + int(std::ceil(headerHeight())), innerWidth, shown);
    // Enough buttons for every row that can be in sight at once, partly cut at both ends.
    const int poolSize = qMin(count, kListMaxHeight / rowPitch() + 2);
    while (m_pool.size() < poolSize)
        m_pool.append(new Row(*this, m_rows));
    while (m_pool.size() > poolSize)
        delete m_pool.takeLast();
    placeRows();
    setFixedSize(sizeHint());
    update();
}

void AlbumTracksListView::placeRows()
{
    const int count = int(m_item.tracks.size());
    const int first = qMax(0, m_list->verticalScrollBar()->value() / rowPitch());
    for (qsizetype k = 0; k < m_pool.size(); ++k) {
        Row* row = m_pool.at(k);
        const int index = first + int(k);
        // Near the end the pool reaches past the record. With 20 tracks at a pitch of 34 the
        // largest scroll is 676 - 240 = 436, so `first` is 12 and the ninth button would get index
        // 20; it is hidden and given -1.
        row->setVisible(index < count);
        row->setIndex(index < count ? index : -1);
        row->setGeometry(0, index * rowPitch(), m_rowWidth, rowHeight());
    }
}

void AlbumTracksListView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Each opening of the popover shows the list from its top.
    m_list->verticalScrollBar()->setValue(0);
}

QSize AlbumTracksListView::sizeHint() const
{
    // rebuild sets this height, so it must place the list before it takes the view's size from
    // here.
    const int listHeight = m_list->height();
    return {kWidth, 2 * kPadding + int(std::ceil(headerHeight())) + listHeight};
}

void AlbumTracksListView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const qreal innerWidth = kWidth - 2 * kPadding;
    qreal y = kPadding;
    const qreal headingHeight = QFontMetricsF(headingFont()).height();
    p.setFont(headingFont());
    p.setPen(ShopPalette::ink());
    drawElidedText(p, QRectF(kPadding, y, innerWidth, headingHeight), m_item.title, Qt::ElideRight);
    y += headingHeight + kSpacing;
    const qreal summaryHeight = QFontMetricsF(summaryFont()).height();
    p.setFont(summaryFont());
    p.setPen(ShopPalette::secondary());
    drawElidedText(p, QRectF(kPadding, y, innerWidth, summaryHeight), TransportRules::popoverSummary(m_item),
                   Qt::ElideRight);
    y += summaryHeight + kSpacing;
    p.fillRect(QRectF(kPadding, y, innerWidth, 1), ShopPalette::ink(0.1));
}

} // namespace halvane
