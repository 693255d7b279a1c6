#pragma once

#include "library/library_cache_file.h"
#include "model/library_backend.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>

namespace halvane::bench {

// A home for one launch of the application: its XDG folders, a runtime
// folder as the system makes it (the user's alone) and an empty tool folder.
struct AppHome {
    QTemporaryDir dir;

    AppHome()
    {
        for (const char* sub : {"config/Halvane", "data/Halvane", "cache", "runtime", "tools"})
            QDir().mkpath(path(QString::fromLatin1(sub)));
        QFile::setPermissions(path(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    QString path(const QString& sub) const { return dir.path() + u'/' + sub; }
    QString preferencesFile() const { return path(QStringLiteral("config/Halvane/Halvane.conf")); }

    // Makes `library` the cached library of the local source, the source the
    // preferences name; returns the cache file's path.
    QString writeLocalLibrary(const PersistedLibraryPayload& library) const
    {
        QSettings preferences(preferencesFile(), QSettings::IniFormat);
        preferences.setValue(QStringLiteral("sd.libraryBackend"), rawValue(LibraryBackend::localFiles));
        preferences.sync();
        const QString file = path(QStringLiteral("data/Halvane/")) + libraryCacheFileName(LibraryBackend::localFiles);
        LibraryCacheFile::write(library, file);
        return file;
    }

    // The environment of a launch on this home, on the X server of DISPLAY
    // (`onX`) or offscreen, with every web service pointed at a closed local
    // port and no script runner or start-up probe.
    QProcessEnvironment environment(bool onX) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), onX ? QStringLiteral("xcb") : QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), path(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("runtime")));
        env.insert(QStringLiteral("HALVANE_TOOL_DIRS"), path(QStringLiteral("tools")));
        for (const char* name : {"ITUNES", "DEEZER", "LRCLIB", "NETEASE", "SPOTIFY_ACCOUNTS", "SPOTIFY_API",
                                 "TELEMETRY", "PREVIEWS", "WEBSITE"})
            env.insert(QStringLiteral("HALVANE_ENDPOINT_") + QLatin1String(name), QStringLiteral("http://127.0.0.1:9"));
        for (const char* name : {"HALVANE_STARTUP_PROBE", "HALVANE_SCRIPT_RUNNER"})
            env.remove(QString::fromLatin1(name));
        return env;
    }
};

} // namespace halvane::bench
