#include "playback/demo_track.h"

#include "platform/service_endpoints.h"

namespace halvane {

namespace {

struct DemoRow {
    const char* id;
    const char* title;
    const char* artist;
    int coverResourceIndex;
    const char* clipPath;   // below the preview server's base address
};

// The clips are data of the build: any eight 30-second preview clips the
// product may play, keeping the ids, cover numbers and order.
constexpr DemoRow kDemoRows[] = {
    {"demo-1", "海边的黄昏", "落日电台", 5, "/halvane-demo/demo-1.m4a"},
    {"demo-2", "Midnight Tram", "The Velvet Hours", 3, "/halvane-demo/demo-2.m4a"},
    {"demo-3", "霓虹雨", "城市夜行者", 2, "/halvane-demo/demo-3.m4a"},
    {"demo-4", "Alpine Letters", "Juniper & Stone", 1, "/halvane-demo/demo-4.m4a"},
    {"demo-5", "梦的回声", "浅眠乐队", 4, "/halvane-demo/demo-5.m4a"},
    {"demo-6", "Needle Drop", "Groove Cartel", 6, "/halvane-demo/demo-6.m4a"},
    {"demo-7", "晚风信笺", "林间小调", 7, "/halvane-demo/demo-7.m4a"},
    {"demo-8", "Slow Orbit", "Pale Satellite", 8, "/halvane-demo/demo-8.m4a"},
};

} // namespace

QList<DemoTrack> DemoTrack::builtIn()
{
    const QString base = ServiceEndpoints::base(ServiceEndpoints::Service::Previews);
    QList<DemoTrack> tracks;
    for (const DemoRow& row : kDemoRows) {
        tracks.append({QString::fromUtf8(row.id), QString::fromUtf8(row.title), QString::fromUtf8(row.artist),
                       row.coverResourceIndex, base + QString::fromUtf8(row.clipPath)});
    }
    return tracks;
}

} // namespace halvane
