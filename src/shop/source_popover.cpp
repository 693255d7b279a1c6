/*
 * Shows the sources, display modes, playlists and footer actions as three painted columns, the
 * middle one inside a scroll area. rebuild() reads a fresh model, turns it into items for the
 * three lists and resizes the popover; it runs at construction, on store, settings and folder
 * signals, and when the denial text changes. A click travels from a list to perform(), which hands
 * the row to the actions object and shows any reason that comes back as a denial. Since a rebuild
 * replaces the items, references into a list must not be kept across one.
 */
#include "shop/source_popover.h"

#include "library/record_library_store.h"
#include "library/widget_settings.h"
#include "shop/shop_palette.h"
#include "sources/local/local_music_source.h"
#include "ui_kit/continuous_corners.h"
#include "ui_kit/symbols.h"
#include "ui_kit/text_helpers.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <vector>

namespace halvane {

using SourcePopoverModel::Row;

namespace {

constexpr double kRowPadX = 8;
constexpr double kRowPadY = 6;
constexpr double kRowSpacing = 8;
// Checkmarks and action symbols share this column, so option and action titles both start 8 + 14 +
// 8 = 30 points from the row's left edge.
constexpr double kMarkWidth = 14;
constexpr double kAddFolderPadX = 10;
constexpr double kNoticePadY = 2;
// The lists' width inside the popover's padding.
constexpr double kTextWidth = SourcePopover::kWidth - 2 * SourcePopover::kPadding;

QFont sectionFont() { return namedFont(QStringLiteral("STHeitiSC-Medium"), 11); }
// The selected row has the heavier face. itemHeight() measures options with that face, so
// selecting a row does not change its height.
QFont optionFont(bool selected)
{
    return namedFont(selected ? QStringLiteral("STHeitiSC-Medium") : QStringLiteral("STHeitiSC-Light"), 12.5);
}
QFont actionFont() { return namedFont(QStringLiteral("STHeitiSC-Light"), 12.5); }
QFont addFolderFont() { return namedFont(QStringLiteral("STHeitiSC-Medium"), 12); }
QFont noticeFont() { return namedFont(QStringLiteral("STHeitiSC-Light"), 11); }

} // namespace

// A painted column of section titles, dividers and rows.
class SourcePopover::RowList final : public QWidget {
public:
    // A notice and a denial are wrapped texts: the source's word on its list,
    // and why a source just chosen could not be used.
    enum class Kind { title, divider, option, action, addFolder, notice, denial };
    // Sizes the per-kind height table, so denial has to stay the last enumerator; a kind added
    // after it would index past the table.
    static constexpr int kKindCount = int(Kind::denial) + 1;
    struct Item {
        Kind kind = Kind::option;
        Row row;
        // Space above the item. It counts towards the item's span in m_tops but is left out of
        // itemRect(), so it is neither painted nor clickable.
        double gapBefore = 0;
    };

    RowList(SourcePopover& owner, QWidget* parent) : QWidget(parent), m_owner(owner)
    {
        // Without tracking, move events arrive only while a button is held, and rows would not
        // light up under a resting hand.
        setMouseTracking(true);
    }

    void setItems(QList<Item> items)
    {
        m_items = std::move(items);
        // The hover index refers to the old items; kept, it could highlight an unrelated row or
        // point past the end.
        m_hovered = -1;
        layoutItems();
        // The last top is the bottom of the whole column, rounded up so a fractional last row is
        // not cut. An empty list has the single top 0 and so a height of 0.
        setFixedHeight(int(std::ceil(m_tops.back())));
        updateGeometry();
        update();
    }

    // The painted and clickable part of an item: from below its gap to the start of the next span.
    // An index outside the list gives an empty rectangle.
    QRectF itemRect(int index) const
    {
        if (index < 0 || index >= m_items.size())
            return {};
        const double top = m_tops[size_t(index)] + m_items[index].gapBefore;
        return QRectF(0, top, width(), m_tops[size_t(index) + 1] - top);
    }

    // Gives -1 for anything that can't be clicked: gaps, titles, dividers, texts and unavailable
    // rows. Hover, press and release all go through here, so such items never react.
    int itemAt(QPointF point) const
    {
        const int index = lastStartingAtOrAbove(point.y());
        // The search assigns a gap to the item beneath it, so the rectangle is tested as well.
        if (index < 0 || !isRow(m_items[index].kind) || m_items[index].row.unavailable || !itemRect(index).contains(point))
            return -1;
        return index;
    }
    const QList<Item>& items() const { return m_items; }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // Only the items the exposed band shows: a list of thousands of
        // playlists costs a frame what its visible rows cost.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRect exposed = event->rect();
        // QRect::bottom() is one less than top plus height, so 1 is added to reach the true lower
        // edge. For an empty list this gives -1 and the loop does not run.
        const int last = lastStartingAtOrAbove(exposed.bottom() + 1.0);
        for (int i = qMax(0, lastStartingAtOrAbove(exposed.top())); i <= last; ++i)
            paintItem(painter, m_items[i], itemRect(i), i == m_hovered);
    }
    void mouseMoveEvent(QMouseEvent* event) override { setHovered(itemAt(event->position())); }
    void leaveEvent(QEvent*) override { setHovered(-1); }
    void mousePressEvent(QMouseEvent* event) override { m_pressed = itemAt(event->position()); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        const int index = itemAt(event->position());
        // A click needs press and release on the same row; dragging off it before letting go
        // cancels.
        const bool click = index >= 0 && index == m_pressed;
        // Cleared before the action runs, because the action may replace the items this index
        // refers to.
        m_pressed = -1;
        if (click)
            m_owner.perform(m_items[index].row);   // may hide and rebuild this list
    }

private:
    static bool isRow(Kind kind) { return kind == Kind::option || kind == Kind::action || kind == Kind::addFolder; }

    static double itemHeight(Kind kind)
    {
        switch (kind) {
        case Kind::title:
            return QFontMetricsF(sectionFont()).height();
        case Kind::divider:
            return 1;
        case Kind::option:
            return QFontMetricsF(optionFont(true)).height() + 2 * kRowPadY;
        case Kind::action:
            return QFontMetricsF(actionFont()).height() + 2 * kRowPadY;
        case Kind::addFolder:
            return QFontMetricsF(addFolderFont()).height() + 2 * kRowPadY;
        case Kind::notice:
        case Kind::denial:
            return 0;   // follows its text (noticeHeight)
        }
        return 0;
    }

    static double noticeHeight(const QString& text)
    {
        // The huge height leaves the wrapped text unbounded, so the result is what it really needs
        // at the popover's inner width. paintItem() takes the same padding off again, so measuring
        // and drawing must keep the same font, width and wrap flag.
        const QRectF bounds = QFontMetricsF(noticeFont()).boundingRect(QRectF(0, 0, kTextWidth, 1e6),
                                                                      Qt::TextWordWrap, text);
        return std::ceil(bounds.height()) + 2 * kNoticePadY;
    }

    // Item i spans [m_tops[i] + its gap, m_tops[i + 1]); laid out once per
    // change of the items, with one font measurement per kind.
    void layoutItems()
    {
        double heights[kKindCount];
        for (int kind = 0; kind < kKindCount; ++kind)
            heights[kind] = itemHeight(Kind(kind));
        // Running sums, one entry more than there are items. Three 28-point rows with gaps 0, 3
        // and 3 give 0, 28, 59 and 90, so row 1 is drawn from 31 to 59.
        m_tops.assign(1, 0);
        m_tops.reserve(size_t(m_items.size()) + 1);
        for (const Item& item : std::as_const(m_items)) {
            const bool wraps = item.kind == Kind::notice || item.kind == Kind::denial;
            const double height = wraps ? noticeHeight(item.row.title) : heights[int(item.kind)];
            m_tops.push_back(m_tops.back() + item.gapBefore + height);
        }
    }

    // The last item whose span (its gap included) starts at or above `y`;
    // -1 above the first.
    int lastStartingAtOrAbove(double y) const
    {
        // The final entry is the column's bottom and not an item, so it is kept out of the search;
        // a point below the column then yields the last item. With item starts 0, 28 and 59, y =
        // 30 finds 59 as the first greater start and returns 1.
        const auto after = std::upper_bound(m_tops.begin(), m_tops.end() - 1, y);
        return int(after - m_tops.begin()) - 1;
    }

    void setHovered(int index)
    {
        // Mouse moves within one row change nothing, so they cost no repaint.
        if (index != m_hovered) {
            m_hovered = index;
            setCursor(index >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
            update();
        }
    }

    static void paintItem(QPainter& painter, const Item& item, const QRectF& rect, bool hovered)
    {
        switch (item.kind) {
        case Kind::title:
            painter.setFont(sectionFont());
            painter.setPen(ShopPalette::mutedText());
            drawElidedText(painter, rect, item.row.title, Qt::ElideRight);
            return;
        case Kind::divider:
            painter.fillRect(QRectF(rect.left(), rect.top(), rect.width(), 1), ShopPalette::ink(0.1));
            return;
        case Kind::option:
            paintOption(painter, item.row, rect, hovered);
            return;
        case Kind::action:
            paintAction(painter, item.row, rect, hovered);
            return;
        case Kind::addFolder: {
            const QRectF content = rect.adjusted(kAddFolderPadX, 0, -kAddFolderPadX, 0);
            const QColor red = ShopPalette::hex("#E11D48");
            // The symbol is centred in a 14-point column, 7 points in, and the title starts after
            // that column and a 6-point gap.
            drawSymbol(painter, Symbol::FolderBadgePlus, QPointF(content.left() + 7, content.center().y()), 11.5,
                       QFont::DemiBold, red);
            painter.setFont(addFolderFont());
            painter.setPen(red);
            drawElidedText(painter, content.adjusted(14 + 6, 0, 0, 0), item.row.title, Qt::ElideRight);
            return;
        }
        case Kind::notice:
        case Kind::denial:
            painter.setFont(noticeFont());
            painter.setPen(ShopPalette::hex(item.kind == Kind::denial ? "#E11D48" : "#B45309"));
            painter.drawText(rect.adjusted(0, kNoticePadY, 0, -kNoticePadY), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                             item.row.title);
            return;
        }
    }

    static void paintOption(QPainter& painter, const Row& row, const QRectF& rect, bool hovered)
    {
        // Selection outranks hover: a selected row keeps the stronger tint under the mouse.
        if (row.selected || hovered)
            painter.fillPath(continuousRoundedRect(rect, 7), ShopPalette::accent(row.selected ? 0.08 : 0.04));
        const QRectF content = rect.adjusted(kRowPadX, kRowPadY, -kRowPadX, -kRowPadY);
        if (row.selected)
            drawSymbol(painter, Symbol::Checkmark, QPointF(content.left() + kMarkWidth / 2, content.center().y()), 11,
                       QFont::Bold, ShopPalette::accent());
        // The mark's column is reserved even without a checkmark, so titles stay aligned when the
        // selection moves.
        QRectF title = content.adjusted(kMarkWidth + kRowSpacing, 0, 0, 0);
        if (row.unavailable) {
            // Present but out of reach: dimmed, with the reason at the end.
            painter.setFont(noticeFont());
            painter.setPen(ShopPalette::secondary());
            const QString& note = SourcePopoverModel::kUnavailableNote;
            painter.drawText(title, Qt::AlignRight | Qt::AlignVCenter, note);
            // Gives up the note's width and a gap, so a long title is elided before it reaches the
            // note.
            title.setRight(title.right() - QFontMetricsF(noticeFont()).horizontalAdvance(note) - kRowSpacing);
        }
        painter.setFont(optionFont(row.selected));
        painter.setPen(row.unavailable ? ShopPalette::secondary() : ShopPalette::ink());
        drawElidedText(painter, title, row.title, Qt::ElideRight);
    }

    static void paintAction(QPainter& painter, const Row& row, const QRectF& rect, bool hovered)
    {
        if (hovered)
            painter.fillPath(continuousRoundedRect(rect, 7), ShopPalette::ink(0.04));
        const QRectF content = rect.adjusted(kRowPadX, kRowPadY, -kRowPadX, -kRowPadY);
        drawSymbol(painter, row.symbol, QPointF(content.left() + kMarkWidth / 2, content.center().y()), 11.5,
                   QFont::Medium, ShopPalette::secondary());
        painter.setFont(actionFont());
        painter.setPen(ShopPalette::toolbarSymbol());
        drawElidedText(painter, content.adjusted(kMarkWidth + kRowSpacing, 0, 0, 0), row.title, Qt::ElideRight);
    }

    SourcePopover& m_owner;
    QList<Item> m_items;
    // One entry longer than m_items, and never empty: setItems() and the search both rely on a
    // last element, even before the first items arrive.
    std::vector<double> m_tops{0};
    int m_hovered = -1;
    // The row under the last mouse press, or -1; compared on release.
    int m_pressed = -1;
};

SourcePopover::SourcePopover(SourcePopoverServices services, QWidget* parent)
    : QWidget(parent), m_actions(services)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(kSpacing);
    m_upper = new RowList(*this, this);
    // Created without a parent because setWidget() below hands it to the scroll area, which then
    // owns it.
    m_playlists = new RowList(*this, nullptr);
    m_playlistScroll = new QScrollArea(this);
    m_playlistScroll->setFrameShape(QFrame::NoFrame);
    m_playlistScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_playlistScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Lets the list follow the viewport's width, while the fixed height set by setItems() still
    // decides how far it scrolls.
    m_playlistScroll->setWidgetResizable(true);
    m_playlistScroll->setWidget(m_playlists);
    m_playlistScroll->viewport()->setAutoFillBackground(false);
    // Has to follow setWidget(), which switches the background fill on; without this the list
    // would paint its own ground over the popover's.
    m_playlists->setAutoFillBackground(false);
    m_lower = new RowList(*this, this);
    column->addWidget(m_upper);
    column->addWidget(m_playlistScroll);
    column->addWidget(m_lower);
    setFixedWidth(kWidth);

    RecordLibraryStore& store = services.store;
    // The listed signals must share one member pointer type for this loop to compile. With this
    // popover as the receiver, the connections end when it is destroyed.
    for (auto signal : {&RecordLibraryStore::backendChanged, &RecordLibraryStore::playlistsChanged,
                        &RecordLibraryStore::selectedPlaylistIdChanged, &RecordLibraryStore::groupingModeChanged})
        connect(&store, signal, this, &SourcePopover::rebuild);
    connect(&services.settings, &WidgetSettings::enableLabsMultiPlatformChanged, this, &SourcePopover::rebuild);
    connect(&services.localMusic, &LocalMusicSource::folderURLsChanged, this, &SourcePopover::rebuild);
    // Fills the lists once, since the signals report later changes only.
    rebuild();
}

void SourcePopover::rebuild()
{
    // Read again in full on each rebuild; nothing is patched in place, so the order of the signals
    // does not matter.
    m_model = m_actions.model();
    using Kind = RowList::Kind;
    QList<RowList::Item> upper;
    Row title;
    title.title = SourcePopoverModel::kSourcesTitle;
    upper.append({Kind::title, title, 0});
    // A size of 1 means that only the title is there, so the first source gets the wider gap and
    // the following ones 4 points.
    for (const Row& row : std::as_const(m_model.sources))
        upper.append({Kind::option, row, upper.size() == 1 ? double(kSpacing) : 4.0});
    if (!m_denial.isEmpty()) {
        Row denial;
        denial.title = m_denial;
        upper.append({Kind::denial, denial, 4.0});
    }
    upper.append({Kind::divider, {}, double(kSpacing)});
    title.title = SourcePopoverModel::kDisplayTitle;
    upper.append({Kind::title, title, double(kSpacing)});
    for (int i = 0; i < m_model.displayModes.size(); ++i)
        upper.append({Kind::option, m_model.displayModes[i], i == 0 ? double(kSpacing) : 4.0});
    // The playlists' heading belongs to the upper list, outside the scroll area, so it stays in
    // place while the playlists scroll.
    if (!m_model.playlists.isEmpty()) {
        upper.append({Kind::divider, {}, double(kSpacing)});
        title.title = m_model.playlistSectionTitle;
        upper.append({Kind::title, title, double(kSpacing)});
    }
    m_upper->setItems(upper);

    QList<RowList::Item> playlists;
    for (int i = 0; i < m_model.playlists.size(); ++i)
        playlists.append({Kind::option, m_model.playlists[i], i == 0 ? 0.0 : 3.0});
    m_playlists->setItems(playlists);
    // setItems() has just fixed the list's height, so this must come after it. A short list gets
    // exactly its own height; a longer one is capped and scrolls.
    const int listHeight = std::min(m_playlists->height(), kPlaylistMaxHeight);
    m_playlistScroll->setFixedHeight(listHeight);
    m_playlistScroll->setVisible(!playlists.isEmpty());

    QList<RowList::Item> lower;
    if (!m_model.playlistNotice.isEmpty()) {
        Row notice;
        notice.title = m_model.playlistNotice;
        lower.append({Kind::notice, notice, 0});
    }
    if (m_model.showsAddFolder) {
        Row add;
        add.action = SourcePopoverModel::Action::addFolder;
        add.title = SourcePopoverModel::kAddFolderTitle;
        lower.append({Kind::addFolder, add, lower.isEmpty() ? 0.0 : 4.0});
    }
    // With neither a notice nor the folder row above it, the divider opens the lower list and
    // needs no gap, since the column's spacing already separates it.
    lower.append({Kind::divider, {}, lower.isEmpty() ? 0.0 : double(kSpacing)});
    for (int i = 0; i < m_model.footer.size(); ++i)
        lower.append({Kind::action, m_model.footer[i], i == 0 ? double(kSpacing) : 4.0});
    m_lower->setItems(lower);

    // Resized before the signal, so a listener that places the popover reads the new size.
    adjustSize();
    Q_EMIT contentChanged();
}

QSize SourcePopover::sizeHint() const
{
    // Adds up the heights that rebuild() fixed instead of asking the layout. There is one spacing
    // between the upper and lower lists, and a second together with the scroll area when there are
    // playlists.
    int height = 2 * kPadding + m_upper->height() + kSpacing + m_lower->height();
    if (m_playlistScroll->isVisibleTo(this) || !m_model.playlists.isEmpty())
        height += kSpacing + m_playlistScroll->height();
    return {kWidth, height};
}

void SourcePopover::perform(const Row& row)
{
    // The row's action may close the popover and the store may rebuild the
    // rows (and this list) meanwhile: act on a copy.
    const Row copy = row;
    // Drops the answer to an earlier click. When a denial is showing, this call itself rebuilds
    // the lists, which is why the copy has to be made first.
    setDenial({});
    // The callback may outlive the popover, so it checks a guarded pointer instead of capturing
    // this.
    const QPointer<SourcePopover> self(this);
    m_actions.perform(copy, [self](const QString& reason) {
        if (self)
            self->setDenial(reason);
    });
}

void SourcePopover::setDenial(const QString& reason)
{
    // The same reason again costs no rebuild, so hiding the popover or clicking a row with no
    // denial showing leaves the lists alone.
    if (reason == m_denial)
        return;
    m_denial = reason;
    rebuild();
}

void SourcePopover::hideEvent(QHideEvent* event)
{
    // A denial belongs to the click that caused it: the next opening is clean.
    setDenial({});
    QWidget::hideEvent(event);
}

// Looks up the clickable row at a point in the popover's coordinates. It uses itemAt(), so
// unavailable rows and texts give nothing, just as they ignore the mouse.
std::optional<Row> SourcePopover::rowAt(QPoint point) const
{
    for (RowList* list : {m_upper, m_playlists, m_lower}) {
        // The playlists are let through here because their visibility is judged by the scroll area
        // further down.
        if (!list->isVisibleTo(this) && list != m_playlists)
            continue;
        // For the playlists this mapping includes the scroll offset, so a point maps to the row
        // currently shown there.
        const QPoint local = list->mapFrom(this, point);
        if (!list->rect().contains(local))
            continue;
        // The playlists show only through their scroll area.
        if (list == m_playlists
            && (!m_playlistScroll->isVisibleTo(this) || !m_playlistScroll->geometry().contains(point)))
            continue;
        const int index = list->itemAt(local);
        if (index >= 0)
            return list->items()[index].row;
    }
    return std::nullopt;
}

// Finds the first item with this text, section titles excepted, and returns its place in the
// popover's coordinates. Unlike rowAt() it also finds unavailable rows, notices and denials, and a
// playlist scrolled out of view gives a rectangle outside the visible area. No match gives an
// empty rectangle.
QRect SourcePopover::rowRect(const QString& title) const
{
    for (RowList* list : {m_upper, m_playlists, m_lower}) {
        for (int i = 0; i < list->items().size(); ++i) {
            const auto& item = list->items()[i];
            if (item.row.title == title && item.kind != RowList::Kind::title) {
                // Rounded outwards to whole pixels, so the fractional row is fully covered.
                const QRect local = list->itemRect(i).toAlignedRect();
                return QRect(list->mapTo(this, local.topLeft()), local.size());
            }
        }
    }
    return {};
}

} // namespace halvane
