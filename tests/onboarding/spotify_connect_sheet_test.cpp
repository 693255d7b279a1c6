/*
 * Drives the Spotify connect sheet against a fake account that keeps its state in plain fields and
 * signals each change. A click on the sheet reaches the fake, which stores the new state and emits
 * `changed`; the tests then read the sheet's labels, buttons and rows. A login stays open until a
 * test calls `finishLogin`, so a sheet can be closed or replaced in between. Tests that write the
 * fields directly do so before the sheet exists, or call `update` afterwards.
 */
#include "onboarding/spotify_account.h"
#include "onboarding/spotify_connect_sheet.h"
#include "onboarding_fixture.h"
#include "ui_kit/painted_button.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace halvane;
using namespace halvane::test;

namespace {

class FakeSpotifyAccount final : public SpotifyAccount {
public:
    QString clientId() const override { return id; }
    void setClientId(const QString& value) override
    {
        id = value;
        Q_EMIT changed();
    }
    QString redirectUri() const override { return QStringLiteral("http://127.0.0.1:8888/callback"); }
    bool isAuthorizing() const override { return authorizing; }
    bool isConnected() const override { return connected; }
    QString displayName() const override { return name; }
    std::optional<QString> lastError() const override { return error; }
    // Only records the request and keeps the callback. The account stays authorizing until
    // `finishLogin` or `disconnect`, which lets a test look at the waiting state for as long as it
    // likes.
    void authorize(std::function<void()> onConnected) override
    {
        ++authorizeCalls;
        pending = std::move(onConnected);
        authorizing = true;
        Q_EMIT changed();
    }
    // The client ID is kept, so the sheet can offer a new login straight away.
    void disconnect() override
    {
        connected = false;
        authorizing = false;
        name.clear();
        Q_EMIT changed();
    }
    // The browser came back.
    void finishLogin(const QString& account)
    {
        // The state is complete before the signal goes out, so a listener that reads the account
        // sees the finished login. The stored callback runs last, and only if a login was begun.
        authorizing = false;
        connected = true;
        name = account;
        Q_EMIT changed();
        if (pending)
            pending();
    }
    // Assigning a field emits nothing; a test calls this after changing fields under an open
    // sheet.
    void update() { Q_EMIT changed(); }

    QString id;
    bool authorizing = false;
    bool connected = false;
    QString name;
    std::optional<QString> error;
    int authorizeCalls = 0;
    std::function<void()> pending;
};

class SpotifyConnectSheetTest : public OnboardingFixture {
protected:
    std::unique_ptr<SpotifyConnectSheet> open()
    {
        // The callback counts in the fixture and not in the sheet, so the count covers all sheets
        // a test opens and survives their closing.
        auto sheet = std::make_unique<SpotifyConnectSheet>(account, scheduler, [this] { ++connectedCalls; });
        sheet->show();
        QCoreApplication::processEvents();
        return sheet;
    }

    FakeSpotifyAccount account;
    int connectedCalls = 0;
};

// Waiting wins over connected in the button's label: with both flags true it still shows the
// waiting text. An ID counts as blank when only white space is left of it, and even a good ID
// cannot connect while a login runs.
TEST_F(SpotifyConnectSheetTest, LabelsAndEnablingFollowTheAccount)
{
    EXPECT_EQ(SpotifyConnectSheet::connectLabel(false, false), QStringLiteral("登录并连接 Spotify"));
    EXPECT_EQ(SpotifyConnectSheet::connectLabel(true, true), QStringLiteral("等待浏览器授权..."));
    EXPECT_EQ(SpotifyConnectSheet::connectLabel(false, true), QStringLiteral("重新授权并同步"));
    EXPECT_FALSE(SpotifyConnectSheet::canConnect(QStringLiteral(" \t\n "), false));
    EXPECT_FALSE(SpotifyConnectSheet::canConnect(QStringLiteral("abc"), true));
    EXPECT_TRUE(SpotifyConnectSheet::canConnect(QStringLiteral(" abc "), false));
    EXPECT_EQ(SpotifyConnectSheet::connectedText(QString()), QStringLiteral("已连接"));
    EXPECT_EQ(SpotifyConnectSheet::connectedText(QStringLiteral("Ann")), QStringLiteral("已连接：Ann"));
}

TEST_F(SpotifyConnectSheetTest, BlankIdKeepsTheButtonDisabledAndTypingEnablesIt)
{
    account.id = QStringLiteral("   ");
    auto sheet = open();
    EXPECT_FALSE(sheet->connectButton()->isEnabled());
    // Qt does not deliver mouse clicks to a disabled widget, so no login may begin here.
    QTest::mouseClick(sheet->connectButton(), Qt::LeftButton);
    EXPECT_EQ(account.authorizeCalls, 0);

    // The field opened with three blanks; without clearing it the stored ID would not equal the
    // typed text.
    sheet->clientIdField()->clear();
    QTest::keyClicks(sheet->clientIdField(), QStringLiteral("0123abcd"));
    EXPECT_EQ(account.id, QStringLiteral("0123abcd"));   // every edit is stored
    EXPECT_TRUE(sheet->connectButton()->isEnabled());
    savePicture(*sheet, QStringLiteral("spotify_sheet"));
}

TEST_F(SpotifyConnectSheetTest, LoginWaitsWithASpinnerAlsoAfterReopening)
{
    account.id = QStringLiteral("0123abcd");
    auto sheet = open();
    QTest::mouseClick(sheet->connectButton(), Qt::LeftButton);
    EXPECT_EQ(account.authorizeCalls, 1);
    EXPECT_FALSE(sheet->connectButton()->isEnabled());
    EXPECT_TRUE(sheet->isSpinnerShown());
    EXPECT_EQ(sheet->connectButtonText(), QStringLiteral("等待浏览器授权..."));
    savePicture(*sheet, QStringLiteral("spotify_sheet_authorizing"));

    // The fake still holds the callback that this sheet handed over, so the login goes on without
    // it. The next sheet has to take its waiting state from the account.
    sheet.reset();   // closed while the browser login waits
    auto again = open();
    EXPECT_FALSE(again->connectButton()->isEnabled());
    EXPECT_TRUE(again->isSpinnerShown());

    // A login that ends (or is cancelled, or times out) enables the button again.
    account.finishLogin(QString());
    // The login was begun by the destroyed sheet, yet it is reported, and just once: the second
    // sheet adds no call of its own.
    EXPECT_EQ(connectedCalls, 1);
    EXPECT_TRUE(again->connectButton()->isEnabled());
    EXPECT_FALSE(again->isSpinnerShown());
    EXPECT_EQ(again->connectButtonText(), QStringLiteral("重新授权并同步"));
    EXPECT_TRUE(again->isConnectedRowShown());
    EXPECT_EQ(again->connectedRowText(), QStringLiteral("已连接"));   // no display name
}

TEST_F(SpotifyConnectSheetTest, ErrorBannerOnlyForAText)
{
    // The optional holds a value here, but a null string: an error without text must not show an
    // empty banner.
    account.error = QString();
    auto sheet = open();
    EXPECT_FALSE(sheet->isErrorShown());
    account.error = QStringLiteral("Spotify 登录已过期，请重新授权");
    account.update();
    EXPECT_TRUE(sheet->isErrorShown());
    EXPECT_EQ(sheet->errorText(), QStringLiteral("Spotify 登录已过期，请重新授权"));
    savePicture(*sheet, QStringLiteral("spotify_sheet_error"));
    account.error.reset();
    account.update();
    EXPECT_FALSE(sheet->isErrorShown());
}

TEST_F(SpotifyConnectSheetTest, DisconnectHidesTheRowAndSheetStaysOpen)
{
    account.id = QStringLiteral("0123abcd");
    account.connected = true;
    // Qt may read `&` as a shortcut mark and the tags as rich text; the row has to give the name
    // back unchanged.
    account.name = QStringLiteral("R&B <b>fan</b>");
    auto sheet = open();
    EXPECT_EQ(sheet->connectedRowText(), QStringLiteral("已连接：R&B <b>fan</b>"));
    savePicture(*sheet, QStringLiteral("spotify_sheet_connected"));
    QTest::mouseClick(sheet->disconnectButton(), Qt::LeftButton);
    EXPECT_FALSE(sheet->isConnectedRowShown());
    EXPECT_EQ(sheet->connectButtonText(), QStringLiteral("登录并连接 Spotify"));
    EXPECT_TRUE(sheet->isVisible());
}

TEST_F(SpotifyConnectSheetTest, AFinishedLoginBringsTheWindowItStartedFromForward)
{
    account.id = QStringLiteral("0123abcd");
    QWidget presenter;
    presenter.show();
    auto* sheet = new SpotifyConnectSheet(account, scheduler, [&] { ++connectedCalls; }, &presenter);
    // Closing deletes the sheet, hence the `new` above. The pointer must not be used after
    // `close()`.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->show();
    QTest::mouseClick(sheet->connectButton(), Qt::LeftButton);
    sheet->close();   // the presenter may close it while the browser login runs

    QWidget browser;   // another window has the focus meanwhile
    browser.show();
    browser.activateWindow();
    // The presenter must really have lost the focus first, or the last check could pass without
    // anything being brought forward.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&browser));

    account.finishLogin(QStringLiteral("Ann"));
    EXPECT_EQ(connectedCalls, 1);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&presenter));
}

// The clicks come at 0 and 1000 ms. At 1499 ms the label still says copied, and at 1500 ms it is
// back; had the second click restarted the time, it would last until 2500 ms.
TEST_F(SpotifyConnectSheetTest, CopiedLabelLastsOnePointFiveSecondsFromTheFirstClick)
{
    auto sheet = open();
    sheet->copyRedirectUri();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("http://127.0.0.1:8888/callback"));
    EXPECT_EQ(sheet->copyButtonText(), QStringLiteral("已复制"));
    scheduler.advance(1000);
    sheet->copyRedirectUri();
    scheduler.advance(499);
    EXPECT_EQ(sheet->copyButtonText(), QStringLiteral("已复制"));
    scheduler.advance(1);
    EXPECT_EQ(sheet->copyButtonText(), QStringLiteral("复制"));
}

} // namespace
