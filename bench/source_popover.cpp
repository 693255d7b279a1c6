// Opening the top bar's source popover as the shop does the first time: the
// popover window and its content built over the store, shown under its
// button and painted once. The subject holds a Spotify library of N
// playlists (1,001 is a library past the listing cap: the liked songs and
// 1,000 read); the floor, timed in the same run, opens it over 3.
#include "bench_support.h"

#include "library/widget_settings.h"
#include "shop/source_popover.h"
#include "shop/fake_shop_page_state.h"
#include "support/fake_store_services.h"
#include "support/temp_home.h"
#include "ui_kit/popover.h"

#include "../tests/support/manual_scheduler.cpp"
#include "../tests/support/temp_home.cpp"

using namespace halvane;
using namespace halvane::test;

namespace {

struct Shop {
    TempHome home;
    FakeStoreServices services;
    std::unique_ptr<RecordLibraryStore> store = services.makeStore();
    WidgetSettings settings{*services.preferences, services.telemetry};
    FakeShopPageState state;
    QWidget anchor;

    explicit Shop(int playlistCount)
    {
        store->setBackend(LibraryBackend::spotify);
        QList<NetEasePlaylistSummary> playlists;
        for (int i = 0; i < playlistCount; ++i) {
            NetEasePlaylistSummary playlist;
            playlist.id = QStringLiteral("p%1").arg(i);
            playlist.name = QStringLiteral("Playlist number %1 of the library").arg(i);
            playlist.trackCount = 10 + i % 300;
            playlists.append(playlist);
        }
        store->setPlaylists(playlists);
        anchor.setAttribute(Qt::WA_DontShowOnScreen);
        anchor.setGeometry(600, 40, 30, 30);
        anchor.show();
    }

    // Builds, shows and paints the popover; gives back how tall it is.
    int open()
    {
        Popover popover;
        popover.setAttribute(Qt::WA_DontShowOnScreen);
        popover.setContentMargin(0);
        popover.setContent(new SourcePopover(
            {*store, settings, state, services.localMusic, [] { return true; }, [](const QString&) {}}));
        popover.showFor(&anchor);
        QImage frame(popover.size(), QImage::Format_ARGB32_Premultiplied);
        frame.fill(Qt::transparent);
        popover.render(&frame);
        return frame.height();
    }
};

void SourcePopoverOpen(benchmark::State& state)
{
    Shop floor(3);
    Shop subject(int(state.range(0)));
    int height = 0;
    bench::timeAgainstFloor(state, [&] { floor.open(); }, [&] { height = subject.open(); });
    state.counters["height_px"] = height;
}

} // namespace

BENCHMARK(SourcePopoverOpen)->Arg(3)->Arg(1'001)->Arg(20'000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return bench::runWithWidgetsApplication(argc, argv); }
