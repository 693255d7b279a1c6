#pragma once

#include "ui_kit/animated_value.h"
#include "widget/card_back_model.h"

#include <QStringList>
#include <QWidget>

#include <optional>

namespace halvane {

// The lyric lines of the card's back as painted rows (plain text, at most
// two lines each, the last elided), one of them highlighted as the current
// line. Synced rows ease into and out of the highlight; plain rows jump.
// Its height follows its rows; its width is given by the scroll area. Rows
// set while the view is hidden are laid out when it is shown (or a row's
// rectangle is asked for).
class LyricRowsView final : public QWidget {
    Q_OBJECT
public:
    static constexpr double kRowSpacing = 6;
    static constexpr double kVerticalPadding = 4;

    explicit LyricRowsView(QWidget* parent = nullptr);

    // New rows (a new track); the highlight is set without animation.
    void setRows(const QStringList& lines, CardBackModel::RowKind kind, std::optional<int> current);
    // Moves the highlight; true when it changed.
    bool setCurrent(std::optional<int> current);

    const QStringList& rows() const { return m_lines; }
    std::optional<int> current() const { return m_current; }
    // Lays the rows out now if they are not, shown or not: before the
    // hidden view is photographed.
    void layOutNow()
    {
        if (m_layoutWidth != width())
            layOut();
    }
    // Row `index` in this widget's coordinates.
    QRect rowRect(int index) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Lays the rows out now when shown, else at the next show.
    void relayout();
    void layOut();
    double emphasis(int index) const;

    QStringList m_lines;
    CardBackModel::RowKind m_kind = CardBackModel::RowKind::synced;
    std::optional<int> m_current;
    std::optional<int> m_previous;
    AnimatedValue m_emphasis{1.0};
    QList<QRectF> m_rects;
    int m_layoutWidth = -1;
};

} // namespace halvane
