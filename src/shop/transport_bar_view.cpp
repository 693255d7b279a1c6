/*
 * Lays out and paints the shop's transport bar: a progress row above centred buttons, with the
 * playing track's info at the left and a track list button or a key hint at the right. refresh()
 * reads one snapshot, and the painters, the layout and the click handlers work from it. Clicks go
 * to the shared actions or set flags in the view state; the bar shows their effect at the next
 * refresh(). The track list popover follows such a flag and clears it when it closes.
 */
#include "shop/transport_bar_view.h"

#include "shop/album_tracks_list_view.h"
#include "shop/cross_fade.h"
#include "shop/progress_row_view.h"
#include "shop/shop_palette.h"
#include "shop/shop_view_state.h"
#include "shop/transport_actions.h"
#include "ui_kit/continuous_corners.h"
#include "ui_kit/equalizer_bars_view.h"
#include "ui_kit/painted_button.h"
#include "ui_kit/popover.h"
#include "ui_kit/shadow_cache.h"
#include "ui_kit/symbols.h"
#include "ui_kit/text_helpers.h"

#include <QLinearGradient>
#include <QPainter>

#include <cmath>

namespace halvane {

namespace {

constexpr int kOrderButtonSide = 30;
constexpr int kStepButtonSide = 34;
constexpr int kPlayButtonSide = 42;
constexpr double kOrderCornerRadius = 8;
// Shifts the play triangle right of the circle's centre; the pause symbol is drawn without it.
constexpr double kPlaySymbolNudge = 1.2;
constexpr double kInfoEqualizerScale = 0.76;
constexpr int kInfoTitleSpacing = 8;
constexpr int kInfoRowSpacing = 3;
constexpr int kAlbumButtonPaddingX = 12;
constexpr double kAlbumButtonPaddingY = 7.5;
constexpr int kAlbumButtonIconSpacing = 5;
// The track info block comes and goes with the lyric state in this ease, and
// leaves in the page's opening spring when it opened the now-playing page.
constexpr double kInfoFadeSeconds = 0.25;
constexpr Spring::Params kOpenPageSpring{0.36, 0.86};

QFont infoTitleFont() { return namedFont(QStringLiteral("STHeitiSC-Medium"), 15.5); }
QFont infoDetailFont() { return namedFont(QStringLiteral("STHeitiSC-Light"), 12); }
QFont albumButtonFont() { return namedFont(QStringLiteral("STHeitiSC-Medium"), 12); }
QFont hintFont() { return namedFont(QStringLiteral("STHeitiSC-Light"), 11.5); }

const QString kHintText = QStringLiteral("Esc 返回唱片架");

void paintOrderButton(QPainter& p, const QRectF& r, const TransportRules::OrderButtonLook& look)
{
    p.setRenderHint(QPainter::Antialiasing);
    if (look.tinted)
        p.fillPath(continuousRoundedRect(r, kOrderCornerRadius), ShopPalette::accent(0.1));
    drawSymbol(p, look.symbol, r.center(), 13, QFont::DemiBold, look.color);
}

} // namespace

TransportBarView::TransportBarView(const ShopStageContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_progress(new ProgressRowView(
          [this](double x, double width) { m_context.actions.seekFromProgressBar(x, width); }, this))
{
    // The buttons must exist before refresh(), which uses them without null checks.
    makeButtons();
    // The same sum as the top of controlsRect() plus its height, so the controls end exactly at
    // the bar's lower edge.
    setFixedHeight(ProgressRowView::kHeight + kRowSpacing + kControlsHeight);
    refresh();
}

TransportBarView::~TransportBarView() = default;

// Asks for as much width as the layout will give; the height is the fixed one set in the
// constructor.
QSize TransportBarView::sizeHint() const { return {QWIDGETSIZE_MAX, height()}; }

PaintedButton& TransportBarView::button(Button which) const { return *m_buttons[int(which)]; }

void TransportBarView::makeButtons()
{
    // Stores each button under its enum value. The layout walks `m_buttons`, so the enum's order
    // sets the order from left to right, not the order of these calls. The painters read
    // `m_snapshot` when they run, so they are set once and a later change needs only a repaint.
    const auto add = [this](Button which, int side, PaintedButton::HitShape shape, auto painter, auto action) {
        auto* b = new PaintedButton(this);
        b->setFixedSize(side, side);
        b->setHitShape(shape);
        b->setPainter(painter);
        connect(b, &PaintedButton::clicked, this, action);
        m_buttons[int(which)] = b;
    };
    using Shape = PaintedButton::HitShape;
    add(Button::repeatOne, kOrderButtonSide, Shape::Rect,
        [this](QPainter& p, const QRectF& r, auto) { paintOrderButton(p, r, TransportRules::repeatButtonLook(m_snapshot.order)); },
        [this] { m_context.actions.toggleRepeatOne(); });
    const auto stepPainter = [this](const char* symbol) {
        // Captures the bare pointer, so the symbol must outlive the button; the string literals
        // passed below do.
        return [this, symbol](QPainter& p, const QRectF& r, auto) {
            p.setRenderHint(QPainter::Antialiasing);
            const QColor color = m_snapshot.seasonal ? ShopPalette::white(0.92) : ShopPalette::hex("#1E293B");
            drawSymbol(p, QLatin1String(symbol), r.center(), 14, QFont::DemiBold, color);
        };
    };
    add(Button::previous, kStepButtonSide, Shape::Circle, stepPainter("backward.end.fill"),
        [this] { m_context.actions.stepPrevious(); });
    add(Button::playPause, kPlayButtonSide, Shape::Circle,
        [this](QPainter& p, const QRectF& r, auto) {
            p.setRenderHint(QPainter::Antialiasing);
            QLinearGradient fill(r.topLeft(), r.bottomRight());
            // #FF7244 shaded just enough for the white symbol to stand out
            // at 3:1 from the lightest end.
            fill.setColorAt(0, ShopPalette::hex("#EF6B40"));
            fill.setColorAt(1, ShopPalette::hex("#FF3D63"));
            p.setPen(Qt::NoPen);
            p.setBrush(fill);
            p.drawEllipse(r);
            const bool playing = m_snapshot.backendPlaying;
            drawSymbol(p, playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"),
                       r.center() + QPointF(playing ? 0 : kPlaySymbolNudge, 0), 15.5, QFont::Bold, Qt::white);
        },
        [this] { m_context.actions.togglePlayPause(m_snapshot.isCurrent, m_snapshot.item); });
    add(Button::next, kStepButtonSide, Shape::Circle, stepPainter("forward.end.fill"),
        [this] { m_context.actions.stepNext(); });
    add(Button::shuffle, kOrderButtonSide, Shape::Rect,
        [this](QPainter& p, const QRectF& r, auto) { paintOrderButton(p, r, TransportRules::shuffleButtonLook(m_snapshot.order)); },
        [this] { m_context.actions.toggleShuffle(); });
    button(Button::previous).setToolTipText(QStringLiteral("上一首"));
    button(Button::playPause).setToolTipText(QStringLiteral("播放 / 暂停 (Enter)"));
    button(Button::next).setToolTipText(QStringLiteral("下一首（自动播完专辑内曲目再翻下一张）"));

    m_info = new PaintedButton(this);
    m_info->setToolTipText(QStringLiteral("进入独立播放页"));
    m_info->setPainter([this](QPainter& p, const QRectF& r, auto) {
        const QFontMetricsF title(infoTitleFont());
        // The title gives up the equalizer's width and the gap, so a long title is cut before it
        // runs under the bars. The detail line below has no such neighbour and uses the full
        // width.
        const qreal eqWidth = m_infoEqualizer->sizeHint().width() + kInfoTitleSpacing;
        p.setFont(infoTitleFont());
        p.setPen(m_snapshot.seasonal ? ShopPalette::white() : ShopPalette::ink());
        drawElidedText(p, QRectF(0, 0, r.width() - eqWidth, title.height()), m_snapshot.track.title, Qt::ElideRight);
        p.setFont(infoDetailFont());
        p.setPen(m_snapshot.seasonal ? ShopPalette::white(0.68) : ShopPalette::secondary());
        drawElidedText(p, QRectF(0, title.height() + kInfoRowSpacing, r.width(), r.height() - title.height() - kInfoRowSpacing),
                       m_snapshot.playingDetailLine(), Qt::ElideRight, Qt::AlignLeft | Qt::AlignTop);
    });
    connect(m_info, &PaintedButton::clicked, this, [this] { m_context.state.setShowingNowPlaying(true); });
    m_infoFade = new CrossFade(m_info);
    // A child of the info block, so it moves and hides with it.
    m_infoEqualizer = new EqualizerBarsView(true, EqualizerStyle::classicMP3, {}, m_context.scheduler, m_info);
    m_infoEqualizer->setPaintScale(kInfoEqualizerScale);
    // Lets a click on the bars reach the button beneath, which opens the now-playing page.
    m_infoEqualizer->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_albumTracks = new PaintedButton(this);
    m_albumTracks->setHitShape(PaintedButton::HitShape::Capsule);
    m_albumTracks->setPainter([this](QPainter& p, const QRectF& r, auto) {
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(capsulePath(r), ShopPalette::white(0.88));
        p.strokePath(capsulePath(strokeInsideRect(r, 0.8)), QPen(ShopPalette::ink(0.08), 0.8));
        const QFont font = albumButtonFont();
        const QString text = TransportRules::albumTracksButtonText(m_snapshot.item ? int(m_snapshot.item->tracks.size()) : 0);
        // placeChildren() counts the same 12 as a literal in the button's width; change both
        // together.
        const qreal iconSize = 12;
        const qreal left = kAlbumButtonPaddingX;
        drawSymbol(p, QStringLiteral("list.bullet"), QPointF(left + iconSize / 2, r.center().y()), iconSize,
                   QFont::Medium, ShopPalette::toolbarSymbol());
        p.setFont(font);
        p.setPen(ShopPalette::toolbarSymbol());
        // This rectangle runs past the right edge, which does no harm to left-aligned text:
        // placeChildren() sizes the button to fit the whole label.
        p.drawText(QRectF(left + iconSize + kAlbumButtonIconSpacing, 0, r.width(), r.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, text);
    });
    // Only flips the flag; syncPopover() opens or closes the popover at the next refresh().
    connect(m_albumTracks, &PaintedButton::clicked, this,
            [this] { m_context.state.setShowTracklistPopover(!m_context.state.showTracklistPopover()); });
}

void TransportBarView::refresh()
{
    TransportSnapshot next = TransportSnapshot::read(m_context);
    // Compared before `m_snapshot` is overwritten. The first call has nothing to compare with and
    // takes the full path, which sets up visibility, styles and layout.
    const bool clockOnly = m_hasSnapshot && next.sameButClock(m_snapshot);
    m_snapshot = std::move(next);
    m_hasSnapshot = true;
    const TransportSnapshot& s = m_snapshot;
    m_progress->setTimes(s.time, s.duration);
    // The clock moves only the progress row, which repaints itself when
    // what it shows changes.
    if (clockOnly) {
        // The popover flag is read straight from the view state, so it is checked on this short
        // path too.
        syncPopover();
        return;
    }
    m_progress->setSeasonal(s.seasonal);
    // Without a centred record the buttons, the info block and the right end are all hidden, and
    // only the progress row stays.
    const bool controls = s.item.has_value();
    for (PaintedButton* b : m_buttons)
        b->setVisible(controls);
    button(Button::repeatOne).setToolTipText(TransportRules::repeatButtonLook(s.order).toolTip);
    button(Button::shuffle).setToolTipText(TransportRules::shuffleButtonLook(s.order).toolTip);
    const bool info = controls && !s.showingNowPlaying && s.playingWithLyrics();
    // Asks whether the block would show if the bar did. Plain isVisible() is false while the bar
    // itself is hidden, so each refresh then would look like a change and start a fade. The fade
    // begins before setVisible() below, while the block still has its old visibility.
    if (info != m_info->isVisibleTo(this)) {
        // On the now-playing page `info` is false, so a change here means the block is leaving.
        if (s.showingNowPlaying)
            m_infoFade->begin(kOpenPageSpring);
        else
            m_infoFade->begin(EaseCurve::easeInOut(kInfoFadeSeconds));
    }
    m_info->setVisible(info);
    m_infoEqualizer->setStyle(s.eqStyle);
    // Kept in a member because paintEvent() and syncPopover() read it; it must be set before both.
    m_right = controls ? TransportRules::rightLayer(s.showingNowPlaying, int(s.item->tracks.size()))
                       : TransportRules::RightLayer::nothing;
    m_albumTracks->setVisible(m_right == TransportRules::RightLayer::albumTracksButton);
    // Needed here as well as on resize, since the info block and the track list button are sized
    // from their texts. It runs before syncPopover() so that the popover is anchored to the
    // button's new place.
    placeChildren();
    syncPopover();
    for (PaintedButton* b : m_buttons)
        b->update();
    m_info->update();
    m_albumTracks->update();
    // The play button's shadow and the key hint are painted by the bar itself, so repainting the
    // children is not enough.
    update();
}

QRect TransportBarView::controlsRect() const
{
    // The qMax keeps the width from going negative when the bar is narrower than its two insets.
    return {kControlsInset, ProgressRowView::kHeight + kRowSpacing, qMax(0, width() - 2 * kControlsInset),
            kControlsHeight};
}

void TransportBarView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeChildren();
}

void TransportBarView::placeChildren()
{
    m_progress->setGeometry(0, 0, width(), ProgressRowView::kHeight);
    const QRect row = controlsRect();
    // Starts one gap below zero because the loop adds a gap for each button, one more than lies
    // between them. The widths come to 30 + 34 + 42 + 34 + 30 = 170, plus four gaps.
    int total = -kButtonSpacing;
    for (PaintedButton* b : m_buttons)
        total += b->width() + kButtonSpacing;
    // QRect::center() rounds towards the left because right() is the last pixel inside. For a row
    // from 0 with width 600 it gives 299, and the 1 makes it 300.
    int x = row.center().x() + 1 - total / 2;
    for (PaintedButton* b : m_buttons) {
        b->move(x, row.top() + (row.height() - b->height()) / 2);
        x += b->width() + kButtonSpacing;
    }
    // The info block: title row with the equalizer, then the detail line.
    const QFontMetricsF title(infoTitleFont());
    const QSize eq = m_infoEqualizer->sizeHint();
    const qreal titleRow = title.horizontalAdvance(m_snapshot.track.title) + kInfoTitleSpacing + eq.width();
    const qreal detail = QFontMetricsF(infoDetailFont()).horizontalAdvance(m_snapshot.playingDetailLine());
    // The wider of the two lines sets the width, up to the maximum; the extra 1 keeps rounding
    // from cutting a text that just fits.
    const int infoWidth = int(std::ceil(qMin<qreal>(kInfoMaxWidth, qMax(titleRow, detail) + 1)));
    const int infoHeight = int(std::ceil(title.height() + kInfoRowSpacing + QFontMetricsF(infoDetailFont()).height()));
    m_info->setGeometry(row.left(), row.top() + (row.height() - infoHeight) / 2, infoWidth, infoHeight);
    // Puts the equalizer right after a short title, or at the block's right end after a long one.
    // In a block 200 wide with bars 20 wide the limit is 172: a title of 100 gives 101, and the
    // bars start at 109.
    const int titleWidth = int(qMin<qreal>(infoWidth - eq.width() - kInfoTitleSpacing,
                                           title.horizontalAdvance(m_snapshot.track.title) + 1));
    m_infoEqualizer->setGeometry(titleWidth + kInfoTitleSpacing, int((title.height() - eq.height()) / 2), eq.width(),
                                 eq.height());
    // The album tracks button at the right end.
    const QFontMetricsF font(albumButtonFont());
    const QString text = TransportRules::albumTracksButtonText(m_snapshot.item ? int(m_snapshot.item->tracks.size()) : 0);
    // Mirrors the painter: two paddings, the icon, the gap and the text. A text 60.4 wide gives 24
    // + 12 + 5 + 60.4 = 101.4, rounded up to 102.
    const int w = int(std::ceil(2 * kAlbumButtonPaddingX + 12 + kAlbumButtonIconSpacing + font.horizontalAdvance(text)));
    const int h = int(std::ceil(font.height() + 2 * kAlbumButtonPaddingY));
    // right() is the last pixel inside the row, so the 1 brings the button flush with the row's
    // edge.
    m_albumTracks->setGeometry(row.right() + 1 - w, row.top() + (row.height() - h) / 2, w, h);
}

void TransportBarView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (showsControls()) {
        // Drawn by the bar because a child widget cannot paint outside its own rectangle; the
        // button then covers the middle. Half the width as radius makes the shadow round.
        const QRectF play = button(Button::playPause).geometry();
        ShadowCache::shared().drawShadow(p, play, play.width() / 2, ShopPalette::accent(0.36), 11, {0, 4});
    }
    if (m_right == TransportRules::RightLayer::backHint) {
        const QRect row = controlsRect();
        p.setFont(hintFont());
        // Quieter than the page's other notes where there is room to be.
        p.setPen(m_snapshot.seasonal ? ShopPalette::white(0.68 * 0.8) : ShopPalette::secondary());
        p.drawText(row, Qt::AlignRight | Qt::AlignVCenter, kHintText);
    }
}

void TransportBarView::syncPopover()
{
    // The flag alone is not enough: the popover hangs from the track list button and lists the
    // centred record, so it closes when either goes away.
    const bool wanted = m_context.state.showTracklistPopover() && m_right == TransportRules::RightLayer::albumTracksButton
        && m_snapshot.item;
    if (!wanted) {
        if (m_popover && m_popover->isVisible())
            m_popover->close();
        return;
    }
    // Built at first use, with the list made alongside it, so `m_list` is null until then.
    if (!m_popover) {
        m_popover = new Popover(this);
        m_popover->setContentMargin(0);
        m_list = new AlbumTracksListView([this](int index) { playFromPopover(index); });
        m_popover->setContent(m_list);
        // When the popover reports that it has closed, the flag must follow; left set, it would
        // make the next refresh() open it again.
        m_popover->setBinding([this](bool open) {
            if (!open)
                m_context.state.setShowTracklistPopover(false);
        });
    }
    // Set on each pass, before the popover shows, so an open list follows the centred record.
    // showFor() runs only when the popover is not visible, so later refreshes leave an open one in
    // place.
    m_list->setItem(*m_snapshot.item);
    if (!m_popover->isVisible())
        m_popover->showFor(m_albumTracks);
}

// Takes the record from the list itself, so the index is applied to the same tracks it was picked
// from.
void TransportBarView::playFromPopover(int index)
{
    // The record centred now: the one whose tracks the popover lists.
    if (m_list)
        m_context.actions.playAlbumTrack(m_list->item(), index);
    // Cleared even when playAlbumTrack() refuses the index; the popover closes at the next
    // refresh().
    m_context.state.setShowTracklistPopover(false);
}

} // namespace halvane
