#pragma once

#include <QImage>
#include <QUrl>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace halvane {

class PaintedButton;
struct OnboardingHost;

// Onboarding step 2 with the labs option off: the three steps to an Apple
// Music shelf, the local-folder alternative, and, once a sync has ended
// with a message, that message (the privacy hint). Where the system has no
// Apple Music library, the page says so in place of the steps and the
// local folder is its one primary action. A denied connect shows its
// reason under the button. Scrolls when the window is too short.
// refresh() follows the store and the theme.
class AppleMusicGuideView final : public QWidget {
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("连接你的 Apple Music");
    static inline const QString kConnectText = QStringLiteral("一键连接 Apple Music");
    static inline const QString kLocalFolderText = QStringLiteral("或选择本地音乐文件夹 (MP3 / FLAC / M4A)");
    static inline const QString kPrivacyButtonText = QStringLiteral("前往系统隐私设置");
    // Without an Apple Music library.
    static inline const QString kLocalTitle = QStringLiteral("连接你的本地音乐");
    static inline const QString kUnavailableNote =
        QStringLiteral("此系统没有 Apple Music 资料库，也没有「音乐」App，无法在这里连接 Apple Music");
    static inline const QString kLocalFolderPrimaryText = QStringLiteral("选择本地音乐文件夹 (MP3 / FLAC / M4A)");
    static constexpr int kMaxWidth = 880;
    static constexpr int kSideInset = 36;

    // `musicAppIcon`: the music application's icon (a drawn stand-in when null).
    // `privacySettingsUrl`: the system's media privacy settings; empty: the
    // hint has no button (no such page on this system).
    AppleMusicGuideView(OnboardingHost& host, const QImage& appIcon, const QUrl& privacySettingsUrl,
                        QWidget* parent = nullptr);

    void refresh();

    // The privacy hint is shown: a sync ended and left a message.
    static bool showsPrivacyHint(bool isSyncing, const QString& syncProgressText);
    bool isPrivacyHintShown() const;
    QString privacyHintText() const;

    // The reason the last connect was denied; empty when none was.
    QString denialText() const;
    bool isAppleMusicAvailable() const { return m_available; }

    QWidget* scrollContent() const { return m_content; }
    PaintedButton* backButton() const { return m_back; }
    // Nothing without an Apple Music library.
    PaintedButton* connectButton() const { return m_connect; }
    PaintedButton* localFolderButton() const { return m_localFolder; }
    PaintedButton* openMusicAppButton() const { return m_openMusicApp; }

    // The drawn stand-in for the music application's icon.
    static QImage musicAppIcon(int side);

private:
    QWidget* buildContent(const QImage& appIcon);
    QWidget* buildIconRow(const QImage& appIcon);
    QWidget* buildNote(bool available);
    void addAppleMusicSteps(QVBoxLayout* column);
    QWidget* buildLocalFolderCard();
    QWidget* buildStepCard(int number, const QString& title, const QString& text, QWidget* control, bool highlighted);
    QWidget* buildPrivacyHint();
    QWidget* buildFooter();

    OnboardingHost& m_host;
    QUrl m_privacyUrl;
    bool m_available = true;
    QWidget* m_content = nullptr;
    QLabel* m_denial = nullptr;
    QLabel* m_title = nullptr;
    QWidget* m_hint = nullptr;
    QLabel* m_hintText = nullptr;
    PaintedButton* m_back = nullptr;
    PaintedButton* m_connect = nullptr;
    PaintedButton* m_localFolder = nullptr;
    PaintedButton* m_openMusicApp = nullptr;
};

} // namespace halvane
