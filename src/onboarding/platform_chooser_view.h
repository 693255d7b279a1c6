#pragma once

#include <QWidget>

class QLabel;

namespace halvane {

class PaintedButton;
struct OnboardingHost;

// Onboarding step 2 with the labs option on: the back bar, then three
// platform cards side by side (Apple Music, Spotify, NetEase Cloud Music),
// each with its requirement and a connect button. refresh() follows the
// theme (only the title changes).
class PlatformChooserView final : public QWidget {
    Q_OBJECT
public:
    enum class Card { appleMusic, spotify, netease };
    static inline const QString kTitle = QStringLiteral("选择你的音乐平台");
    static inline const QString kBackText = QStringLiteral("返回试听");
    static constexpr int kMaxWidth = 880;
    static constexpr int kSideInset = 36;

    explicit PlatformChooserView(OnboardingHost& host, QWidget* parent = nullptr);

    void refresh();

    PaintedButton* backButton() const { return m_back; }
    PaintedButton* connectButton(Card card) const { return m_connect[int(card)]; }
    // The "查看接入说明" link of the Spotify or NetEase card (none for Apple Music).
    PaintedButton* guideLink(Card card) const { return m_links[int(card)]; }

private:
    QWidget* buildCard(Card card);
    QWidget* buildFooter();
    void connectCard(Card card);

    OnboardingHost& m_host;
    QLabel* m_title = nullptr;
    PaintedButton* m_back = nullptr;
    PaintedButton* m_connect[3] = {};
    PaintedButton* m_links[3] = {};
};

} // namespace halvane
