#pragma once

#include "model/record_album_item.h"

#include <QWidget>

#include <functional>

class QScrollArea;

namespace halvane {

// The album tracks popover's content, 290 wide: the record's title, "artist
// · 你收藏的 N 首", a divider and the tracks as rows "01  title  ▶" in a list
// that scrolls beyond 240 high. Every row looks the same (the playing track
// is not marked); a click on a row calls `onRow` with its index. Only the
// rows in sight exist as widgets: a few buttons that take the rows the
// scroll brings in, so a record of any length opens at once. The list
// opens at its top: when it is shown and when it gets another record.
class AlbumTracksListView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 290;
    static constexpr int kPadding = 14;
    static constexpr int kSpacing = 8;
    static constexpr int kListMaxHeight = 240;
    static constexpr int kRowSpacing = 4;

    explicit AlbumTracksListView(std::function<void(int index)> onRow, QWidget* parent = nullptr);

    // Rebuilds the rows when the record or its tracks changed.
    void setItem(const RecordAlbumItem& item);
    const RecordAlbumItem& item() const { return m_item; }
    int rowCount() const;
    // Row `index` as a clickable widget while it is in sight, else null.
    QWidget* row(int index) const;
    // How many row widgets exist (the rows in sight, not the record's).
    int rowWidgetCount() const { return int(m_pool.size()); }
    QScrollArea& list() const { return *m_list; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class Row;

    void rebuild();
    // Hands the pool's buttons the rows in sight.
    void placeRows();
    qreal headerHeight() const;

    std::function<void(int)> m_onRow;
    RecordAlbumItem m_item;
    QScrollArea* m_list;
    QWidget* m_rows;
    QList<Row*> m_pool;
    int m_rowWidth = 0;
    // The rows' number column: 22 wide, or what the last number needs.
    int m_numberWidth = 0;
};

} // namespace halvane
