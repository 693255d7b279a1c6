#pragma once

#include "onboarding/onboarding_actions.h"

#include <QDialog>
#include <QUrl>

#include <functional>
#include <optional>

class QLabel;

namespace halvane {

class AppleMusicSource;
class CardFrame;
class OnboardingLibrary;
class PaintedButton;

// The sheet that explains the library sources and switches between them:
// Apple Music (recommended; connect or resync), moving playlists into
// Apple Music with outside migration services, and NetEase Cloud Music
// through `ncm-cli`. It keeps no state: refresh() rebuilds the badges,
// texts and status lines from the store and the Apple Music source, and it
// follows both by itself. Buttons never close it. Apple Music's button asks
// for access first: a denial shows on the card, and the current source
// stays. Where the system has no Apple Music library, the Apple Music card
// says so, its button is disabled, and it offers a local music folder in
// its place. The sheet keeps its light look on a dark desktop palette.
class MusicSourceGuideSheet final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 540;
    static constexpr int kHeight = 520;

    struct Services {
        OnboardingLibrary& library;
        AppleMusicSource& appleMusic;
        // The `ncm-cli` executable, nothing when it is not installed.
        std::function<std::optional<QString>()> locateNcmCli;
        std::function<void(const QUrl&)> openUrl;
        // The two migration services' pages; a text that is no web
        // address leaves its link out.
        QString soundiizUrl;
        QString tuneMyMusicUrl;
        // Asked before Apple Music is connected; empty: connects at once.
        AppleMusicAccessRequest requestAppleMusicAccess = {};
        // Whether this system has an Apple Music library at all. Without
        // one the Apple Music card recommends nothing, says so and offers
        // a local folder instead, and the migration into Apple Music is not
        // offered.
        bool appleMusicAvailable = true;
    };

    explicit MusicSourceGuideSheet(Services services, QWidget* parent = nullptr);

    static QString appleMusicButtonText(bool active);
    static QString netEaseButtonText(bool active);
    // An http(s) address with a host, else nothing.
    static std::optional<QUrl> linkUrl(const QString& text);

    void refresh();
    void connectAppleMusic();
    void switchToNetEase();

    // --- what it shows (tests)
    bool isAppleMusicActive() const;
    bool isNetEaseActive() const;
    QString shownAppleMusicButtonText() const;
    QString shownNetEaseButtonText() const;
    bool isAppleMusicErrorShown() const;
    QString appleMusicErrorText() const;
    QWidget* scrollContent() const { return m_cards; }
    bool isAuthorizedLabelShown() const;
    QString netEaseStatusText() const;
    int linkCount() const { return m_linkCount; }
    PaintedButton* appleMusicButton() const { return m_appleButton; }
    PaintedButton* netEaseButton() const { return m_netEaseButton; }
    // The folder picker's button; only where Apple Music cannot be had.
    PaintedButton* localFolderButton() const { return m_localFolder; }

private:
    QWidget* buildHeader();
    QWidget* buildAppleMusicCard();
    QWidget* buildMigrationCard();
    QWidget* buildNetEaseCard();
    PaintedButton* makeLink(const QString& text, const QUrl& url);

    Services m_services;
    int m_linkCount = 0;
    CardFrame* m_appleCard = nullptr;
    CardFrame* m_netEaseCard = nullptr;
    QWidget* m_appleBadge = nullptr;
    QWidget* m_netEaseBadge = nullptr;
    QLabel* m_appleError = nullptr;
    QWidget* m_authorized = nullptr;
    PaintedButton* m_appleButton = nullptr;
    PaintedButton* m_netEaseButton = nullptr;
    PaintedButton* m_localFolder = nullptr;
    QLabel* m_netEaseStatus = nullptr;
    QLabel* m_netEaseStatusIcon = nullptr;
    QWidget* m_cards = nullptr;
    QString m_denial;   // why the last connect was refused
    QString m_appleText;
    QString m_netEaseText;
};

} // namespace halvane
