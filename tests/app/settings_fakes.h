/*
 * Replaces the services around SettingsView with fakes that record or are driven by hand, so a
 * test can act on the view and then read what it asked for. The bundle lends the view references
 * to its own members; requests come back as strings in calls, a count of update checks and a list
 * of opened URLs.
 */
#pragma once

#include "app/settings_library.h"
#include "app/settings_view.h"
#include "app/update_controller.h"
#include "library/widget_settings.h"
#include "platform/preferences.h"
#include "support/fake_local_music_source.h"
#include "support/fake_spotify_source.h"
#include "support/manual_scheduler.h"
#include "support/recording_telemetry.h"
#include "support/temp_home.h"

#include <QSettings>
#include <QStringList>

namespace halvane::test {

// Records what the settings window asks of the store.
class RecordingSettingsLibrary : public SettingsLibrary {
public:
    LibraryBackend backend() const override { return currentBackend; }
    void switchBackend(LibraryBackend backend) override
    {
        calls.append(QStringLiteral("switch ") + rawValue(backend));
        currentBackend = backend;
    }
    void syncLibrary(const std::optional<QString>& playlistId) override
    {
        // A sync without a playlist is logged as "sync (none)", which sets it apart from one that
        // names an id.
        calls.append(QStringLiteral("sync ") + playlistId.value_or(QStringLiteral("(none)")));
    }
    void disconnectCurrentBackend() override { calls.append(QStringLiteral("disconnect")); }
    void clearShelf() override { calls.append(QStringLiteral("clearShelf")); }
    void chooseLocalFolderAndSync() override { calls.append(QStringLiteral("chooseLocalFolderAndSync")); }

    LibraryBackend currentBackend = LibraryBackend::appleMusic;
    QStringList calls;
};

class RecordingUpdateController final : public UpdateController {
public:
    void checkForUpdates() override { ++checks; }
    int checks = 0;
};

// Everything a SettingsView needs, faked. Make it after the test's TempHome.
struct SettingsDependencies {
    std::unique_ptr<QSettings> preferences = Preferences::open();
    // Takes the preferences object, so it must stay declared after it: members are initialised in
    // declaration order.
    RecordingTelemetry telemetry{*preferences};
    RecordingSettingsLibrary library;
    FakeLocalMusicSource localMusic;
    FakeSpotifySource spotify;
    RecordingUpdateController updates;
    ManualScheduler scheduler;
    QList<QUrl> opened;

    // A null otherLibrary selects the recording library; with another one, calls logs nothing from
    // the view.
    SettingsView::Dependencies dependencies(WidgetSettings& settings, SettingsLibrary* otherLibrary = nullptr)
    {
        // One scheduler fills both slots, so a single advance moves both. The URL callback
        // captures this, so the struct must stay in place while a view can call it.
        return {settings,
                otherLibrary ? *otherLibrary : library,
                localMusic,
                spotify,
                updates,
                telemetry,
                scheduler,
                scheduler,
                [this](const QUrl& url) {
                    opened.append(url);
                    return true;
                },
                {},
                {}};
    }
};

// A temporary home, the faked services and the settings over them, made
// in that order.
struct SettingsHome {
    TempHome home;
    SettingsDependencies deps;
    WidgetSettings settings{*deps.preferences, deps.telemetry};
};

} // namespace halvane::test
