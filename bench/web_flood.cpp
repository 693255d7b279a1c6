// Every web step against a peer on the loopback that sends an endless reply
// as fast as the connection takes it, from a thread of its own: an endless
// body (chunked, one-byte chunks, or neither length nor chunks) or a head
// that never ends (a header line without end). Each run reports the bytes the
// peer got rid of per request ("read_MiB": an upper bound of what the step
// read; for one-byte chunks and the endless head, framing included), the
// bytes the web client read of the peer per request ("wire_MiB"), the
// step's limit, the growth of resident memory at its peak
// over the start of the step ("peak_MiB") and the time from the step's start
// to its end ("cut_s"), and the longest turn of the event loop meanwhile
// ("longest_turn_ms"). One iteration each.
#include "library/genre_lookup.h"
#include "media/cover_image_loader.h"
#include "media/lyrics_fetcher.h"
#include "platform/heap_retention.h"
#include "platform/http_client.h"
#include "platform/http_transfer.h"
#include "platform/scheduler.h"
#include "platform/service_endpoints.h"
#include "platform/telemetry.h"
#include "sources/spotify/spotify_web_client.h"
#include "support/flood_peer.h"
#include "support/manual_scheduler.h"
#include "support/resident_memory.h"

#include "../tests/support/flood_peer.cpp"
#include "../tests/support/loopback_listener.cpp"
#include "../tests/support/manual_scheduler.cpp"
#include "../tests/support/resident_memory.cpp"

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>

using namespace halvane;
using test::FloodPeer;
using test::ResidentMemory;

namespace {

constexpr double kMiB = 1024.0 * 1024.0;
constexpr int kStepWaitMs = 120'000;

// The longest one turn of the event loop took in the last waitFor: what the
// GUI thread would have been frozen for.
qint64 g_longestTurnNs = 0;

// Runs the event loop until `done` or `timeoutMs` have passed.
bool waitFor(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    g_longestTurnNs = 0;
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QElapsedTimer turn;
        turn.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        g_longestTurnNs = std::max(g_longestTurnNs, turn.nsecsElapsed());
        QThread::msleep(1);
    }
    return true;
}

// Starts one step; `done` tells when it has ended.
using Step = std::function<std::function<bool()>(const FloodPeer&)>;

QCoro::Task<> await(QCoro::Task<HttpResponse> task, std::shared_ptr<bool> done)
{
    co_await std::move(task);
    *done = true;
}

Step httpStep(std::function<QCoro::Task<HttpResponse>()> send)
{
    return [send](const FloodPeer&) {
        auto done = std::make_shared<bool>(false);
        await(send(), done);
        return std::function<bool()>([done] { return *done; });
    };
}

void setEndpoints(const QString& base)
{
    for (const char* name : {"ITUNES", "DEEZER", "LRCLIB", "NETEASE", "SPOTIFY_ACCOUNTS", "SPOTIFY_API", "TELEMETRY"})
        qputenv(QByteArray(QByteArray("HALVANE_ENDPOINT_") + name).constData(), base.toUtf8());
}

void runStep(benchmark::State& state, FloodPeer::Body body, qint64 limit, const Step& step)
{
    for (auto _ : state) {
        FloodPeer peer(body, 8 * limit + 64 * 1024 * 1024);
        setEndpoints(peer.baseUrl());
        HeapRetention::releaseFreedMemory();
        const qint64 before = ResidentMemory::current();
        ResidentMemory::resetPeak();
        const qint64 readBefore = HttpTransfer::bytesTaken();
        QElapsedTimer clock;
        clock.start();
        const std::function<bool()> done = step(peer);
        const bool ended = waitFor(done, kStepWaitMs);
        const double seconds = double(clock.elapsed()) / 1000.0;
        const double longestTurnMs = double(g_longestTurnNs) / 1e6;
        const qint64 read = HttpTransfer::bytesTaken() - readBefore;
        const qint64 peak = ResidentMemory::peak() - before;
        waitFor([&] { return !peer.isWriting(); }, 5000);
        const int requests = std::max(1, peer.requestCount());
        state.counters["requests"] = peer.requestCount();
        state.counters["limit_MiB"] = double(limit) / kMiB;
        state.counters["read_MiB"] = double(peer.bytesSent()) / requests / kMiB;
        state.counters["peak_MiB"] = double(peak) / kMiB;
        state.counters["wire_MiB"] = double(read) / requests / kMiB;
        state.counters["cut_s"] = seconds;
        state.counters["longest_turn_ms"] = longestTurnMs;
        state.counters["ended"] = ended && peer.clientHungUp() ? 1 : 0;
    }
}

QTemporaryDir& home()
{
    static QTemporaryDir dir;
    return dir;
}

const Step kLyrics = [](const FloodPeer&) {
    static test::ManualScheduler clock;
    static LyricsFetcher fetcher(Scheduler::system(), clock, home().filePath(QStringLiteral("lyrics.json")));
    auto done = std::make_shared<bool>(false);
    fetcher.lookupChain(QStringLiteral("Song"), QStringLiteral("Band"), QStringLiteral("Album"), 200,
                        QStringLiteral("42"), [done](const QList<LyricLine>&) { *done = true; });
    return std::function<bool()>([done] { return *done; });
};

const Step kCover = [](const FloodPeer&) {
    static test::ManualScheduler clock;
    static CoverImageLoader loader(clock, home().filePath(QStringLiteral("covers")));
    static int run = 0;
    const QString key = QStringLiteral("cover-%1").arg(++run);
    loader.image(ServiceEndpoints::base(ServiceEndpoints::Service::ITunes) + QStringLiteral("/cover.jpg"), key);
    return std::function<bool()>([key] { return !loader.isDownloading(key); });
};

QCoro::Task<> lookUpGenre(std::shared_ptr<bool> done)
{
    QList<GenreLookupCandidate> candidates;
    candidates.append(GenreLookupCandidate{QStringLiteral("a"), QStringLiteral("Band"), QStringLiteral("Album")});
    co_await GenreLookup::run(candidates, Scheduler::system(), [] { return true; }, [](GenreLookup::Updates) {});
    *done = true;
}

const Step kGenreLookup = [](const FloodPeer&) {
    auto done = std::make_shared<bool>(false);
    lookUpGenre(done);
    return std::function<bool()>([done] { return *done; });
};

const Step kTelemetry = [](const FloodPeer& peer) {
    static QSettings preferences(home().filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    static Telemetry telemetry(preferences);
    telemetry.send(QStringLiteral("appLaunched"));
    // Fire and forget: the step has ended when the peer is left alone.
    return std::function<bool()>([&peer] { return peer.requestCount() > 0 && !peer.isWriting(); });
};

const Step kSpotifyApi = httpStep([] {
    return SpotifyWebClient::api(QByteArrayLiteral("GET"), SpotifyWebClient::apiUrl(QStringLiteral("/v1/me")),
                                 QStringLiteral("token"), {});
});

const Step kToken = httpStep([] {
    return SpotifyWebClient::postTokenForm({{QStringLiteral("client_id"), QStringLiteral("id")},
                                            {QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
                                            {QStringLiteral("refresh_token"), QStringLiteral("r")}});
});

const Step kCodeExchange = httpStep([] {
    return SpotifyWebClient::postTokenForm({{QStringLiteral("client_id"), QStringLiteral("id")},
                                            {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                                            {QStringLiteral("code"), QStringLiteral("c")},
                                            {QStringLiteral("redirect_uri"), QStringLiteral("http://127.0.0.1:1/cb")},
                                            {QStringLiteral("code_verifier"), QStringLiteral("v")}});
});

// The network stack's one-off start (its thread, its first connection)
// is paid before the first measured step.
void warmUp()
{
    FloodPeer peer(FloodPeer::Body::endlessChunks, 64 * 1024 * 1024);
    setEndpoints(peer.baseUrl());
    waitFor(kSpotifyApi(peer), kStepWaitMs);
    waitFor([&] { return !peer.isWriting(); }, 5000);
}

void registerStep(const char* name, qint64 limit, const Step& step)
{
    for (const auto& [body, framing] : {std::pair{FloodPeer::Body::endlessChunks, "chunked"},
                                        std::pair{FloodPeer::Body::endlessUntilClose, "until_close"},
                                        std::pair{FloodPeer::Body::oneByteChunks, "one_byte_chunks"},
                                        std::pair{FloodPeer::Body::endlessHeaderValue, "endless_header"}}) {
        benchmark::RegisterBenchmark((std::string(name) + "/" + framing).c_str(),
                                     [body = body, limit, step](benchmark::State& state) {
                                         runStep(state, body, limit, step);
                                     })
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qputenv("XDG_CACHE_HOME", home().filePath(QStringLiteral("cache")).toUtf8());
    qputenv("XDG_DATA_HOME", home().filePath(QStringLiteral("data")).toUtf8());
    HeapRetention::keepFreedMemoryForReuse();
    registerStep("Lyrics", HttpClient::kMaximumReplyBytes, kLyrics);
    registerStep("Cover", HttpClient::kMaximumImageBytes, kCover);
    registerStep("GenreLookup", HttpClient::kMaximumReplyBytes, kGenreLookup);
    registerStep("Telemetry", HttpClient::kMaximumReplyBytes, kTelemetry);
    registerStep("SpotifyApi", HttpClient::kMaximumReplyBytes, kSpotifyApi);
    registerStep("SpotifyToken", HttpClient::kMaximumReplyBytes, kToken);
    registerStep("SpotifyCodeExchange", HttpClient::kMaximumReplyBytes, kCodeExchange);
    benchmark::Initialize(&argc, argv);
    warmUp();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
