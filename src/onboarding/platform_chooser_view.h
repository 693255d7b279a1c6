#pragma once

#include <QWidget>

class QLabel;

namespace halvane {

class PaintedButton;
struct OnboardingHost;

// Onboarding step 2 with the labs option on: the back bar, then three
// platform cards side by side (Apple Music, Spotify, NetEase Cloud Music),
// each with its requirement and a connect button, and below them the local
// music folder, the one source that needs no outside set-up. A denied
// Apple Music connect shows its reason on that card; where the system has
// no Apple Music library, that card recommends nothing, says so and its
// connect button is disabled. Scrolls when the window is too short. refresh() follows the theme (only the title
// changes).
class PlatformChooserView final : public QWidget {
    Q_OBJECT
public:
    enum class Card { appleMusic, spotify, netease };
    static inline const QString kTitle = QStringLiteral("选择你的音乐平台");
    static inline const QString kBackText = QStringLiteral("返回试听");
    static inline const QString kLocalFolderText = QStringLiteral("或选择本地音乐文件夹 (MP3 / FLAC / M4A)");
    // The shelf's source popover sits at the top right once records are on it.
    static inline const QString kSwitchNote = QStringLiteral("唱片上架后可在右上角切换平台");
    static constexpr int kMaxWidth = 880;
    static constexpr int kSideInset = 36;

    explicit PlatformChooserView(OnboardingHost& host, QWidget* parent = nullptr);

    void refresh();

    PaintedButton* backButton() const { return m_back; }
    PaintedButton* connectButton(Card card) const { return m_connect[int(card)]; }
    // The "查看接入说明" link of the Spotify or NetEase card (none for Apple Music).
    PaintedButton* guideLink(Card card) const { return m_links[int(card)]; }
    PaintedButton* localFolderButton() const { return m_localFolder; }
    QWidget* scrollContent() const { return m_content; }
    // The reason the last Apple Music connect was denied; empty when none was.
    QString denialText() const;

private:
    QWidget* buildContent();
    QWidget* buildCard(Card card);
    QWidget* buildLocalFolderRow();
    QWidget* buildFooter();
    void connectCard(Card card);

    OnboardingHost& m_host;
    QWidget* m_content = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_denial = nullptr;
    PaintedButton* m_localFolder = nullptr;
    PaintedButton* m_back = nullptr;
    PaintedButton* m_connect[3] = {};
    PaintedButton* m_links[3] = {};
};

} // namespace halvane
