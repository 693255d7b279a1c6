/*
 * Builds the settings window's content: a fixed header and footer around a scrolling column of
 * groups, with controls that write to the injected settings, library and folder services. The
 * constructor creates all widgets first, then connects the settings' change signals to the refresh
 * methods and runs these once, so state flows from the services to the controls and never needs a
 * second copy here. Colours come last, since they are applied by walking the finished widget tree
 * for marked properties. Height changes are announced through contentHeightChanged, from the
 * groups by way of an event filter and from the toast directly.
 */
#include "app/settings_view.h"

#include "app/app_artwork.h"
#include "app/settings_library.h"
#include "app/update_controller.h"
#include "library/widget_settings.h"
#include "model/library_backend_traits.h"
#include "platform/clock.h"
#include "platform/native_path.h"
#include "platform/scheduler.h"
#include "platform/telemetry.h"
#include "platform/website_page.h"
#include "sources/local/local_music_source.h"
#include "sources/spotify/spotify_source.h"
#include "ui_kit/menu_text.h"
#include "ui_kit/readable_color.h"
#include "ui_kit/symbol_icon.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileInfo>
#include <QGraphicsDropShadowEffect>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace halvane {

namespace {

constexpr int kGroupPadding = 10;
constexpr int kHeaderSpacing = 12;
constexpr double kTitleSize = 15.5;
constexpr double kSubtitleSize = 11.5;
constexpr double kRowTextSize = 13;
constexpr double kNoteSize = 11;
constexpr double kFolderNameSize = 12;
constexpr double kToastSize = 11.5;
constexpr double kVersionOpacity = 0.75;
// The alpha is 0.28 * 255 = 71.4, cut to 71 by the cast.
const QColor kIconShadow(0xFF, 0x4B, 0x5C, int(0.28 * 255));
constexpr double kIconShadowRadius = 6;
constexpr double kIconShadowOffsetY = 3;
const QColor kResetColor(0xE1, 0x1D, 0x48);
const QColor kToastColor(0xFF, 0x4B, 0x5C);
// Colours are worked out from the palette (see applyColors): a label marked
// with the first is secondary text at that opacity, a widget marked with
// the second shows that colour, made readable on its surface.
constexpr const char* kSecondaryOpacityProperty = "halvaneSecondaryOpacity";
constexpr const char* kAccentProperty = "halvaneAccent";

QFont sizedFont(double size, QFont::Weight weight = QFont::Normal)
{
    QFont font;
    font.setPixelSize(qRound(size));
    font.setWeight(weight);
    return font;
}

// A label that shows its text as given, never as markup.
QLabel* plainLabel(const QString& text, double size, QFont::Weight weight = QFont::Normal)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setFont(sizedFont(size, weight));
    return label;
}

// Only marks the label with its opacity. The colour itself is set by applyColors, so a secondary
// label created after the constructor keeps the plain text colour until applyColors runs again.
QLabel* secondaryLabel(const QString& text, double size, double opacity = 1)
{
    QLabel* label = plainLabel(text, size);
    label->setProperty(kSecondaryOpacityProperty, opacity);
    return label;
}

// Changes one role on the widget's own palette and leaves the disabled group alone, so a disabled
// widget still looks disabled. The palette event this raises goes to the widget and its children,
// not to its parents, so applyColors can call it without starting itself again through
// changeEvent.
void setRoleColor(QWidget* widget, QPalette::ColorRole role, const QColor& color)
{
    QPalette palette = widget->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, role, color);
    widget->setPalette(palette);
}

// `widget` with the column's padding on its left and right.
QWidget* sidePadded(QWidget* widget)
{
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(SettingsView::kPadding, 0, SettingsView::kPadding, 0);
    layout->addWidget(widget);
    return box;
}

QFrame* divider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QPushButton* smallButton(const QString& text)
{
    auto* button = new QPushButton(menuText(text));
    button->setFont(sizedFont(kRowTextSize - 1));
    return button;
}

// A row: text on the left, a spacer, the control on the right.
QHBoxLayout* row(QWidget* left, QWidget* control)
{
    // The layout has no parent yet. The widgets in it get theirs when the caller adds the row to a
    // group's layout, so a row must not be left unadded.
    auto* layout = new QHBoxLayout;
    layout->addWidget(left);
    layout->addStretch(1);
    if (control)
        layout->addWidget(control);
    return layout;
}

QWidget* stacked(QWidget* top, QWidget* bottom)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(top);
    layout->addWidget(bottom);
    return box;
}

QGroupBox* group(const QString& title, int spacing)
{
    auto* box = new QGroupBox(menuText(title));
    // The build methods cast box->layout() back to QVBoxLayout without a check, so the layout made
    // here has to stay of that type.
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(kGroupPadding, kGroupPadding, kGroupPadding, kGroupPadding);
    layout->setSpacing(spacing);
    return box;
}

// The colours the style paints under a push button's label, at rest, under
// the pointer and pressed, on every pixel row the label takes: a style's
// bevel (Fusion's gradient, say) is not the palette's Button colour, and
// its lightest row may be any one of them.
QList<QColor> buttonFaceColors(const QPushButton& button)
{
    // Measures by painting: the bevel is drawn off screen once for each state, and pixels are read
    // down the middle column of the area the text covers. The result goes to readableOn, which
    // needs every colour the text can lie on.
    QStyleOptionButton option;
    option.initFrom(&button);
    // The bevel's gradient runs over the button's height, which is its size
    // hint's (push buttons keep it); its size may not be laid out yet.
    option.rect = QRect(QPoint(0, 0), button.sizeHint());
    option.features = QStyleOptionButton::None;
    const QFontMetrics metrics(button.font());
    // The label is taken as centred in the button. In a button 30 pixels high with a font 15
    // pixels high, the text starts at 30/2 - 15/2 = 8 in whole numbers and covers rows 8 to 22.
    const QRect text = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter,
                                           QSize(metrics.horizontalAdvance(button.text()), metrics.height()),
                                           option.rect);
    QList<QColor> colors;
    for (const QStyle::State state : {QStyle::State(QStyle::State_None), QStyle::State(QStyle::State_MouseOver),
                                      QStyle::State(QStyle::State_Sunken)}) {
        QStyleOptionButton shown = option;
        // The state is added to what initFrom found, such as enabled or focused, so the style
        // paints the button as it currently is, plus the pointer or the press.
        shown.state |= state;
        QImage face(option.rect.size(), QImage::Format_RGB32);
        // A new image holds undefined pixels, and a style may leave parts of the bevel unpainted;
        // there the window's colour would show through, so it goes in first.
        face.fill(button.palette().color(QPalette::Window));
        QPainter painter(&face);
        button.style()->drawControl(QStyle::CE_PushButtonBevel, &shown, &painter, &button);
        // The painter has to let go of the image before its pixels are read.
        painter.end();
        // bottom() is the last row inside the rectangle, hence the inclusive comparison.
        for (int y = text.top(); y <= text.bottom(); ++y) {
            const QColor color = face.pixelColor(text.center().x(), y);
            if (!colors.contains(color))
                colors.append(color);
        }
    }
    return colors;
}

// The folder row's remove mark, drawn in the secondary text colour of
// `palette` (readable on its window, light or dark), full text colour under
// the pointer.
QIcon removeFolderIcon(const QPalette& palette)
{
    constexpr qreal kMarkSize = 11;
    // The colours are fixed in the icon when it is made, so an icon from an earlier palette does
    // not follow a change. applyColors builds new ones for that reason.
    return symbolIcon(Symbol::Xmark, kMarkSize, QFont::DemiBold,
                      {.normal = secondaryTextColor(palette),
                       .active = palette.color(QPalette::WindowText),
                       .disabled = palette.color(QPalette::Disabled, QPalette::WindowText)});
}

// Object name by which applyColors finds the remove buttons of the folder rows.
constexpr const char* kRemoveFolderName = "removeFolder";

// The segments of the style picker, from left to right. shownWidgetTheme checks against the same
// list, so a style added here gets its segment and can be shown as selected without further
// changes.
const QList<WidgetTheme> kOfferedStyles = {WidgetTheme::halvane, WidgetTheme::compact, WidgetTheme::notch};

} // namespace

SettingsView::SettingsView(Dependencies dependencies, QWidget* parent)
    : QWidget(parent)
    , m_deps(std::move(dependencies))
{
    // The header and the footer stay in place; the groups between them
    // scroll when the window is shorter than they are.
    auto* column = new QVBoxLayout(this);
    column->setSpacing(kSpacing);
    column->setContentsMargins(0, kPadding, 0, kPadding);
    column->addWidget(sidePadded(buildHeader()));
    // The groups' container carries its own side padding instead of going through sidePadded, so
    // the scroll area spans the full width and its scroll bar sits at the window's edge.
    m_body = new QWidget;
    auto* groups = new QVBoxLayout(m_body);
    groups->setSpacing(kSpacing);
    groups->setContentsMargins(kPadding, 0, kPadding, 0);
    groups->addWidget(buildWidgetGroup());
    groups->addWidget(buildLocalGroup());
    groups->addWidget(m_labsGroup = buildLabsGroup());
    groups->addWidget(buildUpdateGroup());
    // When the window is taller than the groups, the spare height collects below them instead of
    // spreading between them.
    groups->addStretch(1);
    // A change of the groups' height reaches the container as a layout request, which eventFilter
    // turns into contentHeightChanged.
    m_body->installEventFilter(this);
    m_scroll = new QScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    m_scroll->setWidget(m_body);
    // The groups draw on the window's background, as the header does.
    m_scroll->viewport()->setAutoFillBackground(false);
    m_body->setAutoFillBackground(false);   // after setWidget, which turns it on
    m_scroll->setMinimumHeight(0);
    // The stretch gives the scroll area all height that the header and the footer leave over.
    column->addWidget(m_scroll, 1);
    column->addWidget(sidePadded(buildFooter()));

    WidgetSettings& settings = m_deps.settings;
    connect(&settings, &WidgetSettings::themeRawChanged, this, &SettingsView::refreshTheme);
    connect(&settings, &WidgetSettings::enableLabsMultiPlatformChanged, this, &SettingsView::refreshLabs);
    // The switches are blocked while they take over a stored value. Without that, toggled would
    // fire and write the value straight back into the settings it came from.
    connect(&settings, &WidgetSettings::showSeasonalThemeShortcutChanged, this, [this] {
        const QSignalBlocker blocker(m_winterSwitch);
        m_winterSwitch->setChecked(m_deps.settings.showSeasonalThemeShortcut());
    });
    connect(&settings, &WidgetSettings::enableFlipSoundChanged, this, [this] {
        const QSignalBlocker blocker(m_flipSoundSwitch);
        m_flipSoundSwitch->setChecked(m_deps.settings.enableFlipSound());
    });
    // Folders can also change outside this window, so the rows follow the source's signal and not
    // just the buttons here.
    connect(&m_deps.localMusic, &LocalMusicSource::folderURLsChanged, this, &SettingsView::refreshFolders);
    // The subtitle, the labs switch, the selected segment and the folder rows are still blank at
    // this point; these calls fill them from the stored state.
    refreshTheme();
    refreshLabs();
    refreshFolders();
    // Has to follow the building of all groups, as it only reaches widgets that are already in the
    // tree.
    applyColors();
}

void SettingsView::changeEvent(QEvent* event)
{
    // Colours are measured on what the style paints: a new style or
    // palette measures again.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        applyColors();
    QWidget::changeEvent(event);
}

// Works from the marked properties and this view's own palette, never from a colour set earlier,
// so it can run any number of times without colours drifting. A widget that carries both marks is
// treated as secondary text.
void SettingsView::applyColors()
{
    // On the desktop's palette, light or dark: notes dimmer than the text,
    // brand colours as they are where they read, every one at 4.5:1 or more.
    const QPalette& own = palette();
    const QColor window = own.color(QPalette::Window);
    // Rows rebuilt by refreshFolders colour their own icons; this pass is for rows that already
    // exist when the palette changes.
    for (QToolButton* remove : findChildren<QToolButton*>(QString::fromLatin1(kRemoveFolderName)))
        remove->setIcon(removeFolderIcon(own));
    for (QWidget* widget : findChildren<QWidget*>()) {
        const QVariant opacity = widget->property(kSecondaryOpacityProperty);
        const QVariant accent = widget->property(kAccentProperty);
        if (opacity.isValid()) {
            QColor secondary = secondaryTextColor(own);
            // The opacity goes in before the contrast check, so that readableOn judges the text as
            // dimmed. The version line, for example, is checked at 0.75 and not at full strength.
            secondary.setAlphaF(float(opacity.toDouble()));
            setRoleColor(widget, QPalette::WindowText, readableOn(secondary, window));
        } else if (auto* button = qobject_cast<QPushButton*>(widget); accent.isValid() && button) {
            // A button's label uses the ButtonText role and lies on the painted bevel, so it is
            // checked against all measured face colours and not against the window.
            setRoleColor(widget, QPalette::ButtonText, readableOn(accent.value<QColor>(), buttonFaceColors(*button)));
        } else if (accent.isValid()) {
            setRoleColor(widget, QPalette::WindowText, readableOn(accent.value<QColor>(), window));
        }
    }
}

SettingsView::~SettingsView() = default;

// An application that sets no version shows "Halvane v1.0"; with version 2.3 set, it reads
// "Halvane v2.3".
QString SettingsView::versionString()
{
    const QString version = QCoreApplication::applicationVersion();
    return QStringLiteral("Halvane v") + (version.isEmpty() ? QStringLiteral("1.0") : version);
}

QWidget* SettingsView::buildHeader()
{
    auto* header = new QWidget;
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kHeaderSpacing);

    auto* icon = new QLabel;
    icon->setFixedSize(kIconSide, kIconSide);
    // The artwork is scaled to the fixed square, whatever size the image comes in.
    icon->setScaledContents(true);
    icon->setPixmap(QPixmap::fromImage(AppArtwork::viewIcon()));
    auto* shadow = new QGraphicsDropShadowEffect(icon);
    shadow->setColor(kIconShadow);
    // The blur is twice the design radius: 6 * 2 = 12.
    shadow->setBlurRadius(kIconShadowRadius * 2);
    shadow->setOffset(0, kIconShadowOffsetY);
    icon->setGraphicsEffect(shadow);
    layout->addWidget(icon);

    // Stays empty until refreshLabs picks the text, which depends on the labs setting and on
    // whether Apple Music is available.
    m_subtitle = secondaryLabel(QString(), kSubtitleSize);
    layout->addWidget(stacked(plainLabel(QStringLiteral("Halvane 私人歌单播放器"), kTitleSize, QFont::Bold), m_subtitle));
    layout->addStretch(1);
    // Kept for sizeHint, which measures the header through its padded parent.
    m_header = header;
    return header;
}

QGroupBox* SettingsView::buildWidgetGroup()
{
    QGroupBox* box = group(QStringLiteral("桌面组件"), 12);
    // The cast relies on group(), which installs a QVBoxLayout.
    auto* layout = static_cast<QVBoxLayout*>(box->layout());

    auto* picker = new QWidget;
    picker->setFixedWidth(kStylePickerWidth);
    auto* pickerLayout = new QHBoxLayout(picker);
    pickerLayout->setContentsMargins(0, 0, 0, 0);
    pickerLayout->setSpacing(0);
    m_styleGroup = new QButtonGroup(this);
    m_styleGroup->setExclusive(true);
    for (const WidgetTheme theme : kOfferedStyles) {
        auto* segment = new QToolButton;
        segment->setText(menuText(rawValue(theme)));
        segment->setCheckable(true);
        segment->setAutoRaise(false);
        segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The theme's enum value serves as the button's id, so a click can be turned back into a
        // theme and refreshTheme can look up the button for a stored one.
        m_styleGroup->addButton(segment, int(theme));
        pickerLayout->addWidget(segment);
    }
    // idClicked reports clicks and not setChecked calls, so refreshTheme can move the selection
    // without writing the theme again.
    connect(m_styleGroup, &QButtonGroup::idClicked, this, [this](int id) { setWidgetTheme(WidgetTheme(id)); });
    layout->addLayout(row(plainLabel(QStringLiteral("组件样式"), kRowTextSize), picker));

    m_winterSwitch = new QCheckBox;
    // The stored value is set before the signal is connected, so opening the window writes nothing
    // back.
    m_winterSwitch->setChecked(m_deps.settings.showSeasonalThemeShortcut());
    connect(m_winterSwitch, &QCheckBox::toggled, this,
            [this](bool on) { m_deps.settings.setSeasonalThemeShortcut(on); });
    layout->addLayout(row(stacked(plainLabel(QStringLiteral("冬日限定皮肤入口"), kRowTextSize),
                                  secondaryLabel(QStringLiteral("关闭后隐藏顶部雪花切换按钮，并恢复默认浅色"), kNoteSize)),
                          m_winterSwitch));

    m_flipSoundSwitch = new QCheckBox;
    m_flipSoundSwitch->setChecked(m_deps.settings.enableFlipSound());
    connect(m_flipSoundSwitch, &QCheckBox::toggled, this, [this](bool on) { m_deps.settings.setEnableFlipSound(on); });
    layout->addLayout(row(plainLabel(QStringLiteral("翻页音效"), kRowTextSize), m_flipSoundSwitch));

    layout->addWidget(divider());

    QPushButton* reset = smallButton(QStringLiteral("清空并重新连接"));
    reset->setProperty(kAccentProperty, kResetColor);
    // Acts on the source that is active at the time of the click, not on the one that was active
    // when the window was built.
    connect(reset, &QPushButton::clicked, this, [this] { m_deps.library.disconnectCurrentBackend(); });
    layout->addLayout(row(plainLabel(QStringLiteral("曲库与账号缓存"), kRowTextSize), reset));
    return box;
}

QGroupBox* SettingsView::buildLocalGroup()
{
    QGroupBox* box = group(QStringLiteral("本地音乐曲库"), 10);
    auto* layout = static_cast<QVBoxLayout*>(box->layout());
    QPushButton* choose = smallButton(QStringLiteral("选择目录…"));
    connect(choose, &QPushButton::clicked, this, &SettingsView::chooseLocalFolder);
    layout->addLayout(
        row(stacked(plainLabel(QStringLiteral("本地音乐文件夹"), kRowTextSize, QFont::Medium),
                    secondaryLabel(QStringLiteral("支持 MP3 / FLAC / M4A / WAV / AIFF，无需导入「音乐」App"), kNoteSize)),
            choose));

    // The row exists only if a factory for the guide was supplied. This is decided once, while the
    // window is built.
    if (m_deps.makeSourceGuide) {
        QPushButton* guide = smallButton(QStringLiteral("数据源指南"));
        connect(guide, &QPushButton::clicked, this, &SettingsView::showSourceGuide);
        layout->addWidget(divider());
        layout->addLayout(row(stacked(plainLabel(QStringLiteral("音乐数据源"), kRowTextSize, QFont::Medium),
                                      secondaryLabel(m_deps.appleMusicAvailable
                                                         ? QStringLiteral("连接 Apple Music、迁移歌单或切换网易云")
                                                         : QStringLiteral("选择本地音乐文件夹或切换网易云"),
                                                     kNoteSize)),
                              guide));
    }

    // The divider belongs to this section, so that refreshFolders hides both together when there
    // are no folders and no stray line stays behind.
    m_folderSection = new QWidget;
    auto* section = new QVBoxLayout(m_folderSection);
    section->setContentsMargins(0, 0, 0, 0);
    section->setSpacing(10);
    section->addWidget(divider());
    m_folderRows = new QVBoxLayout;
    m_folderRows->setSpacing(6);
    section->addLayout(m_folderRows);
    layout->addWidget(m_folderSection);
    return box;
}

QGroupBox* SettingsView::buildLabsGroup()
{
    QGroupBox* box = group(QStringLiteral("实验室 · 多平台音源"), 10);
    auto* layout = static_cast<QVBoxLayout*>(box->layout());

    // No value is set here: refreshLabs does it at the end of the constructor, with signals
    // blocked. The switch sits inside the group it controls, so in this window it can only turn
    // the labs off; turning them on goes through the version line.
    m_labsSwitch = new QCheckBox;
    connect(m_labsSwitch, &QCheckBox::toggled, this, &SettingsView::setLabsEnabled);
    layout->addLayout(row(plainLabel(QStringLiteral("启用多平台音源"), kRowTextSize, QFont::Medium), m_labsSwitch));
    layout->addWidget(divider());

    auto* spotifyButtons = new QWidget;
    auto* buttons = new QHBoxLayout(spotifyButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(8);
    QPushButton* account = smallButton(QStringLiteral("账号设置"));
    connect(account, &QPushButton::clicked, this, &SettingsView::showSpotifySheet);
    QPushButton* spotifyGuide = smallButton(QStringLiteral("操作说明"));
    // The topic becomes the anchor on the labs page, so it has to match one there.
    connect(spotifyGuide, &QPushButton::clicked, this, [this] { openLabsGuide(QStringLiteral("spotify")); });
    buttons->addWidget(account);
    buttons->addWidget(spotifyGuide);
    layout->addLayout(row(plainLabel(QStringLiteral("Spotify"), kRowTextSize, QFont::Medium), spotifyButtons));
    layout->addWidget(divider());

    QPushButton* neteaseGuide = smallButton(QStringLiteral("操作说明"));
    connect(neteaseGuide, &QPushButton::clicked, this, [this] { openLabsGuide(QStringLiteral("netease")); });
    layout->addLayout(row(plainLabel(QStringLiteral("网易云音乐"), kRowTextSize, QFont::Medium), neteaseGuide));
    return box;
}

QGroupBox* SettingsView::buildUpdateGroup()
{
    QGroupBox* box = group(QStringLiteral("更新与帮助"), 10);
    auto* layout = static_cast<QVBoxLayout*>(box->layout());
    QPushButton* check = smallButton(QStringLiteral("检查更新"));
    // The window only starts the check; what follows is up to the update controller.
    connect(check, &QPushButton::clicked, this, [this] { m_deps.updates.checkForUpdates(); });
    layout->addLayout(row(plainLabel(QStringLiteral("软件更新"), kRowTextSize, QFont::Medium), check));
    layout->addWidget(divider());
    QPushButton* help = smallButton(QStringLiteral("帮助说明"));
    connect(help, &QPushButton::clicked, this, &SettingsView::openHelp);
    layout->addLayout(row(plainLabel(QStringLiteral("使用指南与常见问题"), kRowTextSize, QFont::Medium), help));
    return box;
}

QWidget* SettingsView::buildFooter()
{
    auto* footer = new QWidget;
    auto* layout = new QVBoxLayout(footer);
    layout->setContentsMargins(0, 2, 0, 0);
    layout->setSpacing(6);
    m_toast = plainLabel(QString(), kToastSize, QFont::Medium);
    m_toast->setProperty(kAccentProperty, kToastColor);
    m_toast->setAlignment(Qt::AlignHCenter);
    // A hidden widget takes no room in its layout, so the footer is shorter until a toast appears.
    m_toast->hide();
    layout->addWidget(m_toast);
    m_footer = footer;
    m_version = secondaryLabel(versionString(), kNoteSize, kVersionOpacity);
    m_version->setAlignment(Qt::AlignHCenter);
    // A label has no click signal, so its mouse presses are caught in eventFilter.
    m_version->installEventFilter(this);
    // The alignment keeps the label at the width of its text instead of the whole footer, so
    // presses beside the version do not count as taps.
    layout->addWidget(m_version, 0, Qt::AlignHCenter);
    return footer;
}

// Adds up the parts by hand because a scroll area caps its own size hint, which would hide how
// tall the groups really are. The base height is the outer margins plus the two gaps between the
// three parts.
QSize SettingsView::sizeHint() const
{
    // Everything at its own size, the groups unscrolled; no narrower than
    // the column is meant to be.
    const QMargins margins = layout()->contentsMargins();
    QSize size(kWidth, margins.top() + margins.bottom() + 2 * kSpacing);
    // The header and the footer are measured through their padded boxes; the body already includes
    // its side padding.
    for (const QWidget* part : {m_header->parentWidget(), m_body, m_footer->parentWidget()}) {
        const QSize hint = part->sizeHint();
        size.setWidth(qMax(size.width(), hint.width()));
        size.rheight() += hint.height();
    }
    return size;
}

// Asks for the bar's hint rather than its width, so the answer also holds while the bar is not
// shown.
int SettingsView::scrollBarWidth() const
{
    return m_scroll->verticalScrollBar()->sizeHint().width();
}

bool SettingsView::eventFilter(QObject* watched, QEvent* event)
{
    // The groups changed their height (the labs group, the folder rows).
    if (watched == m_body && event->type() == QEvent::LayoutRequest) {
        // The event is only observed and still passed on below, since the container's layout needs
        // it to do its own work.
        updateGeometry();
        Q_EMIT contentHeightChanged();
    }
    // Every press is a tap: a quick second press comes as a double click.
    const bool press = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    if (watched == m_version && press && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        handleVersionTap();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void SettingsView::refreshTheme()
{
    const std::optional<WidgetTheme> shown = shownWidgetTheme();
    // A style without a segment, or an id the group does not know, leaves the pointer null and
    // falls through to clearing the selection.
    if (QAbstractButton* button = shown ? m_styleGroup->button(int(*shown)) : nullptr) {
        button->setChecked(true);
        return;
    }
    // The vinyl style has no segment: none is selected.
    m_styleGroup->setExclusive(false);
    // An exclusive group does not let its checked button be unchecked, so exclusivity is off
    // during this loop and restored right after it.
    for (QAbstractButton* button : m_styleGroup->buttons())
        button->setChecked(false);
    m_styleGroup->setExclusive(true);
}

// A stored text that matches no theme counts as the halvane style, so its segment is selected. A
// known theme that is not offered gives no value, and refreshTheme then selects nothing.
std::optional<WidgetTheme> SettingsView::shownWidgetTheme() const
{
    const WidgetTheme theme = enumFromRaw<WidgetTheme>(m_deps.settings.themeRaw()).value_or(WidgetTheme::halvane);
    return kOfferedStyles.contains(theme) ? std::optional(theme) : std::nullopt;
}

void SettingsView::refreshLabs()
{
    const bool labs = m_deps.settings.enableLabsMultiPlatform();
    if (m_deps.appleMusicAvailable)
        m_subtitle->setText(labs ? QStringLiteral("Apple Music · 本地音乐 · Spotify · 网易云音乐")
                                 : QStringLiteral("For Apple Music & Local Music"));
    else
        m_subtitle->setText(labs ? QStringLiteral("本地音乐 · Spotify · 网易云音乐") : QStringLiteral("For Local Music"));
    // Showing or hiding the group makes the body lay itself out again, and by way of eventFilter
    // the window hears of the new height.
    m_labsGroup->setVisible(labs);
    // Without the blocker, the switch would call setLabsEnabled and run the change a second time.
    const QSignalBlocker blocker(m_labsSwitch);
    m_labsSwitch->setChecked(labs);
}

bool SettingsView::isShowingLabs() const
{
    // isVisible() would be false for as long as the window itself is not on screen; isHidden()
    // tells whether the group was switched off.
    return !m_labsGroup->isHidden();
}

QString SettingsView::subtitleText() const
{
    return m_subtitle->text();
}

void SettingsView::refreshFolders()
{
    // A row may be the one whose remove button is being clicked: let it go
    // once the click is over.
    while (QLayoutItem* item = m_folderRows->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            old->hide();
            // Taking the old row out of the tree at once keeps it from being found by
            // shownFolderNames or applyColors while it waits for its deletion.
            old->setParent(nullptr);
            old->deleteLater();
        }
        // takeAt hands the item over to the caller. Deleting it frees the layout's entry only, not
        // the widget.
        delete item;
    }
    const QList<QUrl> folders = m_deps.localMusic.folderURLs();
    m_folderSection->setVisible(!folders.isEmpty());
    for (const QUrl& folder : folders) {
        auto* rowWidget = new QWidget;
        rowWidget->setObjectName(QStringLiteral("folderRow"));
        auto* layout = new QHBoxLayout(rowWidget);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        auto* icon = new QLabel;
        // The icon is int(11) + 3 = 14 pixels in size.
        icon->setPixmap(style()->standardIcon(QStyle::SP_DirIcon).pixmap(int(kNoteSize) + 3));
        layout->addWidget(icon);
        const QString local = NativePath::fromFileUrl(folder);
        // A URL that yields no local path is shown by its own text. For a local folder such as
        // /music/Jazz the label reads "Jazz" and the tooltip holds the whole path.
        const QString path = local.isEmpty() ? folder.toString() : NativePath::displayText(local);
        QLabel* name = plainLabel(QFileInfo(path).fileName(), kFolderNameSize, QFont::Medium);
        name->setObjectName(QStringLiteral("folderName"));
        // Tooltips guess at markup: give them escaped text.
        name->setToolTip(QStringLiteral("<p style='white-space:pre'>%1</p>").arg(path.toHtmlEscaped()));
        layout->addWidget(name, 1);
        auto* remove = new QToolButton;
        remove->setAutoRaise(true);
        remove->setObjectName(QString::fromLatin1(kRemoveFolderName));
        remove->setIcon(removeFolderIcon(palette()));
        remove->setToolTip(QStringLiteral("移除该目录"));
        // The handler keeps its own copy of the URL, as the list it came from is gone by the time
        // of the click.
        connect(remove, &QToolButton::clicked, this, [this, folder] { removeFolder(folder); });
        layout->addWidget(remove);
        m_folderRows->addWidget(rowWidget);
    }
}

QStringList SettingsView::shownFolderNames() const
{
    QStringList names;
    for (const QLabel* label : m_folderSection->findChildren<QLabel*>(QStringLiteral("folderName")))
        names.append(label->text());
    return names;
}

// Stores the theme before changed() is emitted, so that listeners read the new value. The flag for
// the user's choice follows after the signal, so a directly connected listener runs before it is
// set. The final refresh brings the segments in line with what was stored.
void SettingsView::setWidgetTheme(WidgetTheme theme)
{
    const QString raw = rawValue(theme);
    m_deps.settings.setThemeRaw(raw);
    Q_EMIT m_deps.settings.changed();
    m_deps.settings.setHasUserEnabledWidget(true);
    m_deps.telemetry.send(QStringLiteral("widgetStyleChanged"), {{QStringLiteral("style"), raw}});
    refreshTheme();
}

void SettingsView::chooseLocalFolder()
{
    m_deps.library.chooseLocalFolderAndSync();
    // Runs after a cancelled choice too, and then rebuilds the same rows.
    refreshFolders();
}

void SettingsView::removeFolder(const QUrl& folder)
{
    m_deps.localMusic.removeFolder(folder);
    refreshFolders();
    // If the active source does not fill its shelf from folders, removing one leaves the shelf as
    // it is. Otherwise, removing one of two folders syncs what remains, and removing the last one
    // clears the shelf, as there is nothing left to sync.
    if (!traitsOf(m_deps.library.backend()).shelfFromFolders)
        return;
    if (!m_deps.localMusic.folderURLs().isEmpty())
        m_deps.library.syncLibrary(std::nullopt);
    else
        m_deps.library.clearShelf();
}

// Reads the labs setting back from the store, so callers have to write the new value first. It
// does nothing while the labs are on or when the active source is not a labs source.
void SettingsView::switchAwayFromLabsSource()
{
    const LibraryBackend backend = m_deps.library.backend();
    if (!m_deps.settings.enableLabsMultiPlatform() && traitsOf(backend).isLabsSource)
        m_deps.library.switchBackend(LibraryBackend::appleMusic);
}

void SettingsView::setLabsEnabled(bool enabled)
{
    // The subtitle and the group's visibility are not touched here; they follow through the
    // setting's change signal and refreshLabs.
    m_deps.settings.setEnableLabsMultiPlatform(enabled);
    switchAwayFromLabsSource();
}

void SettingsView::handleVersionTap()
{
    // Until the counter reports a complete series of taps, a tap has no effect. The time comes
    // from the injected clock.
    if (!m_taps.tap(m_deps.clock.now()))
        return;
    // A completed series flips the setting, so the same gesture turns the labs on and off again.
    m_deps.settings.setEnableLabsMultiPlatform(!m_deps.settings.enableLabsMultiPlatform());
    switchAwayFromLabsSource();
    const QString offToast = m_deps.appleMusicAvailable ? kLabsOffToast : kLabsOffToastWithoutAppleMusic;
    setUnlockToast(m_deps.settings.enableLabsMultiPlatform() ? kLabsOnToast : offToast);
    // Each timer clears only its own toast: a newer one keeps its time.
    const quint64 generation = m_toastGeneration;
    m_deps.scheduler.singleShot(kToastDurationMs, this, [this, generation] {
        if (generation == m_toastGeneration)
            setUnlockToast(std::nullopt);
    });
}

// Shows the text, or hides the toast when there is none. Both count as a new generation, so a
// timer still pending from before has no effect afterwards.
void SettingsView::setUnlockToast(const std::optional<QString>& text)
{
    ++m_toastGeneration;
    m_unlockToast = text;
    m_toast->setText(text.value_or(QString()));
    m_toast->setVisible(text.has_value());
    // The footer lies outside the watched body, so eventFilter does not notice its change of
    // height and it is announced here.
    updateGeometry();
    Q_EMIT contentHeightChanged();
}

void SettingsView::showSpotifySheet()
{
    // The sheet is created on first use and kept; later requests bring the same one to the front.
    if (m_spotifySheet) {
        m_spotifySheet->show();
        m_spotifySheet->raise();
        return;
    }
    if (m_deps.makeSpotifySheet) {
        // The callback switches the library to Spotify after a login, even if the sheet has been
        // closed by then.
        m_spotifySheet = m_deps.makeSpotifySheet(this, [this] { onSpotifyConnected(); });
    } else {
        // Without a factory, a small notice takes the sheet's place, so the button still gives an
        // answer.
        auto* sheet = new QDialog(this);
        sheet->setWindowTitle(QStringLiteral("Spotify"));
        auto* layout = new QVBoxLayout(sheet);
        layout->addWidget(plainLabel(QStringLiteral("此版本暂不支持登录 Spotify。"), kRowTextSize));
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
        connect(buttons, &QDialogButtonBox::rejected, sheet, &QDialog::reject);
        layout->addWidget(buttons);
        m_spotifySheet = sheet;
    }
    // The factory may return nothing, in which case no sheet opens and the next click tries again.
    if (m_spotifySheet) {
        // Modality has to be set before the sheet is shown, as Qt does not apply a change to a
        // visible window.
        m_spotifySheet->setWindowModality(Qt::WindowModal);
        m_spotifySheet->show();
    }
}

void SettingsView::showSourceGuide()
{
    // Created at the first request and reused from then on; without a factory, or when it returns
    // nothing, the call ends quietly.
    if (!m_sourceGuide && m_deps.makeSourceGuide)
        m_sourceGuide = m_deps.makeSourceGuide(this);
    if (!m_sourceGuide)
        return;
    m_sourceGuide->setWindowModality(Qt::WindowModal);
    m_sourceGuide->show();
    m_sourceGuide->raise();
}

void SettingsView::onSpotifyConnected()
{
    // The sheet is hidden and not deleted, so showSpotifySheet can open it again. Hiding one that
    // is already closed changes nothing.
    if (m_spotifySheet)
        m_spotifySheet->hide();
    m_deps.library.switchBackend(LibraryBackend::spotify);
}

void SettingsView::openPage(const QString& path, const std::optional<QString>& anchor)
{
    // With no address for the page, or no function to open it, the click has no effect.
    const std::optional<QUrl> url = WebsitePage::configuredUrl(path, anchor);
    if (url && m_deps.openUrl)
        m_deps.openUrl(*url);
}

void SettingsView::openLabsGuide(const QString& topic)
{
    openPage(QString::fromLatin1(kLabsPath), topic);
}

void SettingsView::openHelp()
{
    openPage(QString::fromLatin1(kHelpPath));
}

} // namespace halvane
