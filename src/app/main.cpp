// Halvane: starts the one instance of the application, or asks the running
// one to show its record shop.
#include "app/app_artwork.h"
#include "app/app_coordinator.h"
#include "app/composition_root.h"
#include "app/qt_translations.h"
#include "app/single_instance.h"
#include "app/startup_file_cleanup.h"
#include "app/startup_probe.h"
#include "app/status_menu.h"
#include "library/library_cache_head_start.h"
#include "platform/font_config_warm_up.h"
#include "platform/heap_retention.h"
#include "platform/logging.h"
#include "platform/preferences.h"
#include "platform/script_runner.h"
#include "platform/session_bus.h"

#include <QApplication>
#include <QSettings>
#include <QSocketNotifier>
#include <QTimer>

#include <chrono>
#include <optional>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void forwardSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[0], &byte, 1);
}

// SIGTERM and SIGINT end the application through `quit`, so the active
// source is paused as on any other way out.
void quitOnTerminationSignals(QObject* context, std::function<void()> quit)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [notifier, quit = std::move(quit)] {
        char byte = 0;
        [[maybe_unused]] const ssize_t got = ::read(g_signalPipe[1], &byte, 1);
        notifier->setEnabled(false);
        quit();
    });
    struct sigaction action = {};
    action.sa_handler = forwardSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    using namespace halvane;
    const auto mainEntered = std::chrono::steady_clock::now();
    HeapRetention::keepFreedMemoryForReuse();
    // The stored source's library cache is read and decoded while the
    // application object and the first window are made. A preferences file
    // that cannot be read is left for the instance to deal with.
    auto cacheHeadStart = std::make_shared<LibraryCacheHeadStart>([] {
        const std::unique_ptr<QSettings> stored = Preferences::openForReading();
        return stored ? LibraryCacheHeadStart::storedSourceFile(*stored) : QString();
    }());
    // The font configuration loads while the application is made; the
    // first window's text waits for it (see below).
    FontConfigWarmUp fontConfig;

    // The widget's placement needs X11 (or XWayland).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    // A session bus that does not answer never holds up the start.
    SessionBus::keepQtOffASilentBus();
    QApplication::setOrganizationName(QStringLiteral("Halvane"));
    QApplication::setApplicationName(QStringLiteral("Halvane"));
    QApplication::setApplicationVersion(QStringLiteral(HALVANE_VERSION));
    QtTranslations::install(app);
    // Closing the shop does not quit.
    QApplication::setQuitOnLastWindowClosed(false);
    StartupProbe::installIfAsked(mainEntered);

    SingleInstance instance(SingleInstance::defaultLockFile(), SingleInstance::defaultServerName());
    if (const std::optional<int> status = instance.exitStatusUnlessTheInstance())
        return *status;
    instance.listen();
    // The icon the first frame shows, drawn while the objects are made (and
    // only once this is the instance that runs: the drawing needs the
    // application object to the end).
    AppArtwork::prepareViewIcon();
    removeStaleSaveTemporaries();

    // Every production object, made before and destroyed after everything
    // that uses it.
    CompositionRoot root(std::move(cacheHeadStart));
    AppCoordinator coordinator(root.coordinatorParts(), root.telemetry(), root.notchIsland(), root.notifications());
    StatusMenu statusMenu(coordinator.settings(),
                          {.showShop = [&] { coordinator.applicationShouldHandleReopen(); },
                           .showWidget = [&] { coordinator.showWidget(); },
                           .collapseWidget = [&] {
                               if (auto* panel = coordinator.widgetPanel())
                                   panel->orderOut();
                           },
                           .openSettings = [&] { coordinator.openSettings(); },
                           .quit = [&] { coordinator.quit(); },
                           .scriptedPlayersAvailable = [] { return ScriptRunner::shared().canRun(); }});
    if (!statusMenu.showInTray())
        qCInfo(lcApp, "no system tray: launch Halvane again to bring back its record shop");

    QObject::connect(&instance, &SingleInstance::reopenRequested, &coordinator,
                     [&] { coordinator.applicationShouldHandleReopen(); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &coordinator,
                     [&] { coordinator.applicationWillTerminate(); });
    quitOnTerminationSignals(&coordinator, [&] { coordinator.quit(); });
    QTimer::singleShot(0, &coordinator, [&] {
        fontConfig.join();
        coordinator.applicationDidFinishLaunching();
    });
    return app.exec();
}
