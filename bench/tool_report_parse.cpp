// Reading the tools' JSON next to a bare QJsonDocument::fromJson of the same
// bytes (the floor): a 500-track ncm-cli page and one media-control report.
#include "sources/netease/netease_cli_reader.h"
#include "playback/system_media_bridge.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <benchmark/benchmark.h>

using namespace halvane;

namespace {

// Builds the large input, one object whose "data" array holds 500 tracks. Values vary with the
// index, so the records are not copies of one another: track 7 gets the id "E7A9F3C0D2B".
QByteArray trackPage()
{
    QJsonArray tracks;
    for (int i = 0; i < 500; ++i) {
        // Ten neighbouring tracks share an album through i / 10, so tracks 0 to 9 have "AL0" and
        // track 499 has "AL49". Every third track, from 0 on, is "hires".
        tracks.append(QJsonObject{
            {QStringLiteral("id"), QStringLiteral("E%1A9F3C0D2B").arg(i)},
            {QStringLiteral("name"), QStringLiteral("夜空中最亮的星 Track %1").arg(i)},
            {QStringLiteral("originalId"), qint64(1'900'000'000'000LL + i)},
            {QStringLiteral("duration"), 215000 + i},
            {QStringLiteral("artists"), QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("逃跑计划")}},
                                                   QJsonObject{{QStringLiteral("name"), QStringLiteral("Guest")}}}},
            {QStringLiteral("album"), QJsonObject{{QStringLiteral("id"), QStringLiteral("AL%1").arg(i / 10)},
                                                  {QStringLiteral("name"), QStringLiteral("世界 Album %1").arg(i / 10)}}},
            {QStringLiteral("coverImgUrl"), QStringLiteral("http://p1.example.net/abc/%1.jpg").arg(i)},
            {QStringLiteral("maxBrLevel"), i % 3 ? QStringLiteral("lossless") : QStringLiteral("hires")},
            {QStringLiteral("extMap"), QJsonObject{{QStringLiteral("addTime"), qint64(1'700'000'000'000LL + i)}}},
        });
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("data"), tracks}}).toJson(QJsonDocument::Compact);
}

QByteArray mediaReport()
{
    // The adjacent literals join into one line of JSON, so each piece but the last must end with
    // its comma. Malformed text would make fromJson return a null document, and the floor would
    // time a failure.
    return QByteArrayLiteral(R"({"title":"Song","artist":"Band","album":"Record","playing":true,)"
                             R"("duration":215.3,"elapsedTime":42.1,"playbackRate":1,)"
                             R"("timestamp":"2025-03-01T08:15:30.250Z","bundleIdentifier":"com.spotify.client",)"
                             R"("artworkData":"iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg=="})");
}

// The floor: only the JSON parse of the same bytes.
template <QByteArray (*bytesOf)()>
void BM_Floor(benchmark::State& state)
{
    // Built once before the loop, so making the input is not timed; parsing and freeing the result
    // are.
    const QByteArray bytes = bytesOf();
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument::fromJson(bytes));
}
BENCHMARK_TEMPLATE(BM_Floor, trackPage);
BENCHMARK_TEMPLATE(BM_Floor, mediaReport);

void BM_TrackPageParse(benchmark::State& state)
{
    const QByteArray bytes = trackPage();
    for (auto _ : state)
        benchmark::DoNotOptimize(NetEaseCliReader::parseTrackPage(bytes));
}
BENCHMARK(BM_TrackPageParse);

void BM_MediaReportParse(benchmark::State& state)
{
    const QByteArray bytes = mediaReport();
    // A fixed instant, 4.75 s after the report's timestamp of 08:15:30.250, gives every iteration
    // the same input whatever the wall clock says.
    const QDateTime now(QDate(2025, 3, 1), QTime(8, 15, 35), QTimeZone::utc());
    for (auto _ : state)
        benchmark::DoNotOptimize(SystemMediaBridge::liveTrack(bytes, now));
}
BENCHMARK(BM_MediaReportParse);

} // namespace

// Expands to main(), so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
