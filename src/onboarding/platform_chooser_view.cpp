/*
 * Builds the page where the user picks a music source: a back button, three platform cards, a
 * local folder row and a footer, in a scroll area. The constructor builds the whole tree once from
 * fixed texts, so later changes touch only the title's colour and the denial line. Clicks on the
 * source buttons are passed to OnboardingActions with the host or parts of it; the page makes no
 * connection itself. The denial label, made with the Apple Music card, is shared by connectCard(),
 * which hides it before a new attempt, and denialText(), which reads it.
 */
#include "onboarding/platform_chooser_view.h"

#include "library/widget_settings.h"
#include "onboarding/card_frame.h"
#include "onboarding/onboarding_actions.h"
#include "onboarding/onboarding_host.h"
#include "onboarding/onboarding_style.h"
#include "ui_kit/painted_button.h"
#include "ui_kit/text_helpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace halvane {

using OnboardingStyle::color;

namespace {

// The wording of one card as UTF-16 literals, which lets the table below be constexpr; buildCard()
// turns them into QString.
struct CardText {
    const char16_t* name;
    const char16_t* badge;        // empty: none
    const char16_t* description;
    const char16_t* requirement;
    bool requirementMet;
    const char16_t* connect;
    bool primary;
    const char16_t* footnote;     // empty: the setup-guide link
};

// Indexed by int(Card), so the rows must stay in the order of that enum: appleMusic 0, spotify 1,
// netease 2.
constexpr CardText kCards[] = {
    {u"Apple Music", u"推荐 · 一键直连", u"苹果官方原生直连，点击「允许」即可同步全部收藏歌单。", u"需 Apple Music 订阅会员",
     false, u"连接 Apple Music", true, u"无需配置 · 10 秒完成"},
    {u"Spotify", u"", u"在 Spotify 官网创建个人应用后，授权同步收藏与自建歌单。", u"需 Spotify Premium 会员", false,
     u"连接 Spotify", false, u""},
    {u"网易云音乐", u"", u"在网易云开放平台创建应用，联动本机客户端播放收藏歌单。", u"免费账号可接入（VIP 曲目需会员）",
     true, u"连接网易云音乐", false, u""},
};

// The Apple Music card where the system has no Apple Music library: no
// recommendation and no promise, only what is true here.
constexpr CardText kUnavailableAppleMusicCard = {
    u"Apple Music", u"", u"Apple Music 资料库只在 macOS 上提供，此系统无法连接。", u"此系统没有 Apple Music 资料库",
    false, u"连接 Apple Music", false, u"此系统不可用"};

QWidget* requirementNote(bool met, const QString& text)
{
    auto* note = new CardFrame({color("#F8FAFC"), color("#E2E8F0"), 0.8, 8, {}, 0, 0, false});
    note->setMinimumHeight(30);
    auto* row = new QHBoxLayout(note);
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(6);
    auto* dot = new CardFrame({met ? color("#10B981") : color("#F59E0B"), Qt::transparent, 0, 3, {}, 0, 0, true});
    dot->setFixedSize(6, 6);
    row->addWidget(dot, 0, Qt::AlignVCenter);
    QLabel* label = OnboardingStyle::label(text, uiFont(11, QFont::Medium), color("#475569"));
    // An explicit minimum replaces the label's own minimum size hint in the layout, so a long
    // requirement cannot force its card wider.
    label->setMinimumWidth(10);
    row->addWidget(label, 1);
    return note;
}

} // namespace

// Keeps the host by reference, so the host must outlive this view. The content has to be built
// before refresh(), which recolours m_title without a null check.
PlatformChooserView::PlatformChooserView(OnboardingHost& host, QWidget* parent) : QWidget(parent), m_host(host)
{
    m_content = buildContent();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(OnboardingStyle::transparentScrollArea(m_content));
    connect(&host.settings, &WidgetSettings::shopThemeRawChanged, this, &PlatformChooserView::refresh);
    refresh();
}

QWidget* PlatformChooserView::buildContent()
{
    auto* content = new QWidget;
    QVBoxLayout* column = OnboardingStyle::centredColumn(content, kMaxWidth, {kSideInset, 8, kSideInset, 16});
    m_back = OnboardingStyle::button(OnboardingStyle::backButtonLook(kBackText, QColor(255, 255, 255, 230)));
    connect(m_back, &PaintedButton::clicked, this, [this] { OnboardingActions::backToPreview(m_host); });
    column->addWidget(m_back, 0, Qt::AlignLeft);
    column->addSpacing(8);
    // Spare height goes one part here and two parts below the footer, so the block rests above the
    // middle of a tall window.
    column->addStretch(1);

    m_title = OnboardingStyle::label(kTitle, uiFont(24, QFont::DemiBold), color("#0F172A"));
    column->addWidget(m_title, 0, Qt::AlignHCenter);
    column->addSpacing(6);
    column->addWidget(OnboardingStyle::label(QStringLiteral("Halvane 只收录你收藏与创建的私人歌单，选好平台即可上架桌面"),
                                             uiFont(13), OnboardingStyle::readableInk(color("#64748B"))),
                      0, Qt::AlignHCenter);
    column->addSpacing(26 - 8);
    auto* cards = new QHBoxLayout;
    cards->setSpacing(18 - 32);
    for (Card card : {Card::appleMusic, Card::spotify, Card::netease})
        cards->addWidget(buildCard(card), 1);
    column->addLayout(cards);
    column->addWidget(buildLocalFolderRow());
    column->addSpacing(22 - 8);
    column->addWidget(buildFooter(), 0, Qt::AlignHCenter);
    column->addStretch(2);
    return content;
}

QWidget* PlatformChooserView::buildLocalFolderRow()
{
    OnboardingStyle::ButtonLook folder = OnboardingStyle::localFolderLook(kLocalFolderText);
    folder.border = color("#E2E8F0");
    folder.borderWidth = 0.8;
    m_localFolder = OnboardingStyle::button(folder);
    connect(m_localFolder, &PaintedButton::clicked, this, [this] { OnboardingActions::chooseLocalFolder(m_host.library); });
    // Inset like the cards' shapes, which keep room for their shadows.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 0, 16, 0);
    layout->addWidget(m_localFolder);
    return row;
}

// Stacks one card from top to bottom. The chosen text decides the colours too, so the unavailable
// Apple Music card loses its red border and shadow along with its badge.
QWidget* PlatformChooserView::buildCard(Card which)
{
    // A host without the appleMusicAvailable callback counts as having no Apple Music. The
    // question is asked once, while the card is built.
    const bool unavailable = which == Card::appleMusic && !(m_host.appleMusicAvailable && m_host.appleMusicAvailable());
    const CardText& text = unavailable ? kUnavailableAppleMusicCard : kCards[int(which)];
    const bool primary = text.primary;
    CardFrame::Look look;
    look.border = primary ? color("#FF4B5C", 0.28) : color("#0F172A", 0.06);
    look.borderWidth = primary ? 1.4 : 0.9;
    look.shadow = primary ? color("#FF4B5C", 0.08) : color("#0F172A", 0.05);
    auto* card = new CardFrame(look);
    QVBoxLayout* column = card->makeColumn(20, 0);

    auto* header = new QHBoxLayout;
    header->addWidget(OnboardingStyle::label(QString::fromUtf16(text.name), uiFont(16.5, QFont::DemiBold), color("#0F172A")));
    header->addStretch();
    const QString badge = QString::fromUtf16(text.badge);
    if (!badge.isEmpty()) {
        auto* pill = new CardFrame({color("#FF4B5C", 0.1), Qt::transparent, 0, 0, {}, 0, 0, true});
        auto* pillRow = new QHBoxLayout(pill);
        pillRow->setContentsMargins(8, 3, 8, 3);
        // readableInk is handed the pill's own tint, the same 10% red as its fill, in place of its
        // default second argument.
        pillRow->addWidget(OnboardingStyle::label(
            badge, uiFont(10.5, QFont::DemiBold),
            OnboardingStyle::readableInk(color("#E11D48"), OnboardingStyle::tinted(color("#FF4B5C", 0.1)))));
        header->addWidget(pill);
    }
    column->addLayout(header);
    column->addSpacing(8);
    QLabel* description = OnboardingStyle::wrappedLabel(QString::fromUtf16(text.description), uiFont(12.5), color("#64748B"));
    description->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // At least the two lines it was written for; more when the card is narrow.
    description->setMinimumHeight(42);
    column->addWidget(description);
    column->addSpacing(14);
    column->addWidget(requirementNote(text.requirementMet, QString::fromUtf16(text.requirement)));
    column->addSpacing(12);

    OnboardingStyle::ButtonLook connectLook;
    connectLook.text = QString::fromUtf16(text.connect);
    connectLook.font = uiFont(13, QFont::DemiBold);
    connectLook.radius = 10;
    connectLook.height = 36;
    connectLook.expanding = true;
    // The primary card keeps ButtonLook's default fill; the others, the unavailable Apple Music
    // card included, get the dark one.
    if (!primary)
        connectLook.fill = color("#1E293B");
    PaintedButton* connectButton = OnboardingStyle::button(connectLook);
    connect(connectButton, &PaintedButton::clicked, this, [this, which] { connectCard(which); });
    // A card that says Apple Music cannot be had here offers no connect.
    connectButton->setEnabled(!unavailable);
    m_connect[int(which)] = connectButton;
    column->addWidget(connectButton);
    // The label is made only with the Apple Music card, yet connectCard() and denialText() use it
    // unchecked, so that card must be built even where the system cannot connect.
    if (which == Card::appleMusic) {
        m_denial = OnboardingStyle::denialLabel(11.5);
        column->addSpacing(6);
        column->addWidget(m_denial);
    }
    column->addSpacing(9);

    const QString footnote = QString::fromUtf16(text.footnote);
    // Both Apple Music texts have a footnote, so slot 0 of m_links stays null and guideLink()
    // returns null for that card. The note and the link are both set to 18 high, which keeps the
    // cards level.
    if (!footnote.isEmpty()) {
        QLabel* note = OnboardingStyle::label(footnote, uiFont(11.5), OnboardingStyle::readableInk(color("#94A3B8")));
        note->setAlignment(Qt::AlignCenter);
        note->setMinimumHeight(18);
        column->addWidget(note);
    } else {
        OnboardingStyle::ButtonLook link;
        link.text = QStringLiteral("查看接入说明");
        link.font = uiFont(11.5);
        link.textColor = color("#64748B");
        link.clear = true;
        link.height = 18;
        link.paddingX = 4;
        PaintedButton* guide = OnboardingStyle::button(link);
        // Does nothing when the host gives no openLabsPage callback.
        connect(guide, &PaintedButton::clicked, this, [this] {
            if (m_host.openLabsPage)
                m_host.openLabsPage();
        });
        m_links[int(which)] = guide;
        column->addWidget(guide, 0, Qt::AlignHCenter);
    }
    // A taller neighbour (a denial line) leaves room below, not in the rows.
    column->addStretch(1);
    return card;
}

// Starts the connect of one platform. For Apple Music the reason of an earlier denial is hidden
// first, so it does not stand beside a new attempt; the callback made from the label is there to
// show a new one.
void PlatformChooserView::connectCard(Card card)
{
    switch (card) {
    case Card::appleMusic:
        m_denial->hide();
        OnboardingActions::connectAppleMusic(m_host.library, m_host.requestAppleMusicAccess,
                                             OnboardingStyle::showText(m_denial));
        return;
    case Card::spotify:
        OnboardingActions::connectSpotify(m_host);
        return;
    case Card::netease:
        OnboardingActions::connectNetEase(m_host);
        return;
    }
}

QWidget* PlatformChooserView::buildFooter()
{
    return OnboardingStyle::footerRow({kSwitchNote, QStringLiteral("·"), QStringLiteral("无需注册账号"),
                                       QStringLiteral("·"), OnboardingStyle::kLocalLibraryNote},
                                      12);
}

// The text may stay in the label after hide(), so the hidden flag decides. isVisible() would not
// do, as it is also false while the page itself is not on screen.
QString PlatformChooserView::denialText() const { return m_denial->isHidden() ? QString() : m_denial->text(); }

// Reads the theme from the settings and not from the signal, so the constructor can call it too.
void PlatformChooserView::refresh()
{
    OnboardingStyle::setLabelColor(m_title, OnboardingStyle::isSeasonalTheme(m_host.settings.shopThemeRaw()) ? QColor(Qt::white) : color("#0F172A"));
}

} // namespace halvane
