/*
 * Builds the onboarding page that leads to Apple Music or, where that is not available, to a
 * folder of local music. Availability is asked once in the constructor, before the content is
 * built, and decides the title, note, icon and cards for the life of the view. Button clicks are
 * passed on to OnboardingActions or to a callback of the host. Changes in the library and the shop
 * theme come back as signals to refresh(), which updates just the privacy hint and the title's
 * colour.
 */
#include "onboarding/apple_music_guide_view.h"

#include "library/widget_settings.h"
#include "onboarding/card_frame.h"
#include "onboarding/onboarding_actions.h"
#include "onboarding/onboarding_host.h"
#include "onboarding/onboarding_library.h"
#include "onboarding/onboarding_style.h"
#include "ui_kit/continuous_corners.h"
#include "ui_kit/painted_button.h"
#include "ui_kit/symbols.h"
#include "ui_kit/text_helpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace halvane {

using OnboardingStyle::color;

namespace {

// Shared by both icons of the top row, so that they match in size.
constexpr int kIconSide = 62;

// The pointers refer to string literals, which live as long as the program, so the table can be
// constexpr. QString::fromUtf16 reads each up to its closing zero.
struct Step {
    const char16_t* title;
    const char16_t* text;
};
// The order counts: addAppleMusicSteps() numbers entry i as i + 1 and pairs it with the control at
// the same index.
constexpr Step kSteps[] = {
    {u"登录「音乐」App", u"打开 Mac 自带的「音乐」App，登录你的 Apple Music 会员账号。"},
    {u"开启「同步资料库」", u"在顶部菜单点「音乐 → 设置 → 通用」，勾选「同步资料库」同步歌单。"},
    {u"一键上架私人歌单", u"点击下方按钮并在系统弹窗点「允许」，专辑即刻摆上桌面。"},
};

// Shared base for the page's main buttons. It is returned by value, so a caller can add to its own
// copy, as buildLocalFolderCard() does with a symbol.
OnboardingStyle::ButtonLook gradientLook(const QString& text)
{
    OnboardingStyle::ButtonLook look;
    look.text = text;
    look.font = uiFont(13, QFont::DemiBold);
    look.radius = 10;
    look.height = 36;
    look.expanding = true;
    look.shadow = color("#FF3D63", 0.22);
    look.shadowRadius = 10;
    look.shadowY = 4;
    return look;
}

// Accepts an image of any size, since the label scales it to its fixed square. Scaled contents do
// not keep the aspect ratio, so an image that is not square is stretched.
QLabel* iconLabel(const QImage& image)
{
    auto* label = new QLabel;
    label->setFixedSize(kIconSide, kIconSide);
    label->setScaledContents(true);
    label->setPixmap(QPixmap::fromImage(image));
    return label;
}

} // namespace

// A host whose appleMusicAvailable callback is not set counts as having no Apple Music.
AppleMusicGuideView::AppleMusicGuideView(OnboardingHost& host, const QImage& appIcon, const QUrl& privacySettingsUrl,
                                         QWidget* parent)
    : QWidget(parent)
    , m_host(host)
    , m_privacyUrl(privacySettingsUrl)
    , m_available(host.appleMusicAvailable && host.appleMusicAvailable())
{
    // Must come before refresh(), which uses m_title, m_hint and m_hintText, all created in here.
    m_content = buildContent(appIcon);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(OnboardingStyle::transparentScrollArea(m_content));
    // Both signals lead to the same refresh(), which works out the whole state anew, so their
    // order and number do not matter.
    connect(&host.library, &OnboardingLibrary::changed, this, &AppleMusicGuideView::refresh);
    connect(&host.settings, &WidgetSettings::shopThemeRawChanged, this, &AppleMusicGuideView::refresh);
    // No signal has come yet at this point; without this call the hint would stand there empty.
    refresh();
}

QWidget* AppleMusicGuideView::buildContent(const QImage& appIcon)
{
    auto* content = new QWidget;
    QVBoxLayout* column = OnboardingStyle::centredColumn(content, kMaxWidth, {kSideInset, 8, kSideInset, 24});
    m_back = OnboardingStyle::button(
        OnboardingStyle::backButtonLook(QStringLiteral("返回"), QColor(255, 255, 255, 224), color("#0F172A", 0.08)));
    // With the view as context object the connection ends when the view is destroyed, so the
    // captured pointer is not used after that.
    connect(m_back, &PaintedButton::clicked, this, [this] { OnboardingActions::backToPreview(m_host); });
    column->addWidget(m_back, 0, Qt::AlignLeft);
    column->addSpacing(6);

    column->addWidget(buildIconRow(appIcon), 0, Qt::AlignHCenter);
    column->addSpacing(16);
    m_title = OnboardingStyle::label(m_available ? kTitle : kLocalTitle, uiFont(26, QFont::DemiBold), color("#0F172A"));
    column->addWidget(m_title, 0, Qt::AlignHCenter);
    column->addSpacing(12);
    column->addWidget(buildNote(m_available), 0, Qt::AlignHCenter);
    column->addSpacing(30 - 8);
    // Either branch creates m_localFolder, but m_openMusicApp, m_connect and m_denial are created
    // only in the first. Code that uses those three has to allow for the other page.
    if (m_available)
        addAppleMusicSteps(column);
    else
        column->addWidget(buildLocalFolderCard());
    // Full width: a wrapped text gets the height it needs at the width it has.
    m_hint = buildPrivacyHint();
    column->addWidget(m_hint);
    column->addSpacing(24);
    column->addWidget(buildFooter(), 0, Qt::AlignHCenter);
    column->addStretch();
    return content;
}

// Makes the controls first and wraps them in cards at the end, because buildStepCard() takes a
// finished control.
void AppleMusicGuideView::addAppleMusicSteps(QVBoxLayout* column)
{
    OnboardingStyle::ButtonLook open = gradientLook(QStringLiteral("打开「音乐」App"));
    m_openMusicApp = OnboardingStyle::button(open);
    auto* skip = OnboardingStyle::label(QStringLiteral("已同步过歌单可跳过此步"), uiFont(12),
                                        OnboardingStyle::readableInk(color("#94A3B8")));
    // 36 is also the button height in gradientLook(), so this plain text takes up as much height
    // as the button in the first card.
    skip->setMinimumHeight(36);

    // A card takes a single control, so the connect button, its denial message and the folder
    // button are grouped in one box.
    auto* connectBox = new QWidget;
    auto* connectColumn = new QVBoxLayout(connectBox);
    connectColumn->setContentsMargins(0, 0, 0, 0);
    connectColumn->setSpacing(8 - 4);
    m_connect = OnboardingStyle::button(gradientLook(kConnectText));
    m_denial = OnboardingStyle::denialLabel(12);
    connect(m_connect, &PaintedButton::clicked, this, [this] {
        // Clears away the message of an earlier try, so that it does not stand beside a new
        // request.
        m_denial->hide();
        OnboardingActions::connectAppleMusic(m_host.library, m_host.requestAppleMusicAccess,
                                             OnboardingStyle::showText(m_denial));
    });
    connectColumn->addWidget(m_connect);
    connectColumn->addWidget(m_denial);
    m_localFolder = OnboardingStyle::button(OnboardingStyle::localFolderLook(kLocalFolderText));
    connect(m_localFolder, &PaintedButton::clicked, this, [this] { OnboardingActions::chooseLocalFolder(m_host.library); });
    // The folder button gets a row of its own because margins belong to a layout: this one insets
    // it by 10 at each side, while the other rows of the box keep the full width.
    auto* folderRow = new QHBoxLayout;
    folderRow->setContentsMargins(10, 0, 10, 0);
    folderRow->addWidget(m_localFolder);
    connectColumn->addLayout(folderRow);

    // Must stay parallel to kSteps. Index 2, the card that connects the library, is the one shown
    // highlighted.
    QWidget* controls[] = {m_openMusicApp, skip, connectBox};
    for (int i = 0; i < 3; ++i) {
        column->addWidget(buildStepCard(i + 1, QString::fromUtf16(kSteps[i].title), QString::fromUtf16(kSteps[i].text),
                                        controls[i], i == 2));
        // Spacing goes between cards only; the hint that follows the last one brings its own top
        // margin.
        if (i < 2)
            column->addSpacing(20 - 24);
    }
}

QWidget* AppleMusicGuideView::buildLocalFolderCard()
{
    OnboardingStyle::ButtonLook look = gradientLook(kLocalFolderPrimaryText);
    look.symbol = QStringLiteral("folder.badge.plus");
    look.symbolSize = 13;
    look.symbolWeight = QFont::DemiBold;
    look.spacing = 6;
    m_localFolder = OnboardingStyle::button(look);
    connect(m_localFolder, &PaintedButton::clicked, this, [this] { OnboardingActions::chooseLocalFolder(m_host.library); });
    // Number 0 leaves out the badge, as there is no sequence to count on a page with one card.
    // That card holds the main action, so it is highlighted.
    return buildStepCard(0, QStringLiteral("把本地音乐摆上唱片架"),
                         QStringLiteral("选择存放 MP3 / FLAC / M4A / WAV / AIFF 的文件夹，专辑即刻摆上桌面；"
                                        "之后可在「系统设置 → 本地音乐曲库」中添加或移除目录。"),
                         m_localFolder, true);
}

QWidget* AppleMusicGuideView::buildIconRow(const QImage& appIcon)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(iconLabel(appIcon));
    auto* arrows = new QLabel;
    // Both chevrons share one image, 40 wide: x = 14 and x = 26 lie 6 to either side of its
    // middle.
    QImage glyph(40, 40, QImage::Format_ARGB32_Premultiplied);
    glyph.fill(Qt::transparent);
    {
        // The block ends the painter's life, so painting is finished before the image is turned
        // into a pixmap.
        QPainter p(&glyph);
        p.setRenderHint(QPainter::Antialiasing);
        drawSymbol(p, Symbol::ChevronLeft, QPointF(14, 20), 15, QFont::DemiBold, color("#94A3B8"));
        drawSymbol(p, Symbol::ChevronRight, QPointF(26, 20), 15, QFont::DemiBold, color("#94A3B8"));
    }
    arrows->setPixmap(QPixmap::fromImage(glyph));
    layout->addWidget(arrows);
    // The icon is drawn at twice the shown side, 124 for 62, so that it has enough pixels for a
    // screen with a scale factor of 2.
    if (m_available)
        layout->addWidget(iconLabel(musicAppIcon(kIconSide * 2)));
    else
        layout->addWidget(OnboardingStyle::symbolLabel(QStringLiteral("folder.fill.badge.plus"), 28, QFont::DemiBold,
                                                       color("#475569"), kIconSide, {color("#F1F5F9")}));
    return row;
}

QWidget* AppleMusicGuideView::buildNote(bool available)
{
    CardFrame::Look look;
    look.fill = color("#F59E0B", 0.11);
    look.border = color("#F59E0B", 0.28);
    look.borderWidth = 1;
    look.capsule = true;
    auto* note = new CardFrame(look);
    auto* row = new QHBoxLayout(note);
    row->setContentsMargins(16, 7, 16, 7);
    row->setSpacing(8);
    // 3.5 is half the side of 7, which rounds the square frame into a dot.
    auto* dot = new CardFrame({color("#F59E0B"), Qt::transparent, 0, 3.5, {}, 0, 0, true});
    dot->setFixedSize(7, 7);
    row->addWidget(dot, 0, Qt::AlignVCenter);
    // The ink is worked out against the amber tint at 0.11, the same as look.fill above; change
    // the two together or the text is matched to a background it does not have.
    row->addWidget(OnboardingStyle::label(available ? QStringLiteral("本服务需 Apple Music 付费订阅会员方可使用") : kUnavailableNote,
                                          uiFont(12.5, QFont::DemiBold),
                                          OnboardingStyle::readableInk(color("#B45309"),
                                                                       OnboardingStyle::tinted(color("#F59E0B", 0.11)))));
    return note;
}

// Stacks an optional badge, the title, the text and the control. A number of 0 or less drops the
// badge together with the gap below it. The control goes into the card's layout, so the card
// becomes its parent and deletes it.
QWidget* AppleMusicGuideView::buildStepCard(int number, const QString& title, const QString& text, QWidget* control,
                                            bool highlighted)
{
    // Highlighting replaces the dark border and shadow with red ones and widens both; the contents
    // are laid out in the same way.
    CardFrame::Look look;
    look.fill = QColor(255, 255, 255, highlighted ? 240 : 235);
    look.border = highlighted ? color("#FF4B5C", 0.24) : color("#0F172A", 0.06);
    look.borderWidth = highlighted ? 1.3 : 0.9;
    look.shadow = highlighted ? color("#FF4B5C", 0.08) : color("#0F172A", 0.05);
    look.shadowRadius = highlighted ? 18 : 16;
    auto* card = new CardFrame(look);
    QVBoxLayout* column = card->makeColumn(22, 0);

    if (number > 0) {
        auto* badge = new CardFrame({color("#FF4B5C", 0.1), Qt::transparent, 0, 9, {}, 0, 0, false});
        badge->setFixedSize(28, 28);
        auto* badgeLayout = new QVBoxLayout(badge);
        badgeLayout->setContentsMargins(0, 0, 0, 0);
        // As in buildNote(), the ink is matched to a tint that repeats the fill of the frame
        // behind it, here red at 0.1.
        QLabel* digit = OnboardingStyle::label(
            QString::number(number), uiFont(13, QFont::Bold),
            OnboardingStyle::readableInk(color("#E11D48"), OnboardingStyle::tinted(color("#FF4B5C", 0.1))));
        digit->setAlignment(Qt::AlignCenter);
        badgeLayout->addWidget(digit);
        column->addWidget(badge, 0, Qt::AlignLeft);
        column->addSpacing(14);
    }
    column->addWidget(OnboardingStyle::label(title, uiFont(15.5, QFont::DemiBold), color("#0F172A")));
    column->addSpacing(8);
    QLabel* body = OnboardingStyle::wrappedLabel(text, uiFont(12.5), color("#64748B"));
    body->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // A lower bound and not a fixed height: a short text still reserves this room, and a longer
    // one can grow past it.
    body->setMinimumHeight(number > 0 ? 50 : 36);
    column->addWidget(body);
    column->addSpacing(16 - 10);
    column->addWidget(control);
    return card;
}

// Returns a wrapper around the coloured frame. The gap of 18 above the frame is the wrapper's own
// margin, so hiding the wrapper removes the gap too.
QWidget* AppleMusicGuideView::buildPrivacyHint()
{
    auto* wrapper = new QWidget;
    auto* outer = new QVBoxLayout(wrapper);
    outer->setContentsMargins(0, 18, 0, 0);
    auto* hint = new CardFrame({color("#FFF1F2"), Qt::transparent, 0, 10, {}, 0, 0, false});
    outer->addWidget(hint);
    auto* column = new QVBoxLayout(hint);
    column->setContentsMargins(14, 8, 14, 8);
    column->setSpacing(10);
    // Created empty, since refresh() supplies the text.
    m_hintText = OnboardingStyle::wrappedLabel({}, uiFont(12, QFont::Medium), color("#E11D48"));
    m_hintText->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_hintText);
    // Without a URL the hint is text only. The openUrl callback is optional for the host and is
    // tested at the time of the click.
    if (!m_privacyUrl.isEmpty()) {
        OnboardingStyle::ButtonLook look;
        look.text = kPrivacyButtonText;
        look.font = uiFont(11.5, QFont::DemiBold);
        look.textColor = color("#0F172A");
        look.fill = QColor(Qt::white);
        look.paddingX = 10;
        look.height = 24;
        PaintedButton* open = OnboardingStyle::button(look);
        connect(open, &PaintedButton::clicked, this, [this] {
            if (m_host.openUrl)
                m_host.openUrl(m_privacyUrl);
        });
        column->addWidget(open, 0, Qt::AlignHCenter);
    }
    return wrapper;
}

// The dots are ordinary entries of the row, so a further note needs a dot of its own before it.
QWidget* AppleMusicGuideView::buildFooter()
{
    return OnboardingStyle::footerRow({QStringLiteral("以后听歌无需再打开系统音乐 App"), QStringLiteral("·"), QStringLiteral("无需注册账号"),
                                       QStringLiteral("·"), OnboardingStyle::kLocalLibraryNote},
                                      14);
}

// The library uses one text for progress and for what remains after a sync, and only the latter
// belongs in the hint. A text during a sync gives false, an empty text gives false, and a text
// with no sync running gives true.
bool AppleMusicGuideView::showsPrivacyHint(bool isSyncing, const QString& syncProgressText)
{
    return !isSyncing && !syncProgressText.isEmpty();
}

// The null test covers the page without Apple Music, which has no denial label. isHidden() is
// asked because isVisible() would also be false while the window around the label is not shown.
QString AppleMusicGuideView::denialText() const { return m_denial && !m_denial->isHidden() ? m_denial->text() : QString(); }

bool AppleMusicGuideView::isPrivacyHintShown() const { return !m_hint->isHidden(); }
QString AppleMusicGuideView::privacyHintText() const { return m_hintText->text(); }

void AppleMusicGuideView::refresh()
{
    const OnboardingLibrary& library = m_host.library;
    const bool shown = showsPrivacyHint(library.isSyncing(), library.syncProgressText());
    // The text is emptied along with hiding, so privacyHintText() does not return an old message.
    m_hintText->setText(shown ? library.syncProgressText() : QString());
    m_hint->setHidden(!shown);
    // The title has no card behind it, so its ink has to follow the shop theme: white on seasonal
    // themes, dark on the others.
    OnboardingStyle::setLabelColor(m_title, OnboardingStyle::isSeasonalTheme(m_host.settings.shopThemeRaw()) ? QColor(Qt::white) : color("#0F172A"));
}

// All measures are shares of the side, so the icon keeps its proportions at any size. At 124 the
// tile is inset by 7.44 and 109.12 wide, with a corner radius of 24.8 and a note of size 62. The
// side must be above 0, as a QImage without pixels cannot be painted on.
QImage AppleMusicGuideView::musicAppIcon(int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF rect(side * 0.06, side * 0.06, side * 0.88, side * 0.88);
    p.fillPath(continuousRoundedRect(rect, side * 0.2),
               OnboardingStyle::diagonalGradient(rect, color("#FB5C74"), color("#FA233B")));
    drawSymbol(p, Symbol::MusicNote, rect.center(), side * 0.5, QFont::DemiBold, Qt::white);
    return image;
}

} // namespace halvane
