#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace halvane {

class BusySpinner;
class CardFrame;
class PaintedButton;
class Scheduler;
class SpotifyAccount;

// The sheet that connects a Spotify account: the user's own client id, the
// redirect address to register (with a copy button), the last problem, the
// connected account with a disconnect button, and the login button, which
// waits with a spinner while the browser login runs. Everything but the
// "copied" flag is the account's, so closing and reopening loses nothing.
// The presenter closes the sheet (in `onConnected` or by dismissing it);
// the close symbol, "取消" and Escape only dismiss it.
class SpotifyConnectSheet final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 460;
    static constexpr int kPadding = 22;
    static constexpr int kSpacing = 18;
    // The copy button reads "已复制" this long after a click.
    static constexpr int kCopiedLabelMs = 1500;

    static inline const QString kConnectText = QStringLiteral("登录并连接 Spotify");
    static inline const QString kReconnectText = QStringLiteral("重新授权并同步");
    static inline const QString kAuthorizingText = QStringLiteral("等待浏览器授权...");
    static inline const QString kConnectedText = QStringLiteral("已连接");

    SpotifyConnectSheet(SpotifyAccount& account, Scheduler& scheduler, std::function<void()> onConnected,
                        QWidget* parent = nullptr);

    // The connect button's text for the account's state.
    static QString connectLabel(bool isAuthorizing, bool isConnected);
    // Blank ids (after trimming) and a login under way disable the button.
    static bool canConnect(const QString& clientId, bool isAuthorizing);
    static QString connectedText(const QString& displayName);

    void refresh();
    void copyRedirectUri();
    void connectAccount();

    // --- what it shows (tests)
    bool isCopied() const { return m_copied; }
    QString copyButtonText() const;
    QLineEdit* clientIdField() const { return m_clientId; }
    PaintedButton* connectButton() const { return m_connect; }
    QString connectButtonText() const { return m_connectText; }
    bool isSpinnerShown() const;
    bool isErrorShown() const;
    QString errorText() const;
    bool isConnectedRowShown() const;
    QString connectedRowText() const;
    QPushButton* disconnectButton() const { return m_disconnect; }

private:
    QWidget* buildHeader();
    QWidget* buildClientIdStep();
    QWidget* buildRedirectStep();
    QWidget* buildConnectedRow();
    QWidget* buildButtons();

    SpotifyAccount& m_account;
    Scheduler& m_scheduler;
    std::function<void()> m_onConnected;
    bool m_copied = false;
    QString m_connectText;

    QLineEdit* m_clientId = nullptr;
    QPushButton* m_copy = nullptr;
    CardFrame* m_error = nullptr;
    QLabel* m_errorText = nullptr;
    CardFrame* m_connected = nullptr;
    QLabel* m_connectedText = nullptr;
    QPushButton* m_disconnect = nullptr;
    PaintedButton* m_connect = nullptr;
    BusySpinner* m_spinner = nullptr;
};

} // namespace halvane
