// The now-playing page's tracks tab on a record of 20,000 tracks: one
// playback-time refresh (the same record and playing track handed in again)
// and one paint of the tab, beside a floor measured in the same run: painting
// a tab that holds only the rows the long one shows.
#include "bench_support.h"

#include "platform/scheduler.h"
#include "shop/album_track_rows_view.h"

#include <QScrollArea>
#include <QScrollBar>

using namespace halvane;

namespace {

constexpr QSize kTab(560, 372);

RecordAlbumItem recordOf(int count)
{
    RecordAlbumItem item;
    item.id = QStringLiteral("album");
    item.title = QStringLiteral("Complete Works");
    item.subtitle = QStringLiteral("Orchestra");
    item.tracks.reserve(count);
    for (int i = 0; i < count; ++i) {
        LibraryTrack track;
        track.id = QStringLiteral("t%1").arg(i);
        track.title = QStringLiteral("Movement %1").arg(i + 1);
        // Every third track names a guest, which gives its row a second line.
        track.artist = i % 3 == 0 ? QStringLiteral("Guest %1").arg(i) : item.subtitle;
        track.duration = 180 + i % 120;
        item.tracks.append(track);
    }
    return item;
}

// The tab as the page holds it: the rows in a scroll area without bars.
struct Tab {
    QScrollArea area;
    AlbumTrackRowsView* rows = new AlbumTrackRowsView(Scheduler::system(), {});
    QImage frame{kTab, QImage::Format_ARGB32_Premultiplied};

    Tab()
    {
        area.setFrameShape(QFrame::NoFrame);
        area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area.setWidgetResizable(true);
        area.setWidget(rows);
        area.resize(kTab);
        // Laid out as on screen (a hidden scroll area does not place its viewport).
        area.setAttribute(Qt::WA_DontShowOnScreen);
        area.show();
    }
    void show(const RecordAlbumItem& item, const QString& playing)
    {
        rows->setContent(item, playing, true, false, EqualizerStyle::classicMP3);
    }
    void paint()
    {
        frame.fill(Qt::transparent);
        area.render(&frame);
    }
};

void TracksTabRefreshAndPaint(benchmark::State& state)
{
    const RecordAlbumItem record = recordOf(20'000);
    const QString playing = QStringLiteral("t10100");
    Tab tab;
    tab.show(record, playing);
    // Scrolled to the playing track, deep in the record.
    tab.area.verticalScrollBar()->setValue(tab.rows->rowRect(10'100).top());
    const QRect visible(0, tab.area.verticalScrollBar()->value(), kTab.width(), kTab.height());
    int firstShown = -1;
    int lastShown = -1;
    for (int i = 10'000; i < 10'200; ++i) {
        if (tab.rows->rowRect(i).intersects(visible)) {
            firstShown = firstShown < 0 ? i : firstShown;
            lastShown = i;
        }
    }
    RecordAlbumItem shown = record;
    shown.tracks = record.tracks.mid(firstShown, lastShown - firstShown + 1);
    Tab floorTab;
    floorTab.show(shown, playing);

    bench::timeAgainstFloor(state, [&] { floorTab.paint(); }, [&] {
        const RecordAlbumItem again = record;   // the store hands out a shared copy
        tab.show(again, playing);
        tab.paint();
    });
}

} // namespace

BENCHMARK(TracksTabRefreshAndPaint)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return bench::runWithWidgetsApplication(argc, argv); }
