#pragma once

#include "app/version_tap_counter.h"
#include "model/widget_settings_enums.h"

#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QDialog;
class QGroupBox;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace halvane {

class Clock;
class LocalMusicSource;
class Scheduler;
class SettingsLibrary;
class SpotifySource;
class Telemetry;
class UpdateController;
class WidgetSettings;

// The settings window's content: a header, then the widget style, the
// winter-theme entry and the flip sound, the library reset, the local music
// folders, the labs sources (while the labs preference is on), updates and
// help, and a footer with the version label whose five quick taps switch
// the labs sources on or off. The groups scroll between the header and the
// footer when the view is shorter than its own height.
class SettingsView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 420;
    static constexpr int kSpacing = 18;
    static constexpr int kPadding = 22;
    static constexpr int kStylePickerWidth = 210;
    static constexpr int kIconSide = 38;
    static constexpr int kToastDurationMs = 2600;

    static inline const QString kLabsOnToast = QStringLiteral("已解锁实验室：支持 Spotify 与网易云音乐");
    static inline const QString kLabsOffToast = QStringLiteral("已恢复纯净 Apple Music 模式");
    // Where the system has no Apple Music library, the plain mode has none.
    static inline const QString kLabsOffToastWithoutAppleMusic = QStringLiteral("已恢复纯净模式：实验室音源已关闭");
    static constexpr const char* kHelpPath = "/help";
    static constexpr const char* kLabsPath = "/labs/";

    // Builds the Spotify connection sheet; `onConnected` runs after a
    // successful login.
    using SpotifySheetFactory = std::function<QDialog*(QWidget* parent, std::function<void()> onConnected)>;

    struct Dependencies {
        WidgetSettings& settings;
        SettingsLibrary& library;
        LocalMusicSource& localMusic;
        SpotifySource& spotify;
        UpdateController& updates;
        Telemetry& telemetry;
        Scheduler& scheduler;
        Clock& clock;
        std::function<bool(const QUrl&)> openUrl;
        SpotifySheetFactory makeSpotifySheet;   // empty: a note that login is not available
        std::function<void(ScreenAnchor)> onSnap;
        // Builds the music source guide sheet; empty: no entry for it.
        std::function<QDialog*(QWidget* parent)> makeSourceGuide = {};
        // Whether this system has an Apple Music library at all; without
        // one the header and the notes name only the sources it has.
        bool appleMusicAvailable = true;
    };

    explicit SettingsView(Dependencies dependencies, QWidget* parent = nullptr);
    ~SettingsView() override;

    // "Halvane v" and the application's version ("1.0" when it has none).
    static QString versionString();

    // --- what the controls do
    void setWidgetTheme(WidgetTheme theme);
    void chooseLocalFolder();
    void removeFolder(const QUrl& folder);
    void setLabsEnabled(bool enabled);
    void handleVersionTap();
    void showSpotifySheet();
    void showSourceGuide();
    void onSpotifyConnected();
    void openLabsGuide(const QString& topic);
    void openHelp();

    // --- what it shows
    std::optional<QString> unlockToast() const { return m_unlockToast; }
    bool isShowingLabs() const;
    std::optional<WidgetTheme> shownWidgetTheme() const;
    QStringList shownFolderNames() const;
    QString subtitleText() const;
    QDialog* spotifySheet() const { return m_spotifySheet; }
    QDialog* sourceGuide() const { return m_sourceGuide; }
    // The toast and the version label below it, always in view.
    QWidget* footer() const { return m_footer; }
    QLabel* versionLabel() const { return m_version; }
    // Where the groups between the header and the footer scroll.
    QScrollArea* scrollArea() const { return m_scroll; }
    int scrollBarWidth() const;

    // The whole column at its own size, nothing scrolled, at least `kWidth`
    // wide (a window that scrolls the groups adds the scroll bar's width).
    QSize sizeHint() const override;

Q_SIGNALS:
    // The column's own height changed (labs group, folder rows, toast).
    void contentHeightChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* buildHeader();
    QGroupBox* buildWidgetGroup();
    QGroupBox* buildLocalGroup();
    QGroupBox* buildLabsGroup();
    QGroupBox* buildUpdateGroup();
    QWidget* buildFooter();
    void refreshTheme();
    void refreshLabs();
    void refreshFolders();
    void applyColors();
    void setUnlockToast(const std::optional<QString>& text);
    void switchAwayFromLabsSource();
    void openPage(const QString& path, const std::optional<QString>& anchor = std::nullopt);

    Dependencies m_deps;
    VersionTapCounter m_taps;
    std::optional<QString> m_unlockToast;
    quint64 m_toastGeneration = 0;

    QWidget* m_header = nullptr;
    QWidget* m_body = nullptr;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_subtitle = nullptr;
    QButtonGroup* m_styleGroup = nullptr;
    QCheckBox* m_winterSwitch = nullptr;
    QCheckBox* m_flipSoundSwitch = nullptr;
    QWidget* m_folderSection = nullptr;
    QVBoxLayout* m_folderRows = nullptr;
    QGroupBox* m_labsGroup = nullptr;
    QCheckBox* m_labsSwitch = nullptr;
    QWidget* m_footer = nullptr;
    QLabel* m_toast = nullptr;
    QLabel* m_version = nullptr;
    QDialog* m_spotifySheet = nullptr;
    QDialog* m_sourceGuide = nullptr;
};

} // namespace halvane
