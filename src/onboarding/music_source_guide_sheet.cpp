/*
 * Builds a fixed-size dialog with one card per music source, plus a migration card where Apple
 * Music is available. The widgets are built once in the constructor. From then on refresh() reads
 * the library and the Apple Music source and writes the result into borders, badges, button texts
 * and status labels. Signals from both objects trigger it, as does a connect attempt started here.
 * The two main buttons paint the strings that refresh() stores in m_appleText and m_netEaseText,
 * so changing either string also needs an update() of its button.
 */
#include "onboarding/music_source_guide_sheet.h"

#include "onboarding/apple_music_guide_view.h"
#include "onboarding/card_frame.h"
#include "onboarding/onboarding_actions.h"
#include "onboarding/onboarding_library.h"
#include "onboarding/onboarding_style.h"
#include "sources/apple_music/apple_music_source.h"
#include "ui_kit/continuous_corners.h"
#include "ui_kit/light_palette.h"
#include "ui_kit/painted_button.h"
#include "ui_kit/readable_color.h"
#include "ui_kit/symbols.h"
#include "ui_kit/text_helpers.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace halvane {

using OnboardingStyle::color;

namespace {

QFont medium(qreal size) { return namedFont(QStringLiteral("STHeitiSC-Medium"), size); }
QFont light(qreal size) { return namedFont(QStringLiteral("STHeitiSC-Light"), size); }

// The Look is filled by position: no border width, no radius, no shadow, and capsule set by the
// last value. A field inserted in the middle of Look would shift these values. The pill gets its
// parent when the caller adds it to a layout.
QWidget* badge(const QColor& fill)
{
    // White text on the pill: the pill is as dark as white needs.
    auto* pill = new CardFrame({readableOn(fill, Qt::white), Qt::transparent, 0, 0, {}, 0, 0, true});
    auto* row = new QHBoxLayout(pill);
    row->setContentsMargins(6, 2, 6, 2);
    row->addWidget(OnboardingStyle::label(QStringLiteral("使用中"), medium(10), Qt::white));
    return pill;
}

// The alpha is truncated to a whole number: 0.92 gives 234 and 0.84 gives 214. No shadow is set,
// so the card's shadow margin is 0 and makeColumn() applies just the padding it is given.
CardFrame::Look cardLook(double fillAlpha, const QColor& border, double width)
{
    CardFrame::Look look;
    look.fill = QColor(255, 255, 255, int(255 * fillAlpha));
    look.border = border;
    look.borderWidth = width;
    look.radius = 16;
    return look;
}

} // namespace

// The parameter is moved from in the initialiser list, so everything below has to read m_services
// and not services.
MusicSourceGuideSheet::MusicSourceGuideSheet(Services services, QWidget* parent)
    : QDialog(parent)
    , m_services(std::move(services))
{
    setWindowTitle(QStringLiteral("连接你的音乐资料库"));
    setFixedSize(kWidth, kHeight);
    // Its own light look, whatever the desktop's palette: a window of its
    // own does not inherit the shop's.
    QLinearGradient backdrop(0, 0, 0, kHeight);
    // The gradient is laid out in the window's own coordinates from 0 to kHeight, which spans the
    // whole backdrop only because the size is fixed.
    backdrop.setColorAt(0, color("#F7FAFF"));
    backdrop.setColorAt(1, color("#EDF2F9"));
    QPalette light = lightPalette(color("#F7FAFF"));
    light.setBrush(QPalette::Window, backdrop);
    // This has to come before the cards are built, since makeLink() takes its text colour from
    // this palette at the moment a link is made.
    setPalette(light);
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(18);
    column->addWidget(buildHeader());

    auto* cards = new QWidget;
    m_cards = cards;
    auto* cardColumn = new QVBoxLayout(cards);
    cardColumn->setContentsMargins(0, 0, 0, 0);
    cardColumn->setSpacing(14);
    cardColumn->addWidget(buildAppleMusicCard());
    if (m_services.appleMusicAvailable)
        cardColumn->addWidget(buildMigrationCard());
    cardColumn->addWidget(buildNetEaseCard());
    // The stretch takes up spare height, so the cards stay at the top instead of being spread over
    // the scroll area.
    cardColumn->addStretch();
    column->addWidget(OnboardingStyle::transparentScrollArea(cards), 1);

    // Each signal leads to the same full refresh, so no handler has to know which part of the
    // sheet changed.
    connect(&m_services.library, &OnboardingLibrary::changed, this, &MusicSourceGuideSheet::refresh);
    connect(&m_services.appleMusic, &AppleMusicSource::isAuthorizedChanged, this, &MusicSourceGuideSheet::refresh);
    connect(&m_services.appleMusic, &AppleMusicSource::lastErrorChanged, this, &MusicSourceGuideSheet::refresh);
    // refresh() uses the labels, badges and buttons of both source cards without null checks, so
    // it can run only after both cards exist. This call gives them their first real state.
    refresh();
}

QWidget* MusicSourceGuideSheet::buildHeader()
{
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(OnboardingStyle::label(QStringLiteral("连接你的音乐资料库"), medium(18), color("#0F172A")));
    texts->addWidget(OnboardingStyle::label(m_services.appleMusicAvailable
                                                ? QStringLiteral("选择唱片店数据源，或将网易云 / Spotify 歌单迁移至 Apple Music")
                                                : QStringLiteral("选择唱片店数据源"),
                                            light(12), color("#64748B")));
    row->addLayout(texts, 1);
    auto* close = new PaintedButton;
    close->setFixedSize(28, 28);
    close->setHitShape(PaintedButton::HitShape::Circle);
    close->setPainter([](QPainter& p, const QRectF& r, PaintedButton::State) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 217));
        p.drawEllipse(r);
        drawSymbol(p, Symbol::Xmark, r.center(), 12, QFont::Bold, color("#64748B"));
    });
    // Closing goes through reject(), so the dialog ends with the Rejected result, as it does with
    // the Escape key.
    connect(close, &PaintedButton::clicked, this, &QDialog::reject);
    row->addWidget(close, 0, Qt::AlignTop);
    return header;
}

QWidget* MusicSourceGuideSheet::buildAppleMusicCard()
{
    m_appleCard = new CardFrame(cardLook(0.92, color("#0F172A", 0.06), 1.2));
    QVBoxLayout* column = m_appleCard->makeColumn(16, 10);
    auto* top = new QHBoxLayout;
    top->addWidget(OnboardingStyle::symbolLabel(QStringLiteral("music.note"), 15, QFont::Bold, Qt::white, 30,
                                                {color("#FF7244"), color("#FF3D63")}), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    const bool available = m_services.appleMusicAvailable;
    titleRow->addWidget(OnboardingStyle::label(available ? QStringLiteral("Apple Music（推荐 · 原生无损）")
                                                         : QStringLiteral("Apple Music（此系统不可用）"),
                                               medium(14.5), color("#0F172A")));
    // Created for both states. refresh() shows it only while Apple Music is the library's backend.
    m_appleBadge = badge(color("#FF4B5C"));
    titleRow->addWidget(m_appleBadge);
    titleRow->addStretch();
    texts->addLayout(titleRow);
    texts->addWidget(OnboardingStyle::wrappedLabel(
        available ? QStringLiteral("一键系统授权，自动拉取全部专辑与官方曲风，App 内原生直接播放")
                  : QStringLiteral("Apple Music 资料库只在 macOS 上提供，此系统无法连接。"),
        light(11.5), color("#64748B")));
    top->addLayout(texts, 1);
    column->addLayout(top);

    // Starts out empty. refresh() fills it and hides it again when there is nothing to report, so
    // that it takes no room in the card.
    m_appleError = OnboardingStyle::wrappedLabel({}, light(11), color("#DC2626"));
    column->addWidget(m_appleError);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(10);
    OnboardingStyle::ButtonLook look;
    look.text = appleMusicButtonText(true);   // the wider text sizes the button
    look.font = medium(12.5);
    look.fill = color("#FF7244");
    look.fillTo = color("#FF3D63");
    look.paddingX = 16;
    look.height = 32;
    m_appleButton = OnboardingStyle::button(look);
    // This painter draws m_appleText, read anew at each paint, so the wording can change without
    // rebuilding the button. The look is a local variable and is captured by value because the
    // painter outlives this method.
    m_appleButton->setPainter([this, look](QPainter& p, const QRectF& r, PaintedButton::State s) {
        p.setRenderHint(QPainter::Antialiasing);
        if (!s.enabled)
            p.setOpacity(0.4);   // faded as a whole: nothing to press
        QLinearGradient fill(r.topLeft(), r.topRight());
        fill.setColorAt(0, OnboardingStyle::fillUnderWhite(color("#FF7244")));
        fill.setColorAt(1, OnboardingStyle::fillUnderWhite(color("#FF3D63")));
        p.fillPath(capsulePath(r), fill);
        if (s.pressed)
            p.fillPath(capsulePath(r), QColor(0, 0, 0, 30));
        p.setFont(look.font);
        p.setPen(Qt::white);
        p.drawText(r, Qt::AlignCenter, m_appleText);
    });
    connect(m_appleButton, &PaintedButton::clicked, this, &MusicSourceGuideSheet::connectAppleMusic);
    // The card says Apple Music cannot be had here: nothing to connect.
    m_appleButton->setEnabled(available);
    if (!available)
        m_appleButton->unsetCursor();
    actions->addWidget(m_appleButton);
    // Icon and text share one container, so refresh() can show or hide them with a single call.
    m_authorized = new QWidget;
    auto* authorizedRow = new QHBoxLayout(m_authorized);
    authorizedRow->setContentsMargins(0, 0, 0, 0);
    authorizedRow->setSpacing(4);
    const QColor green = OnboardingStyle::readableInk(color("#16A34A"));
    authorizedRow->addWidget(OnboardingStyle::symbolLabel(QStringLiteral("checkmark"), 11, QFont::Bold, green, 14));
    authorizedRow->addWidget(OnboardingStyle::label(QStringLiteral("已获系统授权"), light(11.5), green));
    actions->addWidget(m_authorized);
    actions->addStretch();
    column->addLayout(actions);
    if (!available) {
        // Where the card sends the user instead: a music folder of their own.
        m_localFolder = OnboardingStyle::button(
            OnboardingStyle::localFolderLook(AppleMusicGuideView::kLocalFolderPrimaryText));
        // The button calls the shared onboarding action directly. The sheet keeps no state for it
        // and follows the outcome through the library's changed signal.
        connect(m_localFolder, &PaintedButton::clicked, this,
                [this] { OnboardingActions::chooseLocalFolder(m_services.library); });
        column->addWidget(m_localFolder);
    }
    return m_appleCard;
}

// Makes a text-only button that hands its address to the openUrl service. The address is copied
// into the handler, so the caller's value may go away. The service is tested at the click, and
// without one the click does nothing. Each call also raises m_linkCount.
PaintedButton* MusicSourceGuideSheet::makeLink(const QString& text, const QUrl& url)
{
    OnboardingStyle::ButtonLook look;
    look.text = text;
    look.font = medium(11.5);
    look.textColor = palette().color(QPalette::Link);
    look.clear = true;
    look.paddingX = 0;
    look.height = 20;
    PaintedButton* link = OnboardingStyle::button(look);
    connect(link, &PaintedButton::clicked, this, [this, url] {
        if (m_services.openUrl)
            m_services.openUrl(url);
    });
    ++m_linkCount;
    return link;
}

// Built only where Apple Music is available, since its steps end with pressing the connect button
// of the card above.
QWidget* MusicSourceGuideSheet::buildMigrationCard()
{
    auto* card = new CardFrame(cardLook(0.84, color("#0F172A", 0.06), 1));
    QVBoxLayout* column = card->makeColumn(16, 8);
    auto* title = new QHBoxLayout;
    title->setSpacing(8);
    title->addWidget(OnboardingStyle::symbolLabel(QStringLiteral("repeat"), 14, QFont::DemiBold, color("#0284C7"), 18));
    title->addWidget(OnboardingStyle::label(QStringLiteral("从网易云音乐 / Spotify 迁移歌单到 Apple Music"), medium(13.5),
                                            color("#0F172A")));
    title->addStretch();
    column->addLayout(title);
    QLabel* steps = OnboardingStyle::wrappedLabel(
        QStringLiteral("1. 开通 Apple Music 订阅，并在 Mac「音乐」App 设置中开启「同步资料库」；\n"
                       "2. 使用成熟歌单迁移工具（Soundiiz / TuneMyMusic / SongShift）将歌单导入 Apple Music；\n"
                       "3. 回到 Halvane 点击上方「一键连接 Apple Music」，全部专辑封面即刻上架。"),
        light(11.5), color("#475569"));
    column->addWidget(steps);
    auto* links = new QHBoxLayout;
    links->setSpacing(12);
    // A link is made only for an address that linkUrl() accepts. If neither passes, the row holds
    // just the stretch and the card keeps its title and steps.
    if (const std::optional<QUrl> url = linkUrl(m_services.soundiizUrl))
        links->addWidget(makeLink(QStringLiteral("打开 Soundiiz ↗"), *url));
    if (const std::optional<QUrl> url = linkUrl(m_services.tuneMyMusicUrl))
        links->addWidget(makeLink(QStringLiteral("打开 TuneMyMusic ↗"), *url));
    links->addStretch();
    column->addLayout(links);
    return card;
}

QWidget* MusicSourceGuideSheet::buildNetEaseCard()
{
    m_netEaseCard = new CardFrame(cardLook(0.84, color("#0F172A", 0.06), 1));
    QVBoxLayout* column = m_netEaseCard->makeColumn(16, 8);
    auto* top = new QHBoxLayout;
    top->addWidget(OnboardingStyle::symbolLabel(QStringLiteral("waveform.and.mic"), 13, QFont::Normal, color("#475569"), 28,
                                                {color("#F1F5F9")}),
                   0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    titleRow->addWidget(OnboardingStyle::label(QStringLiteral("网易云音乐（进阶数据源 · 官方 ncm-cli）"), medium(13.5),
                                               color("#0F172A")));
    m_netEaseBadge = badge(color("#475569"));
    titleRow->addWidget(m_netEaseBadge);
    titleRow->addStretch();
    texts->addLayout(titleRow);
    texts->addWidget(OnboardingStyle::wrappedLabel(
        QStringLiteral("适合已配置网易云官方 @music163/ncm-cli 的进阶玩家，直连本地网易云 App 播放"), light(11.5),
        color("#64748B")));
    top->addLayout(texts, 1);
    column->addLayout(top);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(10);
    OnboardingStyle::ButtonLook look;
    // The inactive wording is the longer of the two, so a button sized for it has room for both.
    look.text = netEaseButtonText(false);
    look.font = medium(12);
    look.textColor = color("#0F172A");
    look.fill = color("#F1F5F9");
    look.height = 30;
    m_netEaseButton = OnboardingStyle::button(look);
    // As on the Apple Music button, the stored string is read at each paint. Dereferencing
    // look.fill relies on the fill assigned above, which the captured copy keeps.
    m_netEaseButton->setPainter([this, look](QPainter& p, const QRectF& r, PaintedButton::State s) {
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(capsulePath(r), s.pressed ? color("#E2E8F0") : *look.fill);
        p.setFont(look.font);
        p.setPen(look.textColor);
        p.drawText(r, Qt::AlignCenter, m_netEaseText);
    });
    connect(m_netEaseButton, &PaintedButton::clicked, this, &MusicSourceGuideSheet::switchToNetEase);
    actions->addWidget(m_netEaseButton);
    // Left blank here along with the text beside it. refresh() sets both from the same lookup, so
    // the icon and the wording agree.
    m_netEaseStatusIcon = new QLabel;
    actions->addWidget(m_netEaseStatusIcon);
    m_netEaseStatus = OnboardingStyle::label({}, light(11.5), color("#16A34A"));
    actions->addWidget(m_netEaseStatus);
    actions->addStretch();
    column->addLayout(actions);
    return m_netEaseCard;
}

QString MusicSourceGuideSheet::appleMusicButtonText(bool active)
{
    return active ? QStringLiteral("重新同步 Apple Music 资料库") : QStringLiteral("一键连接 Apple Music");
}

QString MusicSourceGuideSheet::netEaseButtonText(bool active)
{
    return active ? QStringLiteral("当前已连接网易云") : QStringLiteral("切换到网易云 (ncm-cli)");
}

// Accepts only a valid http or https address with a host. A text without a scheme, a file address,
// an https address with an empty host and an empty string all give nullopt. Strict parsing rejects
// malformed text instead of repairing it. QUrl lower-cases the scheme, so upper-case input passes
// the comparison too.
std::optional<QUrl> MusicSourceGuideSheet::linkUrl(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    const bool web = url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http");
    if (!url.isValid() || !web || url.host().isEmpty())
        return std::nullopt;
    return url;
}

// The active source is read from the library at each call and not stored in the sheet, so it
// cannot go stale between refreshes.
bool MusicSourceGuideSheet::isAppleMusicActive() const
{
    return m_services.library.backend() == LibraryBackend::appleMusic;
}

bool MusicSourceGuideSheet::isNetEaseActive() const { return m_services.library.backend() == LibraryBackend::netease; }

// Rewrites everything that can change from the current state, so it may be called at any time
// after construction and as often as needed. It changes no state outside the sheet's own widgets
// and texts.
void MusicSourceGuideSheet::refresh()
{
    const bool apple = isAppleMusicActive();
    const bool netease = isNetEaseActive();
    // Works on a copy of the current look, so only the border colour changes and the fill, width
    // and radius set at construction are kept.
    CardFrame::Look appleLook = m_appleCard->look();
    appleLook.border = apple ? color("#FF4B5C", 0.45) : color("#0F172A", 0.06);
    m_appleCard->setLook(appleLook);
    CardFrame::Look netEaseLook = m_netEaseCard->look();
    netEaseLook.border = netease ? color("#475569", 0.35) : color("#0F172A", 0.06);
    m_netEaseCard->setLook(netEaseLook);
    m_appleBadge->setVisible(apple);
    m_netEaseBadge->setVisible(netease);
    m_appleText = appleMusicButtonText(apple);
    m_netEaseText = netEaseButtonText(netease);
    // The button texts are plain strings that the painters read, so Qt does not notice the change
    // and a repaint has to be requested.
    m_appleButton->update();
    m_netEaseButton->update();

    const std::optional<QString> error = m_services.appleMusic.lastError();
    // An error reported by the source takes precedence. The reason for a denied connect shows only
    // when the source has none, and with neither the text is empty and the line is hidden.
    const QString shownError = error.value_or(m_denial);
    m_appleError->setText(shownError);
    m_appleError->setVisible(!shownError.isEmpty());
    m_authorized->setVisible(m_services.appleMusic.isAuthorized());

    // The lookup runs at each refresh, so a tool installed while the sheet is open shows up at the
    // next one. A missing lookup function counts as not found.
    const bool found = m_services.locateNcmCli && m_services.locateNcmCli().has_value();
    const QColor ink = OnboardingStyle::readableInk(found ? color("#16A34A") : color("#D97706"));
    m_netEaseStatus->setText(found ? QStringLiteral("已检测到 ncm-cli") : QStringLiteral("未安装 ncm-cli"));
    OnboardingStyle::setLabelColor(m_netEaseStatus, ink);
    // 28 pixels at a ratio of 2 make an icon of 14 by 14 logical units, so the symbol's centre is
    // at (7, 7). The ratio is set before painting because it scales the painter's coordinates.
    QImage icon(28, 28, QImage::Format_ARGB32_Premultiplied);
    icon.setDevicePixelRatio(2);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    drawSymbol(p, found ? Symbol::Checkmark : Symbol::Xmark, QPointF(7, 7), 10, QFont::Bold, ink);
    // Painting has to be finished before the image is turned into a pixmap.
    p.end();
    m_netEaseStatusIcon->setPixmap(QPixmap::fromImage(icon));
}

void MusicSourceGuideSheet::connectAppleMusic()
{
    // Cleared before the request and not after it: an answer that arrives during the call sets
    // m_denial, and clearing it later would lose that reason.
    m_denial.clear();
    // The answer may come after the sheet has been closed and deleted. The guarded pointer is then
    // null and the callback does nothing.
    QPointer<MusicSourceGuideSheet> self(this);
    OnboardingActions::connectAppleMusic(m_services.library, m_services.requestAppleMusicAccess,
                                         [self](const QString& denial) {
                                             if (!self)
                                                 return;
                                             self->m_denial = denial;
                                             self->refresh();
                                         });
    // Takes an earlier denial off the card at once while the request is pending. If the answer has
    // already come, this shows the same result again.
    refresh();
}

// There is no refresh here. The badge, border and button text follow when the library emits
// changed.
void MusicSourceGuideSheet::switchToNetEase() { OnboardingActions::switchToNetEase(m_services.library); }

QString MusicSourceGuideSheet::shownAppleMusicButtonText() const { return m_appleText; }
QString MusicSourceGuideSheet::shownNetEaseButtonText() const { return m_netEaseText; }
// isHidden() reports what refresh() last set on the label itself. isVisible() would also be false
// whenever the dialog is not on screen, so it could not answer this before the sheet is shown.
bool MusicSourceGuideSheet::isAppleMusicErrorShown() const { return !m_appleError->isHidden(); }
QString MusicSourceGuideSheet::appleMusicErrorText() const { return m_appleError->text(); }
// Uses isHidden() for the same reason, on the container that holds both the check mark and its
// text.
bool MusicSourceGuideSheet::isAuthorizedLabelShown() const { return !m_authorized->isHidden(); }
QString MusicSourceGuideSheet::netEaseStatusText() const { return m_netEaseStatus->text(); }

} // namespace halvane
