#pragma once

#include "platform/telemetry.h"
#include "library/widget_settings.h"
#include "onboarding/onboarding_host.h"
#include "onboarding/onboarding_library.h"
#include "playback/demo_preview_player.h"
#include "platform/preferences.h"
#include "support/fake_media_player.h"
#include "support/manual_scheduler.h"
#include "support/recording_telemetry.h"
#include "support/temp_home.h"

#include <QApplication>
#include <QDir>
#include <QHash>
#include <QWidget>

#include <gtest/gtest.h>

namespace halvane::test {

// A dark desktop palette for the application while the object lives.
class DarkDesktopPalette {
public:
    DarkDesktopPalette()
    {
        QPalette dark;
        for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
            dark.setColor(role, QColor(0x20, 0x20, 0x20));
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            dark.setColor(role, QColor(0xee, 0xee, 0xee));
        QApplication::setPalette(dark);
    }
    ~DarkDesktopPalette() { QApplication::setPalette(m_original); }
    DarkDesktopPalette(const DarkDesktopPalette&) = delete;
    DarkDesktopPalette& operator=(const DarkDesktopPalette&) = delete;

private:
    QPalette m_original = QApplication::palette();
};

// A store that keeps the switch and sync rules the onboarding relies on: a
// switch to another source loads that source's cached shelf and syncs when
// it stays empty (the same source: only the empty-shelf sync); a sync
// request while one runs is dropped.
class FakeOnboardingLibrary final : public OnboardingLibrary {
public:
    LibraryBackend backend() const override { return m_backend; }
    bool isLoading() const override { return m_loading; }
    bool isSyncing() const override { return m_syncing; }
    QString syncProgressText() const override { return m_progress; }
    bool syncFailed() const override { return m_failed; }
    int trackCount() const override { return m_tracks; }
    quint64 syncsStarted() const override { return quint64(syncs.size()); }

    void switchBackend(LibraryBackend backend) override
    {
        switches.append(backend);
        if (backend != m_backend) {
            m_backend = backend;
            m_tracks = cachedTracks.value(backend, 0);
        }
        if (m_tracks == 0)
            syncLibrary(std::nullopt);
        Q_EMIT changed();
    }
    void syncLibrary(const std::optional<QString>& playlistId) override
    {
        if (m_syncing)
            return;
        syncs.append({m_backend, playlistId});
        m_syncing = true;
        Q_EMIT changed();
    }
    void chooseLocalFolderAndSync() override
    {
        ++folderChoices;
        if (!folderChosen)
            return;
        if (m_backend != LibraryBackend::localFiles)
            switchBackend(LibraryBackend::localFiles);
        syncLibrary(QStringLiteral("__LOCAL_ALL__"));
    }

    // Test controls.
    void set(bool syncing, int tracks, const QString& progress = {})
    {
        m_syncing = syncing;
        m_failed = m_failed && !syncing;   // a sync that starts clears the last failure
        m_tracks = tracks;
        m_progress = progress;
        Q_EMIT changed();
    }
    // The last sync failed with `text` (the sync has ended).
    void fail(const QString& text)
    {
        m_syncing = false;
        m_failed = true;
        m_progress = text;
        Q_EMIT changed();
    }
    void setLoading(bool loading)
    {
        m_loading = loading;
        Q_EMIT changed();
    }
    void setBackend(LibraryBackend backend)
    {
        m_backend = backend;
        Q_EMIT changed();
    }

    struct Sync {
        LibraryBackend backend;
        std::optional<QString> playlistId;
    };
    QList<Sync> syncs;
    QList<LibraryBackend> switches;
    QHash<LibraryBackend, int> cachedTracks;
    bool folderChosen = true;
    // Sources that answer at once: a sync has ended before its request returns.
    bool syncsEndAtOnce = false;
    int folderChoices = 0;

private:
    LibraryBackend m_backend = LibraryBackend::appleMusic;
    bool m_loading = false;
    bool m_syncing = false;
    bool m_failed = false;
    int m_tracks = 0;
    QString m_progress;
};

// A home, the demo player on fake clips, settings, recorded usage signals
// and a host whose shop-view closures record what they were asked.
class OnboardingFixture : public ::testing::Test {
protected:
    OnboardingHost makeHost(OnboardingLibrary& on)
    {
        return {on,
                demo,
                settings,
                telemetry,
                [this] { return step; },
                [this](int s) { step = s; },
                [this] { return hovered; },
                [this] { return spotifyConnected; },
                [this] { ++spotifySheetRequests; },
                [this] { return ncmCli; },
                [this] { ++labsPageOpens; },
                [this](const QUrl& url) { openedUrls.append(url); },
                [this](bool rapid, float volume) { flips.append({rapid, volume}); },
                [this] { return appleMusicAvailable; },
                accessRequest()};
    }

    // Answers at once: granted, or denied with `accessDenial`.
    AppleMusicAccessRequest accessRequest()
    {
        return [this](std::function<void(const std::optional<QString>&)> done) {
            ++accessRequests;
            done(accessDenial);
        };
    }

    // Writes `widget` as <name>.png when HALVANE_ONBOARDING_PICTURES names a folder.
    static void savePicture(QWidget& widget, const QString& name)
    {
        const QString folder = qEnvironmentVariable("HALVANE_ONBOARDING_PICTURES");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        widget.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }

    TempHome home;
    ManualScheduler scheduler;
    std::unique_ptr<QSettings> preferences = Preferences::open();
    RecordingTelemetry telemetry{*preferences};
    WidgetSettings settings{*preferences, telemetry};
    FakeMediaPlayerFactory players;
    DemoPreviewPlayer demo{scheduler, telemetry, players.factory()};
    FakeOnboardingLibrary library;

    int step = 1;
    bool hovered = false;
    bool spotifyConnected = false;
    int spotifySheetRequests = 0;
    std::optional<QString> ncmCli;
    int labsPageOpens = 0;
    QList<QUrl> openedUrls;
    QList<std::pair<bool, float>> flips;
    bool appleMusicAvailable = true;
    std::optional<QString> accessDenial;
    int accessRequests = 0;
    OnboardingHost host = makeHost(library);
};

} // namespace halvane::test
