#include "shop/album_track_rows_view.h"

#include "model/time_text.h"
#include "shop/now_playing_rules.h"
#include "shop/shop_palette.h"
#include "ui_kit/continuous_corners.h"
#include "ui_kit/equalizer_bars_view.h"
#include "ui_kit/text_helpers.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace halvane {

namespace {

QFont titleFont(bool playing)
{
    return namedFont(playing ? QStringLiteral("STHeitiSC-Medium") : QStringLiteral("STHeitiSC-Light"), 14);
}
QFont artistFont() { return namedFont(QStringLiteral("STHeitiSC-Light"), 11.5); }
constexpr int kTitleSpacing = 2;

} // namespace

AlbumTrackRowsView::AlbumTrackRowsView(Scheduler& scheduler, std::function<void(int)> onRow, QWidget* parent)
    : QWidget(parent)
    , m_onRow(std::move(onRow))
    , m_equalizer(new EqualizerBarsView(true, EqualizerStyle::classicMP3, {}, scheduler, this))
{
    m_equalizer->setPaintScale(kEqualizerScale);
    m_equalizer->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_equalizer->hide();
}

void AlbumTrackRowsView::setContent(const RecordAlbumItem& item, const std::optional<QString>& playingTrackId,
                                    bool playing, bool seasonal, EqualizerStyle style)
{
    const bool relayout = !(item == m_item);
    m_item = item;
    m_playingTrackId = playingTrackId;
    m_playing = playing;
    m_seasonal = seasonal;
    m_equalizer->setStyle(style);
    if (relayout) {
        const QSize size = sizeHint();
        resize(width(), size.height());
        setMinimumHeight(size.height());
    }
    placeEqualizer();
    update();
}

int AlbumTrackRowsView::rowHeight(int index) const
{
    const LibraryTrack& track = m_item.tracks.at(index);
    qreal h = QFontMetricsF(titleFont(false)).height();
    if (NowPlayingRules::showsArtistLine(track, m_item))
        h += kTitleSpacing + QFontMetricsF(artistFont()).height();
    return int(std::ceil(h)) + 2 * kPaddingY;
}

QRect AlbumTrackRowsView::rowRect(int index) const
{
    if (index < 0 || index >= m_item.tracks.size())
        return {};
    int y = 0;
    for (int i = 0; i < index; ++i)
        y += rowHeight(i) + kRowSpacing;
    return {0, y, qMax(0, width() - kTrailingPadding), rowHeight(index)};
}

std::optional<int> AlbumTrackRowsView::playingRow() const
{
    for (qsizetype i = 0; i < m_item.tracks.size(); ++i) {
        if (NowPlayingRules::isPlayingRow(m_item.tracks.at(i), m_playingTrackId))
            return int(i);
    }
    return std::nullopt;
}

bool AlbumTrackRowsView::showsEqualizer() const { return !m_equalizer->isHidden(); }

QSize AlbumTrackRowsView::sizeHint() const
{
    int h = 0;
    for (qsizetype i = 0; i < m_item.tracks.size(); ++i)
        h += rowHeight(int(i)) + kRowSpacing;
    return {300, qMax(0, h - kRowSpacing)};
}

void AlbumTrackRowsView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeEqualizer();
}

void AlbumTrackRowsView::placeEqualizer()
{
    const auto row = playingRow();
    m_equalizer->setVisible(row && m_playing);
    if (!row)
        return;
    const QRect r = rowRect(*row);
    const QSize eq = m_equalizer->sizeHint();
    m_equalizer->setGeometry(r.left() + kPaddingX + (kNumberWidth - eq.width()) / 2, r.center().y() - eq.height() / 2,
                             eq.width(), eq.height());
}

void AlbumTrackRowsView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    for (qsizetype i = 0; i < m_item.tracks.size(); ++i)
        paintRow(p, int(i));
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
        p.setFont(uiFont(12.5, playingRow ? QFont::Bold : QFont::Medium));
        p.setPen(playingRow ? ShopPalette::accent() : secondary);
        drawMonospacedDigits(p, QRectF(inner.left(), r.top(), kNumberWidth, r.height()), QString::number(index + 1),
                             Qt::AlignCenter);
    }
    const QString duration = formatTime(track.duration);
    const QFont durationFont = uiFont(12, QFont::Medium);
    const qreal durationWidth = monospacedDigitsWidth(durationFont, duration) + 1;
    p.setFont(durationFont);
    p.setPen(secondary);
    drawMonospacedDigits(p, QRectF(inner.right() - durationWidth, r.top(), durationWidth, r.height()), duration,
                         Qt::AlignRight | Qt::AlignVCenter);
    const qreal textLeft = inner.left() + kNumberWidth + kCellSpacing;
    const qreal textWidth = inner.right() - durationWidth - kCellSpacing - textLeft;
    const QFontMetricsF title(titleFont(playingRow));
    p.setFont(titleFont(playingRow));
    p.setPen(playingRow ? ShopPalette::accent() : (m_seasonal ? ShopPalette::white() : ShopPalette::ink()));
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
    for (qsizetype i = 0; i < m_item.tracks.size(); ++i) {
        if (QRectF(rowRect(int(i))).contains(event->position())) {
            if (m_onRow)
                m_onRow(int(i));
            return;
        }
    }
}

} // namespace halvane
