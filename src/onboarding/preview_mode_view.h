#pragma once

#include <QImage>
#include <QWidget>

class QLabel;

namespace halvane {

class PaintedButton;
class PreviewCardsView;
class PreviewProgressBar;
struct OnboardingHost;

// Onboarding step 1: the demo records. A header with the brand and the
// "connect" pill, the ring of album cards, the caption, the progress row
// and the transport row, all over the shared demo player; every control
// goes through OnboardingActions. refresh() follows the host's state (the
// demo player's own changes are followed by itself).
class PreviewModeView final : public QWidget {
    Q_OBJECT
public:
    static inline const QString kBadgeText = QStringLiteral("✨ 试听模式 · 30 秒示例试听");
    static inline const QString kConnectText = QStringLiteral("连接我的 Apple Music →");
    // Where the system has no Apple Music library: the guide leads to a folder.
    static inline const QString kConnectLocalText = QStringLiteral("连接我的音乐 →");

    PreviewModeView(OnboardingHost& host, const QImage& appIcon, QWidget* parent = nullptr);

    void refresh();

    PreviewCardsView* cards() const { return m_cards; }
    PreviewProgressBar* progress() const { return m_progress; }
    PaintedButton* connectButton() const { return m_connect; }
    PaintedButton* playButton() const { return m_play; }
    QString captionTitle() const;
    QString captionLine() const;

private:
    QWidget* buildHeader(const QImage& appIcon);
    QWidget* buildTransport();
    PaintedButton* transportButton(bool next);
    void applySeasonal(bool seasonal);

    OnboardingHost& m_host;
    bool m_seasonal = false;
    PreviewCardsView* m_cards = nullptr;
    PreviewProgressBar* m_progress = nullptr;
    PaintedButton* m_connect = nullptr;
    PaintedButton* m_play = nullptr;
    QWidget* m_pill = nullptr;
    QLabel* m_badge = nullptr;
    QLabel* m_brandName = nullptr;
    QLabel* m_brandLine = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_line = nullptr;
    QList<PaintedButton*> m_stepButtons;
};

} // namespace halvane
