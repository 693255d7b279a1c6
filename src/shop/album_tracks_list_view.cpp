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
constexpr int kNumberWidth = 22;
constexpr int kIconSize = 14;

QFont headingFont() { return namedFont(QStringLiteral("STHeitiSC-Medium"), 13.5); }
QFont summaryFont() { return namedFont(QStringLiteral("STHeitiSC-Light"), 11); }
QFont titleFont() { return namedFont(QStringLiteral("STHeitiSC-Light"), 12.5); }
QFont numberFont() { return uiFont(11, QFont::DemiBold); }

int rowHeight()
{
    return int(std::ceil(qMax(QFontMetricsF(titleFont()).height(), qreal(kIconSize)))) + 2 * kRowPaddingY;
}

PaintedButton* makeRow(const QString& number, const QString& title, QWidget* parent)
{
    auto* row = new PaintedButton(parent);
    row->setHitShape(PaintedButton::HitShape::Rect);
    row->setPainter([number, title](QPainter& p, const QRectF& r, PaintedButton::State state) {
        p.setRenderHint(QPainter::Antialiasing);
        if (state.hovered)
            p.fillRect(r, ShopPalette::ink(0.04));
        const QRectF inner = r.adjusted(kRowPaddingX, kRowPaddingY, -kRowPaddingX, -kRowPaddingY);
        p.setFont(numberFont());
        p.setPen(ShopPalette::secondary());
        drawMonospacedDigits(p, QRectF(inner.left(), inner.top(), kNumberWidth, inner.height()), number,
                             Qt::AlignLeft | Qt::AlignVCenter);
        const qreal titleLeft = inner.left() + kNumberWidth + kRowInnerSpacing;
        const qreal titleRight = inner.right() - kIconSize - kRowInnerSpacing;
        p.setFont(titleFont());
        p.setPen(ShopPalette::ink());
        drawElidedText(p, QRectF(titleLeft, inner.top(), titleRight - titleLeft, inner.height()), title,
                       Qt::ElideRight);
        drawSymbol(p, QStringLiteral("play.circle.fill"), QPointF(inner.right() - kIconSize / 2.0, inner.center().y()),
                   kIconSize, QFont::Normal, ShopPalette::accent());
    });
    return row;
}

} // namespace

AlbumTracksListView::AlbumTracksListView(std::function<void(int)> onRow, QWidget* parent)
    : QWidget(parent)
    , m_onRow(std::move(onRow))
    , m_list(new QScrollArea(this))
    , m_rows(new QWidget)
{
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setWidgetResizable(false);
    m_list->setWidget(m_rows);
    m_list->viewport()->setAutoFillBackground(false);
    m_rows->setAutoFillBackground(false);
    rebuild();
}

qreal AlbumTracksListView::headerHeight() const
{
    return QFontMetricsF(headingFont()).height() + kSpacing + QFontMetricsF(summaryFont()).height() + kSpacing + 1
        + kSpacing;
}

void AlbumTracksListView::setItem(const RecordAlbumItem& item)
{
    if (item == m_item)
        return;
    m_item = item;
    rebuild();
}

int AlbumTracksListView::rowCount() const { return int(m_item.tracks.size()); }

QWidget* AlbumTracksListView::row(int index) const
{
    const QList<PaintedButton*> rows = m_rows->findChildren<PaintedButton*>(Qt::FindDirectChildrenOnly);
    return index >= 0 && index < rows.size() ? rows.at(index) : nullptr;
}

void AlbumTracksListView::rebuild()
{
    qDeleteAll(m_rows->findChildren<PaintedButton*>(Qt::FindDirectChildrenOnly));
    const int innerWidth = kWidth - 2 * kPadding;
    const int h = rowHeight();
    const int fullHeight = int(m_item.tracks.size()) * (h + kRowSpacing) - kRowSpacing;
    // A scrolling list leaves room for its scroll bar.
    const int rowWidth = fullHeight > kListMaxHeight ? innerWidth - m_list->verticalScrollBar()->sizeHint().width()
                                                     : innerWidth;
    int y = 0;
    for (qsizetype i = 0; i < m_item.tracks.size(); ++i) {
        PaintedButton* row = makeRow(TransportRules::popoverRowNumber(int(i)), m_item.tracks.at(i).title, m_rows);
        row->setGeometry(0, y, rowWidth, h);
        connect(row, &PaintedButton::clicked, this, [this, index = int(i)] {
            if (m_onRow)
                m_onRow(index);
        });
        y += h + kRowSpacing;
    }
    const int listHeight = m_item.tracks.isEmpty() ? 0 : y - kRowSpacing;
    m_rows->resize(rowWidth, listHeight);
    const int shown = qMin(listHeight, kListMaxHeight);
    m_list->setVerticalScrollBarPolicy(listHeight > kListMaxHeight ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    m_list->setGeometry(kPadding, kPadding + int(std::ceil(headerHeight())), innerWidth, shown);
    setFixedSize(sizeHint());
    update();
}

QSize AlbumTracksListView::sizeHint() const
{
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
