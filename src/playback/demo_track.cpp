#include "playback/demo_track.h"

#include "platform/service_endpoints.h"

// The demo clips live in the core library's resources.
static void initDemoResources()
{
    Q_INIT_RESOURCE(demo);
}

namespace halvane {

namespace {

struct DemoRow {
    const char* id;
    const char* title;
    const char* artist;
    int coverResourceIndex;
    const char* clipPath;   // below the preview server's base address
    const char* packagedClip;
};

// The packaged clips are short pieces of our own (scripts/make_demo_clips);
// a preview server, when one is named, serves its own under `clipPath`.
constexpr DemoRow kDemoRows[] = {
    {"demo-1", "海边的黄昏", "落日电台", 5, "/halvane-demo/demo-1.m4a", "qrc:/demo/demo-1.ogg"},
    {"demo-2", "Midnight Tram", "The Velvet Hours", 3, "/halvane-demo/demo-2.m4a", "qrc:/demo/demo-2.ogg"},
    {"demo-3", "霓虹雨", "城市夜行者", 2, "/halvane-demo/demo-3.m4a", "qrc:/demo/demo-3.ogg"},
    {"demo-4", "Alpine Letters", "Juniper & Stone", 1, "/halvane-demo/demo-4.m4a", "qrc:/demo/demo-4.ogg"},
    {"demo-5", "梦的回声", "浅眠乐队", 4, "/halvane-demo/demo-5.m4a", "qrc:/demo/demo-5.ogg"},
    {"demo-6", "Needle Drop", "Groove Cartel", 6, "/halvane-demo/demo-6.m4a", "qrc:/demo/demo-6.ogg"},
    {"demo-7", "晚风信笺", "林间小调", 7, "/halvane-demo/demo-7.m4a", "qrc:/demo/demo-7.ogg"},
    {"demo-8", "Slow Orbit", "Pale Satellite", 8, "/halvane-demo/demo-8.m4a", "qrc:/demo/demo-8.ogg"},
};

} // namespace

QList<DemoTrack> DemoTrack::builtIn()
{
    initDemoResources();
    const bool serverNamed = !qEnvironmentVariable(
        ServiceEndpoints::overrideVariable(ServiceEndpoints::Service::Previews).constData()).trimmed().isEmpty();
    const QString base = ServiceEndpoints::base(ServiceEndpoints::Service::Previews);
    QList<DemoTrack> tracks;
    for (const DemoRow& row : kDemoRows) {
        const QString clip = serverNamed ? base + QString::fromUtf8(row.clipPath) : QString::fromUtf8(row.packagedClip);
        tracks.append({QString::fromUtf8(row.id), QString::fromUtf8(row.title), QString::fromUtf8(row.artist),
                       row.coverResourceIndex, clip});
    }
    return tracks;
}

} // namespace halvane
