#include "platform/network_cost_monitor.h"

#include "support/mapped_files.h"

#include <QDir>
#include <QLibraryInfo>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace halvane;

namespace {

bool networkInformationPluginMapped()
{
    return test::MappedFiles::anyPathContains("/networkinformation/");
}

bool networkInformationPluginsInstalled()
{
    const QDir plugins(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/networkinformation"));
    return !plugins.entryList(QDir::Files).isEmpty();
}

// In a process of its own (nothing else may have loaded Qt's network
// information): a monitor nobody watches through loads none of it.
void networkInformationLoadsOnlyOnceWatched()
{
    QtNetworkCostMonitor monitor;
    QTest::qWait(QtNetworkCostMonitor::kBackendLoadDelayMs + 500);
    const bool loadedUnwatched = networkInformationPluginMapped();
    monitor.watch();
    monitor.watch();
    const bool loadedWatched =
        QTest::qWaitFor([] { return networkInformationPluginMapped(); }, QtNetworkCostMonitor::kBackendLoadDelayMs + 5000);
    const bool ok = !loadedUnwatched && (loadedWatched || !networkInformationPluginsInstalled());
    std::fprintf(stderr, "%s", ok ? "loaded once watched"
                                  : (loadedUnwatched ? "loaded while unwatched" : "not loaded once watched"));
    std::exit(0);
}

} // namespace

TEST(QtNetworkCostMonitor, LoadsNetworkInformationOnlyOnceWatched)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");   // a fresh process, with Qt's threads
    EXPECT_EXIT(networkInformationLoadsOnlyOnceWatched(), testing::ExitedWithCode(0), "loaded once watched$");
}
