/*
 * Builds the Spotify connection dialog and keeps it in step with a SpotifyAccount. The constructor
 * creates the rows once; from then on refresh() rewrites texts, visibility and sizes from the
 * account, run by `changed()` and by edits of the id field. Edits, login and disconnect go the
 * other way, into the account, and show up through a later refresh. A login is handed over with a
 * completion that does not depend on the sheet, so it may finish after the dialog is gone.
 */
#include "onboarding/spotify_connect_sheet.h"

#include "onboarding/busy_spinner.h"
#include "onboarding/card_frame.h"
#include "onboarding/onboarding_style.h"
#include "onboarding/spotify_account.h"
#include "platform/scheduler.h"
#include "ui_kit/continuous_corners.h"
#include "ui_kit/painted_button.h"
#include "ui_kit/symbols.h"
#include "ui_kit/text_helpers.h"
#include "ui_kit/window_activation.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace halvane {

using OnboardingStyle::color;

namespace {

constexpr int kConnectHeight = 30;
constexpr int kSpinnerGap = 6;

QFont monospace(qreal size)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(int(std::lround(size)));
    return font;
}

} // namespace

SpotifyConnectSheet::SpotifyConnectSheet(SpotifyAccount& account, Scheduler& scheduler,
                                         std::function<void()> onConnected, QWidget* parent)
    : QDialog(parent)
    , m_account(account)
    , m_scheduler(scheduler)
    , m_onConnected(std::move(onConnected))
{
    setWindowTitle(QStringLiteral("Spotify"));
    setFixedWidth(kWidth);
    setAutoFillBackground(true);
    // A fixed light palette, which child widgets inherit, keeps dark text on white whatever
    // colours the system theme uses.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, color("#0F172A"));
    setPalette(palette);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(kSpacing);
    // The builders return widgets without a parent; adding them to this layout, already installed
    // on the sheet, gives them one and with it an owner.
    column->addWidget(buildHeader());
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: #E2E8F0;"));
    column->addWidget(divider);
    column->addWidget(buildClientIdStep());
    column->addWidget(buildRedirectStep());

    m_error = new CardFrame({color("#FFF1F2"), Qt::transparent, 0, 8, {}, 0, 0, false});
    auto* errorLayout = new QVBoxLayout(m_error);
    errorLayout->setContentsMargins(10, 10, 10, 10);
    m_errorText = OnboardingStyle::wrappedLabel({}, uiFont(12), color("#E11D48"));
    errorLayout->addWidget(m_errorText);
    column->addWidget(m_error);
    column->addWidget(buildConnectedRow());
    column->addWidget(buildButtons());

    connect(&account, &SpotifyAccount::changed, this, &SpotifyConnectSheet::refresh);
    // Comes last because refresh() uses widgets from the builders and the error banner without
    // null checks. This first run also sets the texts, the visibility and the height, which the
    // builders leave open.
    refresh();
}

QWidget* SpotifyConnectSheet::buildHeader()
{
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(OnboardingStyle::label(QStringLiteral("连接 Spotify（自带 Client ID）"), uiFont(17, QFont::Bold),
                                            color("#0F172A")));
    texts->addWidget(OnboardingStyle::wrappedLabel(
        QStringLiteral("采用官方 PKCE 授权，只需 Client ID，无需 Client Secret，凭据仅保存在本机。"), uiFont(12),
        color("#64748B")));
    row->addLayout(texts, 1);
    auto* close = new PaintedButton;
    close->setFixedSize(24, 24);
    close->setHitShape(PaintedButton::HitShape::Circle);
    close->setPainter([](QPainter& p, const QRectF& r, PaintedButton::State s) {
        p.setRenderHint(QPainter::Antialiasing);
        drawSymbol(p, Symbol::XmarkCircleFill, r.center(), 18, QFont::Normal,
                   s.hovered ? color("#64748B") : color("#94A3B8"));
    });
    connect(close, &PaintedButton::clicked, this, &QDialog::reject);
    row->addWidget(close, 0, Qt::AlignTop);
    return header;
}

QWidget* SpotifyConnectSheet::buildClientIdStep()
{
    auto* step = new QWidget;
    auto* column = new QVBoxLayout(step);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(OnboardingStyle::label(QStringLiteral("1. 粘贴你的 Spotify Client ID"), uiFont(13, QFont::DemiBold),
                                             color("#1E293B")));
    m_clientId = new QLineEdit;
    m_clientId->setFont(monospace(13));
    m_clientId->setPlaceholderText(QStringLiteral("例如：3f9a1c7e5b2d4f80..."));
    m_clientId->setText(m_account.clientId());
    // `textEdited` fires for the user's typing but not for setText(), so refresh() can write the
    // field without storing the text again. The refresh() here updates the login button even if
    // the account emits nothing for the edit.
    connect(m_clientId, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_account.setClientId(text);
        refresh();
    });
    column->addWidget(m_clientId);
    return step;
}

QWidget* SpotifyConnectSheet::buildRedirectStep()
{
    auto* step = new QWidget;
    auto* column = new QVBoxLayout(step);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(OnboardingStyle::label(QStringLiteral("2. 确认 Spotify 后台已添加回调地址（Redirect URI）"),
                                             uiFont(12.5, QFont::DemiBold), color("#475569")));
    auto* box = new CardFrame({color("#F1F5F9"), Qt::transparent, 0, 8, {}, 0, 0, false});
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(10, 7, 10, 7);
    QLabel* uri = OnboardingStyle::label(m_account.redirectUri(), monospace(12), color("#0F172A"));
    uri->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(uri);
    row->addStretch();
    m_copy = new QPushButton;
    m_copy->setFont(uiFont(11.5, QFont::Medium));
    m_copy->setFlat(true);
    m_copy->setCursor(Qt::PointingHandCursor);
    connect(m_copy, &QPushButton::clicked, this, &SpotifyConnectSheet::copyRedirectUri);
    row->addWidget(m_copy);
    column->addWidget(box);
    return step;
}

QWidget* SpotifyConnectSheet::buildConnectedRow()
{
    m_connected = new CardFrame({color("#F0FDF4"), Qt::transparent, 0, 10, {}, 0, 0, false});
    auto* row = new QHBoxLayout(m_connected);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(8);
    row->addWidget(OnboardingStyle::symbolLabel(QStringLiteral("checkmark.circle.fill"), 15, QFont::Normal, color("#1DB954"), 17), 0, Qt::AlignVCenter);
    m_connectedText = OnboardingStyle::label({}, uiFont(13, QFont::Medium), color("#0F172A"));
    row->addWidget(m_connectedText, 1);
    m_disconnect = new QPushButton(QStringLiteral("断开连接"));
    m_disconnect->setFont(uiFont(12));
    m_disconnect->setFlat(true);
    m_disconnect->setStyleSheet(QStringLiteral("color: #E11D48;"));
    m_disconnect->setCursor(Qt::PointingHandCursor);
    // Only asks the account; the row disappears when `changed()` leads to refresh() and
    // isConnected() has become false.
    connect(m_disconnect, &QPushButton::clicked, this, [this] { m_account.disconnect(); });
    row->addWidget(m_disconnect);
    return m_connected;
}

QWidget* SpotifyConnectSheet::buildButtons()
{
    auto* buttons = new QWidget;
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("取消"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(cancel);

    m_connect = new PaintedButton;
    m_connect->setFixedHeight(kConnectHeight);
    m_connect->setCursor(Qt::PointingHandCursor);
    // Painting happens after this method has returned, so the lambda may use m_spinner, which is
    // created below. It reads m_connectText at each paint, hence the update() in refresh().
    m_connect->setPainter([this](QPainter& p, const QRectF& r, PaintedButton::State s) {
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = OnboardingStyle::fillUnderWhite(color("#1DB954"));
        if (!s.enabled)
            fill.setAlphaF(0.45f);
        else if (s.pressed)
            fill = fill.darker(115);
        p.fillPath(continuousRoundedRect(r, 6), fill);
        const QFont font = uiFont(13, QFont::Medium);
        const qreal textWidth = QFontMetricsF(font).horizontalAdvance(m_connectText);
        // isVisibleTo() asks about the spinner relative to the button, so the answer does not
        // depend on the sheet being on screen.
        const qreal spinner = m_spinner->isVisibleTo(m_connect) ? BusySpinner::kSide * 0.7 + kSpinnerGap : 0;
        // Centres spinner space and text as one group, then steps past the spinner space. Without
        // a spinner, a text of 100 in a button of 136 starts at 68 - 50 = 18.
        const qreal x = r.center().x() - (textWidth + spinner) / 2 + spinner;
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(x, r.top(), textWidth + 2, r.height()), Qt::AlignLeft | Qt::AlignVCenter, m_connectText);
    });
    connect(m_connect, &PaintedButton::clicked, this, &SpotifyConnectSheet::connectAccount);
    m_spinner = new BusySpinner(m_connect);
    m_spinner->setColor(Qt::white);
    m_spinner->setFixedSize(int(BusySpinner::kSide * 0.7), int(BusySpinner::kSide * 0.7));
    row->addWidget(m_connect);
    return buttons;
}

// A login under way wins over a connected account, so signing in again also reads as waiting.
QString SpotifyConnectSheet::connectLabel(bool isAuthorizing, bool isConnected)
{
    if (isAuthorizing)
        return kAuthorizingText;
    return isConnected ? kReconnectText : kConnectText;
}

bool SpotifyConnectSheet::canConnect(const QString& clientId, bool isAuthorizing)
{
    return !clientId.trimmed().isEmpty() && !isAuthorizing;
}

QString SpotifyConnectSheet::connectedText(const QString& displayName)
{
    return displayName.isEmpty() ? kConnectedText : kConnectedText + QStringLiteral("：") + displayName;
}

void SpotifyConnectSheet::refresh()
{
    // Writing the field moves the cursor to the end and drops its undo history, so it is left
    // alone when the text already matches, as it does while the user types.
    if (m_clientId->text() != m_account.clientId())
        m_clientId->setText(m_account.clientId());
    m_copy->setText(copyButtonText());

    const std::optional<QString> error = m_account.lastError();
    const bool showError = error && !error->isEmpty();
    m_errorText->setText(showError ? *error : QString());
    m_error->setVisible(showError);

    m_connected->setVisible(m_account.isConnected());
    m_connectedText->setText(connectedText(m_account.displayName()));

    const bool authorizing = m_account.isAuthorizing();
    m_connectText = connectLabel(authorizing, m_account.isConnected());
    m_spinner->setVisible(authorizing);
    m_connect->setEnabled(canConnect(m_clientId->text(), authorizing));
    const QFont font = uiFont(13, QFont::Medium);
    const int spinner = authorizing ? int(BusySpinner::kSide * 0.7) + kSpinnerGap : 0;
    // The button is sized by hand for the painted text: its rounded-up width, the spinner space,
    // then 12 + 24 = 36 pixels of margin. A text 99.2 wide without a spinner gives 100 + 0 + 36 =
    // 136.
    const int width = int(std::ceil(QFontMetricsF(font).horizontalAdvance(m_connectText))) + spinner + 2 * 6 + 24;
    m_connect->setFixedWidth(width);
    m_spinner->move(12, (kConnectHeight - m_spinner->height()) / 2);
    m_connect->update();
    // Rows come and go (error banner, connected row): the sheet keeps its width.
    if (layout()) {
        // Hiding or showing a row only marks the layout as dirty; activate() recalculates it
        // before the height is read. The height is asked for at kWidth because wrapped labels grow
        // taller as the width shrinks.
        layout()->activate();
        setFixedHeight(layout()->totalHeightForWidth(kWidth));
    }
}

QString SpotifyConnectSheet::copyButtonText() const
{
    return m_copied ? QStringLiteral("已复制") : QStringLiteral("复制");
}

void SpotifyConnectSheet::copyRedirectUri()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(m_account.redirectUri());
    // The flag, not the label, holds the state: a refresh() within the 1500 ms rebuilds the same
    // text through copyButtonText().
    m_copied = true;
    m_copy->setText(copyButtonText());
    // Each click ends its own "copied" time; the first one to end clears it.
    m_scheduler.singleShot(kCopiedLabelMs, this, [this] {
        // With clicks at 0 and 1000 ms the label goes back at 1500; the run at 2500 finds it
        // already cleared.
        m_copied = false;
        m_copy->setText(copyButtonText());
    });
}

void SpotifyConnectSheet::connectAccount()
{
    // Checks the account rather than the button, since this method is public and can be called
    // while the button is disabled.
    if (!canConnect(m_account.clientId(), m_account.isAuthorizing()))
        return;
    // The login may end after the sheet is gone; the presenter's completion
    // runs all the same, and the window the login started from comes back
    // in front of the browser.
    const QPointer<QWidget> origin = parentWidget() ? parentWidget()->window() : this;
    // Captures copies and not `this`, which may be deleted by then; the QPointer turns null if its
    // window is destroyed first. The presenter's callback may be empty, hence the test. It runs
    // before the window is raised, so a sheet it closes is already out of the way.
    m_account.authorize([onConnected = m_onConnected, origin] {
        if (onConnected)
            onConnected();
        WindowActivation::bringForward(origin);
    });
}

// isHidden() reflects what setVisible() was last told, so these answers hold even before the sheet
// is shown; isVisible() would be false then.
bool SpotifyConnectSheet::isSpinnerShown() const { return !m_spinner->isHidden(); }
bool SpotifyConnectSheet::isErrorShown() const { return !m_error->isHidden(); }
QString SpotifyConnectSheet::errorText() const { return m_errorText->text(); }
bool SpotifyConnectSheet::isConnectedRowShown() const { return !m_connected->isHidden(); }
QString SpotifyConnectSheet::connectedRowText() const { return m_connectedText->text(); }

} // namespace halvane
