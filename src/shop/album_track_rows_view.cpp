/*
 * Lays out and paints a record's tracks as rows and turns a click back into a row index.
 * setContent stores the record, rebuilds the table of row tops if the record changed, finds the
 * playing row and places the equalizer, in that order, since later steps read what earlier ones
 * stored. Painting, hit testing and the size hint share that table, whose extra last entry marks
 * where the rows end.
 */
#include "shop/album_track_rows_view.h"

#include "model/time_text.h"
#include "shop/now_playing_rules.h"
#include "shop/shop_palette.h"
#include "ui_kit/continuous_corners.h"
#include "ui_kit/equalizer_bars_view.h"
#include "ui_kit/text_helpers.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace halvane {

namespace {

QFont titleFont(bool playing)
{
    return namedFont(playing ? QStringLiteral("STHeitiSC-Medium") : QStringLiteral("STHeitiSC-Light"), 14);
}
QFont artistFont() { return namedFont(QStringLiteral("STHeitiSC-Light"), 11.5); }
QFont numberFont(bool playing) { return uiFont(12.5, playing ? QFont::Bold : QFont::Medium); }
constexpr int kTitleSpacing = 2;

} // namespace

AlbumTrackRowsView::AlbumTrackRowsView(Scheduler& scheduler, std::function<void(int)> onRow, QWidget* parent)
    : QWidget(parent)
    , m_onRow(std::move(onRow))
    , m_equalizer(new EqualizerBarsView(true, EqualizerStyle::classicMP3, {}, scheduler, this))
{
    m_equalizer->setPaintScale(kEqualizerScale);
    m_equalizer->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Hidden explicitly, or it would appear together with the view before a row is playing.
    m_equalizer->hide();
}

void AlbumTrackRowsView::setContent(const RecordAlbumItem& item, const std::optional<QString>& playingTrackId,
                                    bool playing, bool seasonal, EqualizerStyle style)
{
    const bool relayout = !(item == m_item);
    // A changed record can move the same playing id to another index, so the row is looked up
    // again even when the id stayed.
    const bool playingChanged = relayout || m_playingTrackId != playingTrackId;
    m_item = item;
    m_playingTrackId = playingTrackId;
    m_playing = playing;
    m_seasonal = seasonal;
    m_equalizer->setStyle(style);
    if (relayout) {
        layoutRows();
        const QSize size = sizeHint();
        // The resize can call placeEqualizer while m_playingRow still belongs to the previous
        // record. rowRect answers an index past the end with an empty rectangle, and the call
        // below places the bars anew.
        resize(width(), size.height());
        setMinimumHeight(size.height());
    }
    if (playingChanged)
        m_playingRow = findPlayingRow();
    placeEqualizer();
    update();
}

// Builds the running sum of row tops. With heights of 34 plain and 48 with the artist, a plain row
// followed by one with the artist gives 0, 38, 90: the previous top plus the height plus the gap
// of 4. An empty record leaves the single entry 0, which the other methods count on.
void AlbumTrackRowsView::layoutRows()
{
    // Two heights only: with and without the artist line.
    const qreal title = QFontMetricsF(titleFont(false)).height();
    // Heights come from the light title font even for the playing row, so a change of the playing
    // row needs no new layout.
    const int plain = int(std::ceil(title)) + 2 * kPaddingY;
    const int withArtist = int(std::ceil(title + kTitleSpacing + QFontMetricsF(artistFont()).height())) + 2 * kPaddingY;
    // The column is as wide as the record's last number in the wider (bold) font.
    const QString widest = QString::number(m_item.tracks.size());
    m_numberWidth = qMax(kNumberWidth, int(std::ceil(monospacedDigitsWidth(numberFont(true), widest))));
    m_rowTops.assign(1, 0);
    m_rowTops.reserve(size_t(m_item.tracks.size()) + 1);
    for (const LibraryTrack& track : std::as_const(m_item.tracks)) {
        const int height = NowPlayingRules::showsArtistLine(track, m_item) ? withArtist : plain;
        m_rowTops.push_back(m_rowTops.back() + height + kRowSpacing);
    }
}

QRect AlbumTrackRowsView::rowRect(int index) const
{
    if (index < 0 || index >= m_item.tracks.size())
        return {};
    // The next top less the gap is this row's bottom; the extra entry makes that hold for the last
    // row too.
    const int top = m_rowTops[size_t(index)];
    return {0, top, qMax(0, width() - kTrailingPadding), m_rowTops[size_t(index) + 1] - kRowSpacing - top};
}

std::optional<int> AlbumTrackRowsView::rowAt(QPointF point) const
{
    if (point.x() < 0 || point.x() >= qMax(0, width() - kTrailingPadding))
        return std::nullopt;
    // The last row whose top is at or above the point.
    const auto after = std::upper_bound(m_rowTops.begin(), m_rowTops.end() - 1, point.y(),
                                        [](qreal y, int top) { return y < top; });
    if (after == m_rowTops.begin())
        return std::nullopt;
    // The search stops short of the extra entry, so `after` can be read even for the last row,
    // where it is the end. With tops 0, 38, 76, a y of 36 finds 38 and index 0, but it is past 38
    // - 4 = 34 and so lies in the gap.
    const int index = int(after - m_rowTops.begin()) - 1;
    if (point.y() >= *after - kRowSpacing)
        return std::nullopt;
    return index;
}

std::optional<int> AlbumTrackRowsView::findPlayingRow() const
{
    for (qsizetype i = 0; i < m_item.tracks.size(); ++i) {
        if (NowPlayingRules::isPlayingRow(m_item.tracks.at(i), m_playingTrackId))
            return int(i);
    }
    return std::nullopt;
}

// isHidden tells what placeEqualizer last set even while the view or a parent is off screen, when
// isVisible would be false.
bool AlbumTrackRowsView::showsEqualizer() const { return !m_equalizer->isHidden(); }

QSize AlbumTrackRowsView::sizeHint() const
{
    // Each row adds a gap below itself, so the last one is taken off; an empty record would give 0
    // - 4, hence the floor of 0.
    return {300, qMax(0, m_rowTops.back() - kRowSpacing)};
}

void AlbumTrackRowsView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeEqualizer();
}

void AlbumTrackRowsView::placeEqualizer()
{
    const auto row = playingRow();
    // A paused track keeps its row but not the bars; paintRow draws the number there instead,
    // under the opposite condition.
    m_equalizer->setVisible(row && m_playing);
    if (!row)
        return;
    const QRect r = rowRect(*row);
    const QSize eq = m_equalizer->sizeHint();
    m_equalizer->setGeometry(r.left() + kPaddingX + (m_numberWidth - eq.width()) / 2, r.center().y() - eq.height() / 2,
                             eq.width(), eq.height());
}

void AlbumTrackRowsView::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRect exposed = event->rect();
    // From the row that holds (or follows) the exposed top to the last row
    // that starts above the exposed bottom.
    auto first = std::upper_bound(m_rowTops.begin(), m_rowTops.end() - 1, exposed.top());
    // The search gives the first row that starts below the exposed top, so the one before it may
    // still reach into the area. With tops 0, 38, 76 and the end at 114, an exposure from 40 to 80
    // paints rows 1 and 2.
    if (first != m_rowTops.begin())
        --first;
    const auto last = std::upper_bound(m_rowTops.begin(), m_rowTops.end() - 1, exposed.bottom());
    for (auto row = first; row < last; ++row)
        paintRow(p, int(row - m_rowTops.begin()));
}

void AlbumTrackRowsView::paintRow(QPainter& p, int index)
{
    const LibraryTrack& track = m_item.tracks.at(index);
    const QRectF r = rowRect(index);
    const bool playingRow = NowPlayingRules::isPlayingRow(track, m_playingTrackId);
    if (playingRow)
        p.fillPath(continuousRoundedRect(r, kRowRadius), ShopPalette::accent(m_seasonal ? 0.18 : 0.1));
    const QRectF inner = r.adjusted(kPaddingX, kPaddingY, -kPaddingX, -kPaddingY);
    const QColor secondary = m_seasonal ? ShopPalette::white(0.68) : ShopPalette::secondary();
    if (!(playingRow && m_playing)) {
        p.setFont(numberFont(playingRow));
        p.setPen(playingRow ? ShopPalette::accentText() : secondary);
        drawMonospacedDigits(p, QRectF(inner.left(), r.top(), m_numberWidth, r.height()), QString::number(index + 1),
                             Qt::AlignCenter);
    }
    const QString duration = formatTime(track.duration);
    const QFont durationFont = uiFont(12, QFont::Medium);
    const qreal durationWidth = monospacedDigitsWidth(durationFont, duration) + 1;
    p.setFont(durationFont);
    p.setPen(secondary);
    drawMonospacedDigits(p, QRectF(inner.right() - durationWidth, r.top(), durationWidth, r.height()), duration,
                         Qt::AlignRight | Qt::AlignVCenter);
    const qreal textLeft = inner.left() + m_numberWidth + kCellSpacing;
    // The title gets what the number and duration leave. In a view 300 wide the inner area runs
    // from 14 to 278; with a 22 wide number column and a duration of 30, the text starts at 50 and
    // is 278 - 30 - 14 - 50 = 184 wide.
    const qreal textWidth = inner.right() - durationWidth - kCellSpacing - textLeft;
    const QFontMetricsF title(titleFont(playingRow));
    p.setFont(titleFont(playingRow));
    p.setPen(playingRow ? (m_seasonal ? ShopPalette::accent() : ShopPalette::accentText())
                         : (m_seasonal ? ShopPalette::white() : ShopPalette::ink()));
    drawElidedText(p, QRectF(textLeft, inner.top(), textWidth, title.height()), track.title, Qt::ElideRight);
    if (NowPlayingRules::showsArtistLine(track, m_item)) {
        p.setFont(artistFont());
        p.setPen(secondary);
        drawElidedText(p, QRectF(textLeft, inner.top() + title.height() + kTitleSpacing, textWidth,
                                 QFontMetricsF(artistFont()).height()),
                       track.artist, Qt::ElideRight);
    }
}

void AlbumTrackRowsView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (const std::optional<int> row = rowAt(event->position()); row && m_onRow)
        m_onRow(*row);
}

} // namespace halvane
