/*
 * Lays out the demo preview page and ties it to the demo player. Control runs in a loop: the
 * controls call OnboardingActions or the player, the player's change signals call refresh(), and
 * refresh() reads the state again and hands it to the caption, progress bar, ring and play button.
 * The page therefore shows the player's state and not what was clicked. A theme change takes the
 * same path, through applySeasonal(). The constructor calls refresh() last, because it uses the
 * child pointers unchecked.
 */
#include "onboarding/preview_mode_view.h"

#include "library/widget_settings.h"
#include "onboarding/onboarding_actions.h"
#include "onboarding/onboarding_host.h"
#include "onboarding/onboarding_style.h"
#include "onboarding/preview_cards_view.h"
#include "onboarding/preview_carousel.h"
#include "onboarding/preview_progress_bar.h"
#include "playback/demo_preview_player.h"
#include "ui_kit/continuous_corners.h"
#include "ui_kit/painted_button.h"
#include "ui_kit/shadow_cache.h"
#include "ui_kit/symbols.h"
#include "ui_kit/text_helpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace halvane {

using OnboardingStyle::color;

namespace {

constexpr int kSideInset = 40;
constexpr int kBrandIconSide = 24;

// The white capsule behind the badge and the connect button.
class PillBackground final : public QWidget {
public:
    using QWidget::QWidget;
    // A bare flag with no repaint of its own; applySeasonal() calls update() after setting it.
    bool seasonal = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Keeps 14 free at both sides and below for the shadow; the top is flush. The layout
        // margins in buildHeader() and the brand's position in HeaderRow count on the same 14.
        const QRectF shape = QRectF(rect()).adjusted(14, 0, -14, -14);
        ShadowCache::shared().drawShadow(p, shape, shape.height() / 2, color("#0F172A", 0.06), 14, {0, 5});
        p.fillPath(capsulePath(shape), seasonal ? QColor(255, 255, 255, 31) : QColor(255, 255, 255, 235));
        strokeInside(p, shape, shape.height() / 2,
                     QPen(seasonal ? QColor(255, 255, 255, 46) : color("#FF4B5C", 0.2), 0.9));
    }
};

// Brand on the left, the pill centred across the whole header.
class HeaderRow final : public QWidget {
public:
    // Takes its height from the pill's size hint, so the pill's layout must be filled before the
    // row is made, as buildHeader() does. The row has no layout and places both children by hand.
    HeaderRow(QWidget* brand, QWidget* pill, QWidget* parent) : QWidget(parent), m_brand(brand), m_pill(pill)
    {
        brand->setParent(this);
        pill->setParent(this);
        setFixedHeight(pill->sizeHint().height());
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        const QSize brand = m_brand->sizeHint();
        // Leaves out the shadow room below the pill, so the brand lines up with the middle of the
        // visible capsule.
        m_brand->setGeometry(0, (height() - 14 - brand.height()) / 2, brand.width(), brand.height());
        const QSize pill = m_pill->sizeHint();
        m_pill->setGeometry((width() - pill.width()) / 2, 0, pill.width(), height());
    }

private:
    QWidget* m_brand;
    QWidget* m_pill;
};

} // namespace

PreviewModeView::PreviewModeView(OnboardingHost& host, const QImage& appIcon, QWidget* parent)
    : QWidget(parent)
    , m_host(host)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kSideInset, 18, kSideInset, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader(appIcon));
    column->addSpacing(12);
    column->addStretch(1);

    m_cards = new PreviewCardsView(this);
    QList<PreviewCardsView::Card> cards;
    // The cards keep the order of the player's tracks, so the index of a tapped card is also the
    // track index passed to selectPreviewAlbum().
    for (const DemoTrack& track : host.demo.tracks())
        cards.append({track.id, track.coverResourceIndex, track.title, track.artist});
    m_cards->setCards(cards);
    connect(m_cards, &PreviewCardsView::cardTapped, this,
            [this](int index) { OnboardingActions::selectPreviewAlbum(m_host, index); });
    connect(m_cards, &PreviewCardsView::swiped, this,
            [this](double dx) { OnboardingActions::previewSwipeEnded(m_host, dx); });
    connect(m_cards, &PreviewCardsView::stepRequested, this,
            [this](int delta) { OnboardingActions::stepPreview(m_host, delta); });
    // The ring takes its full height before the space above it gets any:
    // shared by stretch, a failure line over the page would cut the centre
    // card while that space stayed empty.
    column->addWidget(m_cards);

    column->addSpacing(8);
    m_title = OnboardingStyle::label({}, namedFont(QStringLiteral("STHeitiSC-Medium"), 18), color("#0F172A"), this);
    m_title->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_title, 0, Qt::AlignHCenter);
    column->addSpacing(4);
    m_line = OnboardingStyle::label({}, namedFont(QStringLiteral("STHeitiSC-Light"), 12.5), color("#64748B"), this);
    m_line->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_line, 0, Qt::AlignHCenter);
    column->addSpacing(14);

    m_progress = new PreviewProgressBar(this);
    connect(m_progress, &PreviewProgressBar::seekRequested, this,
            [this](double x, double width) { OnboardingActions::seekPreview(m_host, x, width); });
    column->addWidget(m_progress, 0, Qt::AlignHCenter);
    column->addSpacing(14);
    column->addWidget(buildTransport(), 0, Qt::AlignHCenter);
    column->addSpacing(26);

    DemoPreviewPlayer& demo = host.demo;
    // Values carried by the signals are not used: refresh() reads everything from the player, so
    // it does not matter which of them comes first.
    connect(&demo, &DemoPreviewPlayer::selectedIndexChanged, this, &PreviewModeView::refresh);
    connect(&demo, &DemoPreviewPlayer::isPlayingChanged, this, &PreviewModeView::refresh);
    connect(&demo, &DemoPreviewPlayer::currentTimeChanged, this, &PreviewModeView::refresh);
    connect(&demo, &DemoPreviewPlayer::durationChanged, this, &PreviewModeView::refresh);
    connect(&host.settings, &WidgetSettings::shopThemeRawChanged, this, &PreviewModeView::refresh);
    refresh();
}

QWidget* PreviewModeView::buildHeader(const QImage& appIcon)
{
    auto* brand = new QWidget;
    auto* brandRow = new QHBoxLayout(brand);
    brandRow->setContentsMargins(0, 0, 0, 0);
    brandRow->setSpacing(9);
    auto* icon = new QLabel;
    icon->setFixedSize(kBrandIconSide, kBrandIconSide);
    icon->setScaledContents(true);
    icon->setPixmap(QPixmap::fromImage(appIcon));
    brandRow->addWidget(icon);
    // A row of their own lets the two names share a baseline, apart from the icon.
    auto* names = new QHBoxLayout;
    names->setSpacing(7);
    m_brandName = OnboardingStyle::label(QStringLiteral("Halvane"), uiFont(14.5, QFont::Bold), color("#0F172A"));
    m_brandLine = OnboardingStyle::label(QStringLiteral("私人歌单播放器"),
                                         namedFont(QStringLiteral("STHeitiSC-Light"), 12), color("#64748B"));
    names->addWidget(m_brandName, 0, Qt::AlignBaseline);
    names->addWidget(m_brandLine, 0, Qt::AlignBaseline);
    brandRow->addLayout(names);

    auto* pill = new PillBackground;
    auto* pillRow = new QHBoxLayout(pill);
    // The 14 in three of the margins is the capsule's shadow room; the other numbers are the
    // padding inside it. A change here must go with PillBackground::paintEvent().
    pillRow->setContentsMargins(14 + 14, 5, 6 + 14, 5 + 14);
    pillRow->setSpacing(12);
    m_badge = OnboardingStyle::label(kBadgeText, uiFont(12, QFont::Medium), color("#475569"));
    pillRow->addWidget(m_badge);
    OnboardingStyle::ButtonLook look;
    // Without the callback the host counts as having no Apple Music and the local text is shown.
    // The text is chosen once, and the click leads to connectFromPreview() either way.
    look.text = m_host.appleMusicAvailable && m_host.appleMusicAvailable() ? kConnectText : kConnectLocalText;
    look.font = uiFont(12, QFont::DemiBold);
    look.height = 26;
    look.shadow = color("#FF3D63", 0.28);
    look.shadowRadius = 8;
    look.shadowY = 3;
    m_connect = OnboardingStyle::button(look);
    connect(m_connect, &PaintedButton::clicked, this, [this] { OnboardingActions::connectFromPreview(m_host); });
    pillRow->addWidget(m_connect);
    m_pill = pill;
    return new HeaderRow(brand, pill, this);
}

PaintedButton* PreviewModeView::transportButton(bool next)
{
    auto* b = new PaintedButton;
    b->setFixedSize(34, 34);
    b->setHitShape(PaintedButton::HitShape::Circle);
    b->setPainter([this, next](QPainter& p, const QRectF& r, PaintedButton::State s) {
        p.setRenderHint(QPainter::Antialiasing);
        // Read while painting, so after a theme change the button needs only the update() from
        // applySeasonal().
        QColor ink = m_seasonal ? QColor(Qt::white) : color("#1E293B");
        if (s.pressed)
            ink.setAlphaF(0.6f);
        drawSymbol(p, next ? Symbol::ForwardEndFill : Symbol::BackwardEndFill, r.center(), 15, QFont::DemiBold, ink);
    });
    connect(b, &PaintedButton::clicked, this, [this, next] { OnboardingActions::stepPreview(m_host, next ? 1 : -1); });
    m_stepButtons.append(b);
    return b;
}

QWidget* PreviewModeView::buildTransport()
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // The play button is 44 + 24 = 68 wide, with 12 clear on each side of its disc, so a spacing
    // of 10 looks like 22.
    layout->setSpacing(22 - 12);
    layout->addWidget(transportButton(false), 0, Qt::AlignVCenter);
    m_play = new PaintedButton;
    m_play->setFixedSize(44 + 24, 44 + 24);
    m_play->setHitShape(PaintedButton::HitShape::Circle);
    m_play->setPainter([this](QPainter& p, const QRectF& r, PaintedButton::State s) {
        p.setRenderHint(QPainter::Antialiasing);
        // The disc sits 4 above the middle: 8 are left over it and 16 under it, where the shadow
        // falls.
        const QRectF disc(r.center() - QPointF(22, 22 + 4), QSizeF(44, 44));
        ShadowCache::shared().drawShadow(p, disc, 22, color("#FF3D63", 0.32), 12, {0, 5});
        QPainterPath circle;
        circle.addEllipse(disc);
        p.fillPath(circle, OnboardingStyle::accentGradient(disc));
        if (s.pressed)
            p.fillPath(circle, QColor(0, 0, 0, 30));
        // The player is asked at each paint, and refresh() calls update() so that the symbol
        // follows. The play triangle is moved 1.2 to the right to look centred; the pause bars are
        // not.
        const bool playing = m_host.demo.isPlaying();
        drawSymbol(p, playing ? Symbol::PauseFill : Symbol::PlayFill, disc.center() + QPointF(playing ? 0 : 1.2, 0),
                   15.5, QFont::Bold, Qt::white);
    });
    // No refresh is needed here: isPlayingChanged brings it.
    connect(m_play, &PaintedButton::clicked, this, [this] { m_host.demo.togglePlayback(); });
    layout->addWidget(m_play, 0, Qt::AlignVCenter);
    layout->addWidget(transportButton(true), 0, Qt::AlignVCenter);
    return row;
}

QString PreviewModeView::captionTitle() const { return m_title->text(); }
QString PreviewModeView::captionLine() const { return m_line->text(); }

// Recolours the page for the theme. Labels get their colour directly; the pill and the step
// buttons look up a flag as they paint, so the flags are set before update().
void PreviewModeView::applySeasonal(bool seasonal)
{
    m_seasonal = seasonal;
    OnboardingStyle::setLabelColor(m_title, seasonal ? QColor(Qt::white) : color("#0F172A"));
    OnboardingStyle::setLabelColor(m_line,
                                   seasonal ? QColor(255, 255, 255, 166) : OnboardingStyle::readableInk(color("#64748B")));
    OnboardingStyle::setLabelColor(m_brandName, seasonal ? QColor(Qt::white) : color("#0F172A"));
    OnboardingStyle::setLabelColor(m_brandLine,
                                   seasonal ? QColor(255, 255, 255, 173) : OnboardingStyle::readableInk(color("#64748B")));
    OnboardingStyle::setLabelColor(m_badge, seasonal ? QColor(255, 255, 255, 217) : color("#475569"));
    // The cast holds because buildHeader() stores a PillBackground in m_pill; another widget there
    // would make it undefined behaviour.
    static_cast<PillBackground*>(m_pill)->seasonal = seasonal;
    m_pill->update();
    m_progress->setSeasonal(seasonal);
    for (PaintedButton* b : std::as_const(m_stepButtons))
        b->update();
}

// Runs on playback time changes as well as on selection, play state and theme, so it is called
// often. PreviewCardsView::refresh() starts no animation for values it already has, which keeps
// the repeated calls from disturbing a running turn.
void PreviewModeView::refresh()
{
    const DemoPreviewPlayer& demo = m_host.demo;
    applySeasonal(OnboardingStyle::isSeasonalTheme(m_host.settings.shopThemeRaw()));
    const DemoTrack& track = demo.currentTrack();
    const int count = int(demo.tracks().size());
    // One wrapped index serves both the caption and the ring, so they agree on the album; index 0
    // of 8 reads 1 / 8 in the caption.
    const int selected = DemoPreviewPlayer::wrapIndex(demo.selectedIndex(), count);
    m_title->setText(track.title);
    m_line->setText(PreviewCarousel::captionLine(track.artist, selected, count));
    m_progress->setTimes(demo.currentTime(), demo.duration());
    // A host without the callback counts as not hovered, which keeps the arrows hidden. Hover is
    // asked only here, so a change of it shows at the next refresh().
    const bool hovered = m_host.isWindowHovered && m_host.isWindowHovered();
    m_cards->refresh(selected, demo.isPlaying(), hovered);
    m_play->update();
}

} // namespace halvane
