/*
 * Shows the lyrics card: a painted background, header, divider and comment box, with a scroll area
 * of lyric rows and a flip-back button as child widgets. The geometry is computed on demand from
 * cardRect(), with the header at the top, the comment at the bottom and the lyrics in what
 * remains; layoutChildren() and paintEvent() use the same rectangles, so they must change
 * together. Track signals reload the rows and lay the card out again, while position signals move
 * the current row, and both scroll it to the middle when it changes.
 */
#include "widget/card_back_view.h"

#include "model/track_info.h"
#include "library/widget_settings.h"
#include "ui_kit/continuous_corners.h"
#include "ui_kit/painted_button.h"
#include "ui_kit/scroll_to_center.h"
#include "ui_kit/shadow_cache.h"
#include "ui_kit/symbols.h"
#include "ui_kit/text_helpers.h"
#include "widget/card_back_model.h"
#include "widget/cover_fill.h"
#include "widget/lyric_rows_view.h"
#include "widget/widget_metrics.h"
#include "widget/widget_services.h"

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

namespace halvane {

namespace {

constexpr int kFlipBackHitSize = 24;
constexpr double kCommentMinSpacer = 4;

} // namespace

CardBackView::CardBackView(WidgetServices& music, WidgetSettings& settings, std::function<void()> onFlipBack,
                           QWidget* parent)
    : QWidget(parent)
    , m_music(music)
    , m_settings(settings)
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_scroller = new QScrollArea(this);
    m_scroller->setFrameShape(QFrame::NoFrame);
    m_scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area must not size the rows; layoutChildren() sets their width.
    m_scroller->setWidgetResizable(false);
    m_scroller->setStyleSheet(QStringLiteral("background: transparent;"));
    m_scroller->viewport()->setAutoFillBackground(false);
    // Created without a parent because setWidget() takes ownership.
    m_rows = new LyricRowsView;
    m_scroller->setWidget(m_rows);

    m_flipBack = new PaintedButton(this);
    m_flipBack->setFixedSize(kFlipBackHitSize, kFlipBackHitSize);
    m_flipBack->setHitShape(PaintedButton::HitShape::Circle);
    m_flipBack->setToolTipText(kFlipBackToolTip);
    m_flipBack->setPainter([](QPainter& painter, const QRectF& bounds, PaintedButton::State) {
        drawSymbol(painter, Symbol::ArrowUturnBackwardCircleFill, bounds.center(), kFlipBackSymbolSize,
                   QFont::Normal, QColor::fromRgbF(1, 1, 1, 0.85f));
    });
    // The callback may be empty, so it is tested at each click.
    connect(m_flipBack, &PaintedButton::clicked, this, [onFlipBack = std::move(onFlipBack)] {
        if (onFlipBack)
            onFlipBack();
    });

    connect(&music, &WidgetServices::nowPlayingChanged, this, &CardBackView::onNowPlaying);
    connect(&music, &WidgetServices::positionChanged, this, &CardBackView::onPosition);
    connect(&music, &WidgetServices::artworkRevisionChanged, this, qOverload<>(&QWidget::update));
    // The card's size depends on both size and theme, so either one moves everything inside it;
    // layoutChildren() also asks for the repaint.
    connect(&settings, &WidgetSettings::sizeRawChanged, this, &CardBackView::layoutChildren);
    connect(&settings, &WidgetSettings::themeRawChanged, this, &CardBackView::layoutChildren);
    reloadRows();
}

// Centred in the widget, so the space around it can hold the shadow: a 300 wide card in a 340 wide
// widget starts at x 20.
QRectF CardBackView::cardRect() const
{
    const QSizeF size = WidgetMetrics::cardBackSize(WidgetMetrics::themeFromRaw(m_settings.themeRaw()),
                                                    WidgetMetrics::sizeFromRaw(m_settings.sizeRaw()));
    return {(width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height()};
}

QRectF CardBackView::headerRect() const
{
    const QRectF content = cardRect().adjusted(kPadding, kPadding, -kPadding, -kPadding);
    // The 2 is the gap between title and meta line; paintEvent() uses the same 2 to place the meta
    // line.
    return {content.left(), content.top(), content.width(), kTitleHeight + 2 + kMetaHeight};
}

QStringList CardBackView::commentLines() const
{
    const auto text = CardBackModel::hotCommentText(m_music.currentTrack().hotComment);
    if (!text)
        return {};
    // Width, font and line limit match what paintEvent() draws with; otherwise the box would not
    // fit its text.
    const double width = cardRect().width() - 2 * kPadding - 2 * kCommentPadding;
    return wrappedLines(*text, uiFont(kCommentFontSize, QFont::Medium), width, CardBackModel::kHotCommentMaxLines);
}

// Grows upwards from the content's lower edge: two lines spaced 14 apart take 28 plus the padding
// above and below. Without a comment the rectangle is empty, which lyricsRect() and paintEvent()
// test for.
QRectF CardBackView::commentRect() const
{
    const QStringList lines = commentLines();
    if (lines.isEmpty())
        return {};
    const QRectF content = cardRect().adjusted(kPadding, kPadding, -kPadding, -kPadding);
    const double height = lines.size() * QFontMetricsF(uiFont(kCommentFontSize, QFont::Medium)).lineSpacing()
        + 2 * kCommentPadding;
    return {content.left(), content.bottom() - height, content.width(), height};
}

QRectF CardBackView::lyricsRect() const
{
    const QRectF content = cardRect().adjusted(kPadding, kPadding, -kPadding, -kPadding);
    // The 1 is the divider's thickness, with a full spacing on either side of it.
    const double top = headerRect().bottom() + kSpacing + 1 + kSpacing;
    const QRectF comment = commentRect();
    const double bottom = comment.isEmpty() ? content.bottom() : comment.top() - kCommentMinSpacer - kSpacing;
    // A tall comment on a small card could put the bottom above the top; the height then becomes 0
    // instead of negative.
    return {content.left(), top, content.width(), std::max(0.0, bottom - top)};
}

void CardBackView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

void CardBackView::layoutChildren()
{
    const QRectF header = headerRect();
    // The + 3 lets the button reach 3 units past the content's right edge, so it starts 21 before
    // that edge.
    m_flipBack->move(qRound(header.right() - kFlipBackHitSize + 3),
                     qRound(header.center().y() - kFlipBackHitSize / 2.0));
    const QRect lyrics = lyricsRect().toAlignedRect();
    m_scroller->setGeometry(lyrics);
    // Only the width follows the card; the rows keep their present height.
    m_rows->resize(lyrics.width(), m_rows->height());
    update();
}

// For use before the card is visible. The order matters: the width decides how rows wrap, the row
// layout decides where the current row is, and only then can it be scrolled to. It scrolls
// directly because centreCurrentRow() does nothing on a hidden card.
void CardBackView::prepareToShow()
{
    layoutChildren();
    m_rows->layOutNow();
    // The turn shows the face as it will stand: on the line being sung.
    if (const auto current = m_rows->current())
        scrollToCenter(*m_scroller, m_rows->rowRect(*current), false);
}

void CardBackView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Turned over mid-song, the list opens on the line being sung.
    centreCurrentRow(false);
}

void CardBackView::reloadRows()
{
    const TrackInfo track = m_music.currentTrack();
    // Remembered so that onNowPlaying() can tell a new track from an update of the same one.
    m_rowsTrackId = track.id;
    QStringList lines;
    CardBackModel::RowKind kind = CardBackModel::RowKind::plain;
    // Synced lines win when a track has both kinds.
    if (!track.syncedLyrics.isEmpty()) {
        kind = CardBackModel::RowKind::synced;
        for (const LyricLine& line : track.syncedLyrics)
            lines.append(line.text);
    } else {
        lines = track.lyrics;
    }
    m_rows->setRows(lines, kind, track.currentLyricIndex());
}

void CardBackView::onNowPlaying()
{
    const TrackInfo track = m_music.currentTrack();
    // Read before the reload, which may set another current row.
    const auto previous = m_rows->current();
    // The count is compared too, so that lyrics arriving later for the same track are loaded: 0
    // rows against 40 lines reloads.
    if (track.id != m_rowsTrackId || m_rows->rows().size() != qMax(track.syncedLyrics.size(), track.lyrics.size()))
        reloadRows();
    // The new track's comment may be taller, shorter or absent, which changes the room for the
    // lyrics, so this comes before the scrolling.
    layoutChildren();
    if (m_rows->current() != previous)
        centreCurrentRow(true);
}

void CardBackView::onPosition()
{
    // Scrolls only when setCurrent() returns true, so position updates within one line leave the
    // list alone.
    if (m_rows->setCurrent(m_music.currentTrack().currentLyricIndex()))
        centreCurrentRow(true);
}

void CardBackView::centreCurrentRow(bool animated)
{
    const auto current = m_rows->current();
    // A hidden card is not scrolled; showEvent() catches up without animation.
    if (!current || !isVisible())
        return;
    scrollToCenter(*m_scroller, m_rows->rowRect(*current), animated);
}

// Holds a single picture, remade when the track, artwork revision, card size or pixel ratio
// changes. The reference points to the member, so its content changes with the next rebuild.
const QPixmap& CardBackView::background(qreal dpr)
{
    const TrackInfo track = m_music.currentTrack();
    const QRectF card = cardRect();
    const QString key = QStringLiteral("%1|%2|%3x%4|%5")
                            .arg(track.id)
                            .arg(m_music.artworkRevision())
                            .arg(card.width())
                            .arg(card.height())
                            .arg(dpr);
    if (key == m_backgroundKey)
        return m_background;
    // The cover is fitted in device pixels: a 300 by 200 card at ratio 2 asks for 600 by 400.
    QImage image = coverFilling(m_music.coverImage(track), (card.size() * dpr).toSize());
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    QImage blurred = ShadowCache::blurred(image, kBackgroundBlur);
    {
        // Darkens the picture once, inside the cache, so that white text stands out on a bright
        // cover. The scope ends the painter before the conversion below.
        QPainter dim(&blurred);
        dim.fillRect(QRectF(QPointF(), card.size()), QColor::fromRgbF(0, 0, 0, kDimOpacity));
    }
    m_background = QPixmap::fromImage(blurred);
    m_backgroundKey = key;
    return m_background;
}

void CardBackView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    const QRectF card = cardRect();
    QColor shadow = m_music.ambientColor();
    shadow.setAlphaF(0.35f);
    ShadowCache::shared().drawShadow(painter, card, kCornerRadius, shadow, 20, {0, 10});
    const QPainterPath shape = continuousRoundedRect(card, kCornerRadius);
    painter.save();
    painter.setClipPath(shape);
    // Black lies under the picture, so a cover with transparent parts does not let the desktop
    // through.
    painter.fillRect(card, Qt::black);
    const qreal dpr = devicePixelRatioF();
    painter.drawPixmap(card, background(dpr), QRectF());
    // Ends the clip before the border is stroked, so its antialiased edge is not cut.
    painter.restore();
    strokeInside(painter, card, kCornerRadius, QPen(QColor::fromRgbF(1, 1, 1, 0.22f), 1));

    const TrackInfo track = m_music.currentTrack();
    const QRectF header = headerRect();
    // Text ends 28 units before the right edge and the button starts 21 before it, which leaves 7
    // between them.
    const double textWidth = header.width() - kFlipBackHitSize - 4;
    painter.setPen(Qt::white);
    painter.setFont(uiFont(kTitleFontSize, QFont::Bold));
    drawElidedText(painter, QRectF(header.left(), header.top(), textWidth, kTitleHeight), track.title, Qt::ElideRight);
    painter.setPen(QColor::fromRgbF(1, 1, 1, 0.7f));
    painter.setFont(uiFont(kMetaFontSize, QFont::Medium));
    drawElidedText(painter, QRectF(header.left(), header.top() + kTitleHeight + 2, textWidth, kMetaHeight),
                   CardBackModel::metaLine(track), Qt::ElideRight);

    // Must agree with lyricsRect(), which reserves this line and the spacing below it.
    const double dividerY = header.bottom() + kSpacing;
    painter.fillRect(QRectF(header.left(), dividerY, header.width(), 1), QColor::fromRgbF(1, 1, 1, 0.2f));

    const QRectF comment = commentRect();
    if (!comment.isEmpty()) {
        painter.fillPath(continuousRoundedRect(comment, kCommentRadius), QColor::fromRgbF(1, 1, 1, 0.1f));
        painter.setPen(QColor::fromRgbF(1, 1, 1, 0.92f));
        painter.setFont(uiFont(kCommentFontSize, QFont::Medium));
        // Dereferencing is sound here: commentRect() is empty whenever hotCommentText() returns
        // nothing.
        drawWrappedText(painter, comment.adjusted(kCommentPadding, kCommentPadding, -kCommentPadding, -kCommentPadding),
                        *CardBackModel::hotCommentText(track.hotComment), CardBackModel::kHotCommentMaxLines);
    }
}

} // namespace halvane
