#pragma once

// The built application run as a user runs it: on an X display of the test's
// own with an EWMH window manager (openbox), in a temporary home whose local
// music library holds a few silent WAV records, driven with real input
// (xdotool) and read through the window manager's properties.

#include "platform/x11_root_messages.h"
#include "support/temp_home.h"
#include "support/virtual_x_display.h"
#include "support/x_process_window.h"
#include "support/x_round_trip.h"
#include "support/x_window_property.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

namespace halvane::test {

// The display's windows as the window manager keeps them, read on a
// connection of the test's own.
class DesktopWindows {
public:
    explicit DesktopWindows(const QByteArray& display)
    {
        int screenNumber = 0;
        m_connection = xcb_connect(display.constData(), &screenNumber);
        if (xcb_connection_has_error(m_connection))
            return;
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
        for (int i = 0; i < screenNumber && screens.rem; ++i)
            xcb_screen_next(&screens);
        m_root = screens.rem ? screens.data->root : 0;
    }
    ~DesktopWindows() { xcb_disconnect(m_connection); }
    DesktopWindows(const DesktopWindows&) = delete;
    DesktopWindows& operator=(const DesktopWindows&) = delete;

    xcb_atom_t atom(const char* name) const
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, quint16(std::strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    }

    QList<quint32> values(quint32 window, const char* property, xcb_atom_t type) const
    {
        return x11Property32(m_connection, window, atom(property), type, 1024);
    }

    // A text property (8-bit), empty when the window lacks it.
    QByteArray text(quint32 window, xcb_atom_t property, xcb_atom_t type) const
    {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, property, type, 0, 256), nullptr);
        QByteArray result;
        if (reply && reply->type == type && reply->format == 8)
            result = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                                xcb_get_property_value_length(reply));
        std::free(reply);
        return result;
    }

    // A 32-bit CARDINAL property of the window; none when the window lacks it.
    std::optional<QList<quint32>> cardinals(quint32 window, const char* property) const
    {
        return x11Cardinals(m_connection, window, atom(property));
    }

    // Adds `name` to the root window's _NET_SUPPORTED, as a window manager
    // that offers it would.
    void announceSupported(const char* name) const
    {
        const xcb_atom_t added = atom(name);
        xcb_change_property(m_connection, XCB_PROP_MODE_APPEND, m_root, atom("_NET_SUPPORTED"), XCB_ATOM_ATOM, 32, 1,
                            &added);
        x11RoundTrip(m_connection);
    }

    // A compositing manager holds the screen's compositing selection.
    bool compositing() const
    {
        xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(
            m_connection, xcb_get_selection_owner(m_connection, atom("_NET_WM_CM_S0")), nullptr);
        const bool owned = reply && reply->owner != XCB_NONE;
        std::free(reply);
        return owned;
    }

    QByteArray name(quint32 window) const { return text(window, atom("_NET_WM_NAME"), atom("UTF8_STRING")); }

    // The managed window of that name, 0 when there is none.
    quint32 managedWindow(const QByteArray& windowName) const
    {
        for (const quint32 window : values(m_root, "_NET_CLIENT_LIST", XCB_ATOM_WINDOW)) {
            if (name(window) == windowName)
                return window;
        }
        return 0;
    }

    bool isViewable(quint32 window) const
    {
        xcb_get_window_attributes_reply_t* reply =
            xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), nullptr);
        const bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(reply);
        return viewable;
    }

    quint32 activeWindow() const
    {
        const QList<quint32> active = values(m_root, "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
        return active.isEmpty() ? 0 : active.constFirst();
    }

    // The window's _NET_WM_STATE, as atom names.
    QList<QByteArray> states(quint32 window) const
    {
        QList<QByteArray> names;
        for (const quint32 state : values(window, "_NET_WM_STATE", XCB_ATOM_ATOM)) {
            xcb_get_atom_name_reply_t* reply =
                xcb_get_atom_name_reply(m_connection, xcb_get_atom_name(m_connection, state), nullptr);
            if (reply)
                names.append(QByteArray(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply)));
            std::free(reply);
        }
        return names;
    }

    // Whether the window manager lists the state among those it supports.
    bool supportsState(const char* state) const
    {
        return values(m_root, "_NET_SUPPORTED", XCB_ATOM_ATOM).contains(atom(state));
    }

    // One of the application's pop-ups (a menu) is on screen: a window the
    // manager leaves alone.
    bool popupShown() const
    {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr);
        if (!tree)
            return false;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        bool shown = false;
        for (int i = 0; i < xcb_query_tree_children_length(tree) && !shown; ++i) {
            xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
                m_connection, xcb_get_window_attributes(m_connection, children[i]), nullptr);
            shown = attributes && attributes->override_redirect && attributes->map_state == XCB_MAP_STATE_VIEWABLE
                && text(children[i], XCB_ATOM_WM_CLASS, XCB_ATOM_STRING).startsWith("halvane");
            std::free(attributes);
        }
        std::free(tree);
        return shown;
    }

    QSize size(quint32 window) const
    {
        xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
        const QSize result = geometry ? QSize(geometry->width, geometry->height) : QSize();
        std::free(geometry);
        return result;
    }

    // Another client holds the keyboard (an open menu does).
    bool keyboardGrabbedElsewhere() const
    {
        xcb_grab_keyboard_reply_t* reply = xcb_grab_keyboard_reply(
            m_connection,
            xcb_grab_keyboard(m_connection, 0, m_root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
            nullptr);
        const bool elsewhere = reply && reply->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
        if (reply && reply->status == XCB_GRAB_STATUS_SUCCESS) {
            xcb_ungrab_keyboard(m_connection, XCB_CURRENT_TIME);
            x11RoundTrip(m_connection);
        }
        std::free(reply);
        return elsewhere;
    }

    // The window's centre in root coordinates.
    QPoint centre(quint32 window) const
    {
        xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
        xcb_translate_coordinates_reply_t* origin = xcb_translate_coordinates_reply(
            m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0), nullptr);
        QPoint point;
        if (geometry && origin)
            point = QPoint(origin->dst_x + geometry->width / 2, origin->dst_y + geometry->height / 2);
        std::free(geometry);
        std::free(origin);
        return point;
    }

private:
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
};

// The application on its own display and in its own home.
class DesktopAppSession {
public:
    static constexpr int kStartMs = 30'000;
    static constexpr int kPollMs = 20;
    static inline const QByteArray kShopTitle = QByteArrayLiteral("Halvane 私人歌单播放器");
    static inline const QByteArray kWidgetTitle = QByteArrayLiteral("Halvane");

    // `preferences`: more lines for the preferences file ("sd.theme=歌词条\n").
    explicit DesktopAppSession(const QByteArray& preferences = {})
    {
        m_ready = m_display.startWindowManager();
        writeLibrary(preferences);
        m_windows = std::make_unique<DesktopWindows>(m_display.name());
    }
    ~DesktopAppSession()
    {
        if (m_app.state() != QProcess::NotRunning) {
            m_app.terminate();
            if (!m_app.waitForFinished(kStartMs))
                m_app.kill();
            m_app.waitForFinished(kStartMs);
        }
    }

    // The display, its window manager and the library are in place.
    bool ready() const { return m_ready; }
    const DesktopWindows& windows() const { return *m_windows; }
    QByteArray display() const { return m_display.name(); }
    bool isRunning() const { return m_app.state() == QProcess::Running; }

    // Starts the application; true once its shop window is on screen.
    bool start()
    {
        m_app.setProcessEnvironment(environment());
        m_app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_app.setStandardOutputFile(QProcess::nullDevice());
        m_app.start(QStringLiteral(HALVANE_EXECUTABLE), {});
        return m_app.waitForStarted(kStartMs) && eventually([&] { return shopWindow() != 0; }, kStartMs);
    }

    // Launches the application again, as a user would while it runs; the
    // launch's exit code (-1 when it did not end).
    int launchAgain()
    {
        QProcess later;
        later.setProcessEnvironment(environment());
        later.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        later.setStandardOutputFile(QProcess::nullDevice());
        later.start(QStringLiteral(HALVANE_EXECUTABLE), {});
        if (!later.waitForFinished(kStartMs)) {
            later.kill();
            later.waitForFinished();
            return -1;
        }
        return later.exitStatus() == QProcess::NormalExit ? later.exitCode() : -1;
    }

    // Runs the application once more with the start-up probe `probe`, which
    // ends it on its own once it has reported, calling `whileRunning` now and
    // then until it has ended; false when it did not end.
    bool runWithProbe(const QByteArray& probe, const std::function<void()>& whileRunning)
    {
        QProcess run;
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("HALVANE_STARTUP_PROBE"), QString::fromLatin1(probe));
        run.setProcessEnvironment(env);
        run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        run.setStandardOutputFile(QProcess::nullDevice());
        run.start(QStringLiteral(HALVANE_EXECUTABLE), {});
        if (!run.waitForStarted(kStartMs))
            return false;
        const QDeadlineTimer deadline(kStartMs);
        while (!run.waitForFinished(kPollMs)) {
            whileRunning();
            if (deadline.hasExpired()) {
                run.kill();
                run.waitForFinished();
                return false;
            }
        }
        whileRunning();
        return run.exitStatus() == QProcess::NormalExit;
    }

    quint32 shopWindow() const { return m_windows->managedWindow(kShopTitle); }
    quint32 widgetWindow() const { return m_windows->managedWindow(kWidgetTitle); }

    // Runs xdotool on the display (real input through the XTEST extension).
    bool xdotool(const QStringList& arguments) const
    {
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_display.name()));
        tool.setProcessEnvironment(env);
        tool.start(QStringLiteral("xdotool"), arguments);
        if (!tool.waitForStarted(kStartMs)) {
            ADD_FAILURE() << "xdotool could not be started (scripts/setup installs it)";
            return false;
        }
        return tool.waitForFinished(kStartMs) && tool.exitCode() == 0;
    }

    // Gives `window` the keyboard and presses `key` there.
    bool pressKey(quint32 window, const QString& key) const
    {
        return xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window)})
            && xdotool({QStringLiteral("key"), key});
    }

    // Clicks `button` at the centre of `window`.
    bool click(quint32 window, int button) const
    {
        const QPoint at = m_windows->centre(window);
        return xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                        QStringLiteral("click"), QString::number(button)});
    }

private:
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_display.name()));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.dataHome());
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.cacheHome());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.configHome());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir());
        env.insert(QStringLiteral("HALVANE_TOOL_DIRS"), m_home.path() + QStringLiteral("/no-tools"));
        for (const char* name : {"ITUNES", "DEEZER", "LRCLIB", "NETEASE", "SPOTIFY_ACCOUNTS", "SPOTIFY_API",
                                 "TELEMETRY", "PREVIEWS", "WEBSITE"})
            env.insert(QStringLiteral("HALVANE_ENDPOINT_") + QLatin1String(name), QStringLiteral("http://127.0.0.1:9"));
        for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "HALVANE_SCRIPT_RUNNER", "HALVANE_STARTUP_PROBE"})
            env.remove(QLatin1String(name));
        return env;
    }

    QString runtimeDir() const { return m_home.path() + QStringLiteral("/runtime"); }

    // A silent 8-bit mono WAV of one second.
    static void writeSilentWav(const QString& path)
    {
        constexpr quint32 kRate = 8000;
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return;
        QDataStream out(&file);
        out.setByteOrder(QDataStream::LittleEndian);
        out.writeRawData("RIFF", 4);
        out << quint32(36 + kRate);
        out.writeRawData("WAVEfmt ", 8);
        out << quint32(16) << quint16(1) << quint16(1) << kRate << kRate << quint16(1) << quint16(8);
        out.writeRawData("data", 4);
        out << kRate;
        out.writeRawData(QByteArray(int(kRate), char(0x80)).constData(), int(kRate));
    }

    void writeLibrary(const QByteArray& preferences)
    {
        QDir().mkpath(runtimeDir());
        QFile::setPermissions(runtimeDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString music = m_home.path() + QStringLiteral("/music");
        for (const char* album : {"Morning Lines", "City Loops", "Tide Letters"}) {
            const QString folder = music + u'/' + QLatin1String(album);
            QDir().mkpath(folder);
            for (int track = 1; track <= 2; ++track)
                writeSilentWav(folder + QStringLiteral("/Artist - %1 %2.wav").arg(QLatin1String(album)).arg(track));
        }
        const QString config = m_home.configHome() + QStringLiteral("/Halvane");
        QDir().mkpath(config);
        QFile settings(config + QStringLiteral("/Halvane.conf"));
        if (settings.open(QIODevice::WriteOnly))
            settings.write("[General]\nsd.libraryBackend=本地音乐\n"
                           "sd.localMusicFolderBookmarks=@ByteArray("
                           + QFile::encodeName(music) + ")\nsd.flipSound=false\n" + preferences);
    }

    VirtualXDisplay m_display;
    TempHome m_home;
    QProcess m_app;
    bool m_ready = false;
    std::unique_ptr<DesktopWindows> m_windows;
};

} // namespace halvane::test
