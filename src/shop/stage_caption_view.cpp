/*
 * Draws the caption from a cached snapshot of the transport state. refresh() reads a new snapshot,
 * compares it with the last and, when more than the clock has moved, chooses the form, fills the
 * texts and child widgets and places them. paintEvent() then draws the record form alone from the
 * cached strings, while the lyric form is drawn by the child strip. placeChildren() and
 * paintEvent() each work out the title row, so a change to its spacing or fonts has to be made in
 * both.
 */
#include "shop/stage_caption_view.h"

#include "shop/cross_fade.h"
#include "shop/lyric_list_view.h"
#include "shop/shop_palette.h"
#include "shop/transport_snapshot.h"
#include "ui_kit/equalizer_bars_view.h"
#include "ui_kit/text_helpers.h"

#include <QPainter>

namespace halvane {

StageCaptionView::StageCaptionView(const ShopStageContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_equalizer(new EqualizerBarsView(true, EqualizerStyle::classicMP3, {}, context.scheduler, this))
    , m_fade(new CrossFade(this))
{
    m_equalizer->setPaintScale(kEqualizerScale);
    m_equalizer->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_equalizer->hide();
    setFixedHeight(kHeight);
    refresh();
}

QSize StageCaptionView::sizeHint() const { return {kCaptionMaxWidth, kHeight}; }

QFont StageCaptionView::titleFont() const { return namedFont(QStringLiteral("STHeitiSC-Medium"), 19); }

QFont StageCaptionView::detailFont() const { return namedFont(QStringLiteral("STHeitiSC-Light"), 13); }

// isHidden() asks about the equalizer's own flag, so the answer also holds before the window is on
// screen, when isVisible() would be false.
bool StageCaptionView::showsEqualizer() const { return !m_equalizer->isHidden(); }

LyricListView& StageCaptionView::strip()
{
    if (!m_strip) {
        m_strip = new LyricListView(LyricListView::kStripStyle, this);
        m_strip->hide();
        // A new child goes on top of its siblings, and the strip is made after the equalizer; this
        // puts it back underneath.
        m_strip->stackUnder(m_equalizer);
        placeChildren();
    }
    return *m_strip;
}

void StageCaptionView::refresh()
{
    const TransportSnapshot s = TransportSnapshot::read(m_context);
    if (m_shown && s.sameButClock(*m_shown)) {
        // The clock moves only the lyric strip's current line.
        if (m_form == TransportRules::CaptionForm::lyricStrip)
            strip().setCurrent(TransportRules::captionLyricIndex(s.track));
        return;
    }
    m_shown = s;
    const auto form = TransportRules::captionForm(s.playingWithLyrics(), s.item.has_value());
    // Begun before m_form, the texts and the children change, while the widget still holds the old
    // form.
    if (form != m_form)
        m_fade->begin(EaseCurve::easeInOut(kFormFadeSeconds));
    m_form = form;
    m_seasonal = s.seasonal;
    const bool strip = m_form == TransportRules::CaptionForm::lyricStrip;
    if (strip) {
        LyricListView& lines = this->strip();
        lines.setLines(s.track.syncedLyrics);
        lines.setCurrent(TransportRules::captionLyricIndex(s.track));
        lines.setSeasonal(s.seasonal);
    }
    if (m_strip)
        m_strip->setVisible(strip);
    const bool record = m_form == TransportRules::CaptionForm::record;
    // Emptied for the other forms, so titleText() and detailText() do not go on reporting a record
    // that is no longer shown.
    m_title = record ? s.item->title : QString();
    m_detail = record ? s.detailLine(s.item->subtitle) : QString();
    m_equalizer->setStyle(s.eqStyle);
    m_equalizer->setVisible(record && s.isCurrent && s.controllerPlaying);
    // Comes after the visibility changes, because placeChildren() skips an equalizer that is
    // hidden.
    placeChildren();
    update();
}

void StageCaptionView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeChildren();
}

void StageCaptionView::placeChildren()
{
    if (m_strip)
        m_strip->setGeometry((width() - kStripWidth) / 2, 0, kStripWidth, kHeight);
    if (m_equalizer->isHidden())
        return;
    // The title and the equalizer are centred together on the first row.
    const QSize eq = m_equalizer->sizeHint();
    const QFontMetricsF title(titleFont());
    // The title gives way to the equalizer, not the reverse. For example, a title 200 wide and an
    // equalizer 20 wide make a row of 228; in a widget 520 wide the equalizer starts at 146 + 200
    // + 8 = 354.
    const qreal maxTitle = kCaptionMaxWidth - eq.width() - kTitleSpacing;
    const qreal titleWidth = qMin(maxTitle, title.horizontalAdvance(m_title));
    const qreal rowWidth = titleWidth + kTitleSpacing + eq.width();
    const qreal blockHeight = title.height() + kRowSpacing + QFontMetricsF(detailFont()).height();
    const qreal top = (kHeight - blockHeight) / 2;
    const qreal left = (width() - rowWidth) / 2 + titleWidth + kTitleSpacing;
    m_equalizer->setGeometry(int(left), int(top + (title.height() - eq.height()) / 2), eq.width(), eq.height());
}

void StageCaptionView::paintEvent(QPaintEvent*)
{
    if (m_form != TransportRules::CaptionForm::record)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QFont title = titleFont();
    const QFont detail = detailFont();
    const QFontMetricsF titleMetrics(title);
    const qreal detailHeight = QFontMetricsF(detail).height();
    const qreal blockHeight = titleMetrics.height() + kRowSpacing + detailHeight;
    const qreal top = (kHeight - blockHeight) / 2;
    const qreal boxWidth = qMin<qreal>(kCaptionMaxWidth, width());
    const qreal boxLeft = (width() - boxWidth) / 2;

    const bool eq = showsEqualizer();
    const qreal eqWidth = eq ? m_equalizer->sizeHint().width() + kTitleSpacing : 0;
    // One point more than the measured title, as slack for a title that just fits. The equalizer's
    // share is taken off the limit first, so a long title is elided before it reaches the bars.
    const qreal titleWidth = qMin(boxWidth - eqWidth, titleMetrics.horizontalAdvance(m_title) + 1);
    const qreal titleLeft = (width() - titleWidth - eqWidth) / 2;
    p.setFont(title);
    p.setPen(m_seasonal ? ShopPalette::white() : ShopPalette::ink());
    drawElidedText(p, QRectF(titleLeft, top, titleWidth, titleMetrics.height()), m_title, Qt::ElideRight,
                   Qt::AlignLeft | Qt::AlignVCenter);
    p.setFont(detail);
    p.setPen(m_seasonal ? ShopPalette::white(0.68) : ShopPalette::secondary());
    drawElidedText(p, QRectF(boxLeft, top + titleMetrics.height() + kRowSpacing, boxWidth, detailHeight), m_detail,
                   Qt::ElideRight, Qt::AlignHCenter | Qt::AlignVCenter);
}

} // namespace halvane
