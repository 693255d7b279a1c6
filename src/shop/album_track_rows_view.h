#pragma once

#include "model/record_album_item.h"
#include "model/widget_settings_enums.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace halvane {

class EqualizerBarsView;
class Scheduler;

// The tracks tab of the now-playing page: one painted row per track of the
// record (number, title, the artist when it differs from the record's,
// duration). The playing row is tinted red and, while the source plays,
// shows the equalizer in place of its number. A click on a row calls
// `onRow` with its index. Its height follows its rows.
//
// Rows are laid out once per change of the record (their heights do not
// depend on the width); a paint draws only the rows it exposes and a row
// is found by position with a binary search, so a record of tens of
// thousands of tracks costs no more per frame than a short one.
class AlbumTrackRowsView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowSpacing = 4;
    static constexpr int kPaddingX = 14;
    static constexpr int kPaddingY = 10;
    static constexpr int kTrailingPadding = 8;
    // The number column's least width.
    static constexpr int kNumberWidth = 22;
    static constexpr int kCellSpacing = 14;
    static constexpr double kRowRadius = 11;
    static constexpr double kEqualizerScale = 0.72;

    AlbumTrackRowsView(Scheduler& scheduler, std::function<void(int)> onRow, QWidget* parent = nullptr);

    void setContent(const RecordAlbumItem& item, const std::optional<QString>& playingTrackId, bool playing,
                    bool seasonal, EqualizerStyle style);

    const RecordAlbumItem& item() const { return m_item; }
    QRect rowRect(int index) const;
    // The row under `point`, if any (the gaps between rows belong to none).
    std::optional<int> rowAt(QPointF point) const;
    std::optional<int> playingRow() const { return m_playingRow; }
    bool showsEqualizer() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutRows();
    std::optional<int> findPlayingRow() const;
    void placeEqualizer();
    void paintRow(QPainter& p, int index);

    std::function<void(int)> m_onRow;
    EqualizerBarsView* m_equalizer;
    RecordAlbumItem m_item;
    std::optional<QString> m_playingTrackId;
    std::optional<int> m_playingRow;
    // Row i spans [m_rowTops[i], m_rowTops[i + 1] - kRowSpacing); one entry
    // more than there are rows.
    std::vector<int> m_rowTops{0};
    // The number column: kNumberWidth, or as wide as the record's last number.
    int m_numberWidth = kNumberWidth;
    bool m_playing = false;
    bool m_seasonal = false;
};

} // namespace halvane
