// The lyrics cache key, the LRC parser and the lyrics cache file, each next
// to a floor measured in the same run: a plain QString::toLower over the
// same texts for the keys, the same tables built from the file's texts and
// numbers at places found ahead for the load (the load's output with no
// reading of the file's structure: "x_floor" is the load's time over it), and
// the plain atomic write of the same bytes for the save.
// PrefetchSaves runs a prefetch of k lookups over n cached keys on virtual
// time and reports the bytes its saves wrote over one write of the final
// file ("x_floor": the floor is writing the results once). Load_Memory
// reports the memory a loaded cache takes over the size of its file.
#include "bench_support.h"
#include "media/lrc_parser.h"
#include "media/lyrics_cache_file.h"
#include "media/lyrics_fetcher.h"
#include "support/manual_scheduler.h"

// Virtual time for the prefetch's pauses and save debounce.
#include "../tests/support/manual_scheduler.cpp"
#include "media/lyrics_key.h"
#include "platform/atomic_file.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <charconv>
#include <optional>
#include <string_view>
#include <utility>

#include <malloc.h>

using namespace halvane;

namespace {

constexpr int kTrackCount = 20'000;
constexpr int kCacheKeys = 20'000;
constexpr int kLinesPerKey = 40;

const QString kSimplified = QStringLiteral(
    "的一是了我不人在他有这个上们来到时大地为子中你说生国年着就那和要她出也得里后自以会家可下而过天去能对小多然于心学么之都好"
    "看起发当没成只如事把还用第样道想作种开美总从无情己面最女但现前些所同日手又行意动方期它头经长儿回位分爱老因很给名法间斯知世什"
    "两次使身者被高已亲其进此话常与活正感见明问力理尔点文几定本公特做外孩相西果走将月十实向声车全信重三机工物气每并别真打太新比才"
    "便夫再书部水像眼等体却加电主界门利海受听表德少克代员许稜先口由死安写性马光白或住难望教命花结乐色更拉东神记处让母父应直字场平");
const QString kTraditional = QStringLiteral(
    "後來愛情頭髮說話時間東風雲龍鳳飛機場開關門車馬鳥魚書畫聽見夢歲歡樂們這個還會對發現實體點聲邊線離開學習記憶燈塔綠葉");
const QStringList kWords{"love", "night", "city", "summer", "rain", "heart", "road", "blue", "dream", "fire",
                         "river", "light", "home", "star", "ocean", "dance"};
const QStringList kTails{" (Live)", " [Remastered 2011]", " - Remix", "（现场版）", "", "", "", ""};

QString randomText(QRandomGenerator& random, const QString& pool, int minLength, int maxLength)
{
    QString text;
    const int length = minLength + int(random.bounded(maxLength - minLength + 1));
    for (int i = 0; i < length; ++i)
        text += pool.at(random.bounded(pool.size()));
    return text;
}

QString randomTitle(QRandomGenerator& random)
{
    const quint32 kind = random.bounded(10);
    QString title;
    if (kind < 4) {
        title = randomText(random, kSimplified, 2, 8);
    } else if (kind < 6) {
        title = randomText(random, kTraditional, 2, 6) + randomText(random, kSimplified, 0, 2);
    } else {
        const int words = 1 + int(random.bounded(4));
        QStringList parts;
        for (int i = 0; i < words; ++i) {
            QString word = kWords.at(random.bounded(kWords.size()));
            word[0] = word[0].toUpper();
            parts.append(word);
        }
        title = parts.join(u' ');
    }
    return title + kTails.at(random.bounded(kTails.size()));
}

QString randomArtist(QRandomGenerator& random)
{
    const quint32 kind = random.bounded(10);
    if (kind < 4)
        return randomText(random, kSimplified, 2, 4);
    if (kind < 6)
        return randomText(random, kTraditional, 2, 3) + QStringLiteral("、") + randomText(random, kSimplified, 2, 3);
    QString artist = kWords.at(random.bounded(kWords.size())) + QStringLiteral(" feat. ")
        + kWords.at(random.bounded(kWords.size()));
    artist[0] = artist[0].toUpper();
    return artist;
}

struct Texts {
    QStringList titles;
    QStringList artists;
};

const Texts& texts()
{
    static const Texts made = [] {
        QRandomGenerator random(7);
        Texts t;
        for (int i = 0; i < kTrackCount; ++i) {
            t.titles.append(randomTitle(random));
            t.artists.append(randomArtist(random));
        }
        return t;
    }();
    return made;
}

QString lrcText(int lines)
{
    QRandomGenerator random(11);
    QString text = QStringLiteral("[ti:Title]\n[ar:Artist]\n[al:Album]\n[by:someone]\n");
    for (int i = 0; i < lines; ++i) {
        const double t = i * 1.37;
        text += QStringLiteral("[%1:%2]").arg(int(t) / 60, 2, 10, QLatin1Char('0')).arg(t - (int(t) / 60) * 60, 5, 'f', 2, QLatin1Char('0'));
        if (i % 25 == 0)   // a repeated chorus line carries a second stamp
            text += QStringLiteral("[%1:00.50]").arg(10 + i / 25, 2, 10, QLatin1Char('0'));
        text += randomText(random, kSimplified, 6, 14) + u'\n';
    }
    return text;
}

const LyricsDiskPayload& cachePayload()
{
    static const LyricsDiskPayload payload = [] {
        QRandomGenerator random(13);
        LyricsDiskPayload p;
        const Texts& t = texts();
        for (int i = 0; i < kCacheKeys; ++i) {
            QList<LyricLine> lines;
            for (int j = 0; j < kLinesPerKey; ++j)
                lines.append({j, j * 4.25 + 0.01 * (i % 100), randomText(random, kSimplified, 6, 14)});
            p.lyrics.insert(LyricsKey::cacheKey(t.titles.at(i), t.artists.at(i)) + QString::number(i), lines);
        }
        for (int i = 0; i < 2000; ++i)
            p.misses.insert(QStringLiteral("miss%1::artist").arg(i), 1'700'000'000.0 + i * 0.125);
        return p;
    }();
    return payload;
}

const QByteArray& cacheBytes()
{
    static const QByteArray bytes = LyricsCacheFile::encode(cachePayload());
    return bytes;
}

void KeyFloor_ToLower(benchmark::State& state)
{
    const Texts& t = texts();
    for (auto _ : state) {
        for (int i = 0; i < kTrackCount; ++i) {
            benchmark::DoNotOptimize(t.titles.at(i).toLower());
            benchmark::DoNotOptimize(t.artists.at(i).toLower());
        }
    }
    state.SetItemsProcessed(state.iterations() * kTrackCount);
}

void Key_CacheKey(benchmark::State& state)
{
    const Texts& t = texts();
    for (auto _ : state) {
        for (int i = 0; i < kTrackCount; ++i)
            benchmark::DoNotOptimize(LyricsKey::cacheKey(t.titles.at(i), t.artists.at(i)));
    }
    state.SetItemsProcessed(state.iterations() * kTrackCount);
}

void ParseLRC_200Lines(benchmark::State& state)
{
    const QString text = lrcText(200);
    for (auto _ : state)
        benchmark::DoNotOptimize(LrcParser::parse(text));
}

// Where a text or a number lies in the cache file.
struct Span {
    qsizetype begin = 0;
    qsizetype size = 0;
    qsizetype utf16Size = 0;   // for texts: the length once decoded
};

struct LineSpans {
    Span id;
    Span time;
    Span text;
};

struct KeySpans {
    Span key;
    qsizetype firstLine = 0;
    qsizetype lineCount = 0;
};

// The places of every key, line member and miss in the file the benchmark
// writes (compact, members in the writer's order, no escapes), found ahead,
// untimed.
struct CacheIndex {
    QList<KeySpans> keys;
    QList<LineSpans> lines;
    QList<std::pair<Span, Span>> misses;
};

class IndexReader {
public:
    explicit IndexReader(const QByteArray& bytes) : m_bytes(bytes) {}

    bool expect(std::string_view text)
    {
        if (std::string_view(m_bytes.constData() + m_at, qMin<size_t>(text.size(), size_t(m_bytes.size() - m_at))) != text)
            return false;
        m_at += qsizetype(text.size());
        return true;
    }
    char peek() const { return m_at < m_bytes.size() ? m_bytes.at(m_at) : 0; }
    Span text()
    {
        expect("\"");
        Span span{m_at, 0, 0};
        while (m_at < m_bytes.size() && m_bytes.at(m_at) != '"') {
            const auto byte = static_cast<unsigned char>(m_bytes.at(m_at++));
            span.utf16Size += (byte & 0xC0) != 0x80 ? (byte >= 0xF0 ? 2 : 1) : 0;
        }
        span.size = m_at - span.begin;
        expect("\"");
        return span;
    }
    Span number()
    {
        Span span{m_at, 0, 0};
        while (m_at < m_bytes.size() && m_bytes.at(m_at) != ',' && m_bytes.at(m_at) != '}')
            ++m_at;
        span.size = m_at - span.begin;
        return span;
    }

private:
    const QByteArray& m_bytes;
    qsizetype m_at = 0;
};

std::optional<CacheIndex> indexOf(const QByteArray& bytes)
{
    if (bytes.contains('\\'))
        return std::nullopt;
    IndexReader in(bytes);
    CacheIndex index;
    if (!in.expect(R"({"lyrics":{)"))
        return std::nullopt;
    while (in.peek() == '"') {
        KeySpans key{in.text(), index.lines.size(), 0};
        in.expect(":[");
        while (in.expect(R"({"id":)")) {
            LineSpans line;
            line.id = in.number();
            in.expect(R"(,"time":)");
            line.time = in.number();
            in.expect(R"(,"text":)");
            line.text = in.text();
            in.expect("}");
            in.expect(",");
            index.lines.append(line);
            ++key.lineCount;
        }
        in.expect("]");
        in.expect(",");
        index.keys.append(key);
    }
    if (!in.expect(R"(},"misses":{)"))
        return std::nullopt;
    while (in.peek() == '"') {
        const Span key = in.text();
        in.expect(":");
        index.misses.append({key, in.number()});
        in.expect(",");
    }
    if (!in.expect("}}"))
        return std::nullopt;
    return index;
}

// A text decoded straight into a string of its exact length.
QString textAt(const QByteArray& bytes, const Span& span)
{
    QString text(span.utf16Size, Qt::Uninitialized);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    decoder.appendToBuffer(text.data(), QByteArrayView(bytes.constData() + span.begin, span.size));
    return text;
}

template <typename Number>
Number numberAt(const QByteArray& bytes, const Span& span)
{
    Number value{};
    std::from_chars(bytes.constData() + span.begin, bytes.constData() + span.begin + span.size, value);
    return value;
}

// The load's output built from the places found ahead: every text decoded
// once into its own string, every number read once, every table and list
// made at its final size.
LyricsDiskPayload payloadAt(const QByteArray& bytes, const CacheIndex& index)
{
    LyricsDiskPayload payload;
    payload.lyrics.reserve(index.keys.size());
    for (const KeySpans& key : index.keys) {
        QList<LyricLine> lines;
        lines.reserve(key.lineCount);
        for (qsizetype i = key.firstLine; i < key.firstLine + key.lineCount; ++i) {
            const LineSpans& line = index.lines.at(i);
            lines.append({numberAt<int>(bytes, line.id), numberAt<double>(bytes, line.time), textAt(bytes, line.text)});
        }
        payload.lyrics.insert(textAt(bytes, key.key), std::move(lines));
    }
    payload.misses.reserve(index.misses.size());
    for (const auto& [key, time] : index.misses)
        payload.misses.insert(textAt(bytes, key), numberAt<double>(bytes, time));
    return payload;
}

void Load_Decode(benchmark::State& state)
{
    const QByteArray& bytes = cacheBytes();
    const std::optional<CacheIndex> index = indexOf(bytes);
    if (!index || payloadAt(bytes, *index) != cachePayload()) {
        state.SkipWithError("the floor does not give the cache's tables");
        return;
    }
    bench::timeAgainstFloor(state, [&] { benchmark::DoNotOptimize(payloadAt(bytes, *index)); }, [&] {
        auto payload = LyricsCacheFile::decode(bytes);
        if (!payload || payload->lyrics.size() != kCacheKeys)
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(payload);
    });
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// A line of /proc/self/status ("VmRSS", "VmHWM") in bytes; 0 when unknown.
double statusBytes(const QByteArray& name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(QByteArray(name + ':')))
            return line.mid(name.size() + 1).trimmed().split(' ').value(0).toDouble() * 1024;
    }
    return 0;
}

// Memory a fetcher takes to load the cache file, over the file's size:
// "peak_x_file" while loading (the peak of resident memory, reset before),
// "resident_x_file" once loaded. Freed heap pages are handed back first, so
// the growth is the load's own.
void Load_Memory(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lyrics_cache_v1.json"));
    AtomicFile::write(path, cacheBytes());
    const double fileBytes = double(QFileInfo(path).size());
    double peak = 0;
    double resident = 0;
    for (auto _ : state) {
        malloc_trim(0);
        QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
        if (!clearRefs.open(QIODevice::WriteOnly) || clearRefs.write("5") != 1)
            state.SkipWithError("the peak of resident memory cannot be reset");
        clearRefs.close();
        const double before = statusBytes("VmRSS");
        test::ManualScheduler scheduler;
        LyricsFetcher fetcher(scheduler, scheduler, path);
        if (!fetcher.cachedLyrics(cachePayload().lyrics.cbegin().key()))
            state.SkipWithError("the cache did not load");
        peak += statusBytes("VmHWM") - before;
        resident += statusBytes("VmRSS") - before;
    }
    const double iterations = double(state.iterations());
    state.counters["file_mb"] = fileBytes / 1e6;
    state.counters["peak_x_file"] = peak / iterations / fileBytes;
    state.counters["resident_x_file"] = resident / iterations / fileBytes;
}

void SaveFloor_WriteBytes(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/lyrics_cache_v1.json");
    const QByteArray& bytes = cacheBytes();
    for (auto _ : state)
        benchmark::DoNotOptimize(AtomicFile::write(path, bytes));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void Save_EncodeAndWrite(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/lyrics_cache_v1.json");
    const LyricsDiskPayload& payload = cachePayload();
    for (auto _ : state)
        benchmark::DoNotOptimize(LyricsCacheFile::write(path, payload));
    state.SetBytesProcessed(state.iterations() * cacheBytes().size());
}

LyricsDiskPayload firstKeys(int count)
{
    LyricsDiskPayload payload;
    for (auto it = cachePayload().lyrics.cbegin(); it != cachePayload().lyrics.cend() && payload.lyrics.size() < count; ++it)
        payload.lyrics.insert(it.key(), it.value());
    return payload;
}

void PrefetchSaves(benchmark::State& state)
{
    const int cached = int(state.range(0));
    const int lookups = int(state.range(1));
    QList<LibraryTrack> tracks;
    for (int i = 0; i < lookups; ++i) {
        LibraryTrack track;
        track.title = QStringLiteral("Uncached %1").arg(i);
        track.artist = QStringLiteral("Nobody");
        track.duration = 200;
        tracks.append(track);
    }
    QStringList keys;
    for (const LibraryTrack& track : std::as_const(tracks))
        keys.append(LyricsFetcher::cacheKey(track.title, track.artist));
    double savedBytes = 0;
    double finalBytes = 0;
    int saves = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("lyrics_cache_v1.json"));
        LyricsCacheFile::write(path, firstKeys(cached));
        test::ManualScheduler scheduler;
        LyricsFetcher fetcher(scheduler, scheduler, path);
        state.ResumeTiming();

        fetcher.prefetchLyrics(tracks);
        scheduler.advance(LyricsFetcher::kPrefetchStartDelayMs);
        int writes = 0;
        // The tracks are looked up in order, one per pause; every lookup
        // fails at once (the services point at a closed port).
        for (const QString& key : std::as_const(keys)) {
            while (!fetcher.missTime(key))
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            fetcher.waitForSaves();
            savedBytes += double(QFileInfo(path).size()) * (fetcher.savesWritten() - writes);
            writes = fetcher.savesWritten();
            scheduler.advance(LyricsFetcher::kPrefetchPauseMs);
        }
        scheduler.advance(LyricsFetcher::kSaveDelayMs);
        fetcher.waitForSaves();
        savedBytes += double(QFileInfo(path).size()) * (fetcher.savesWritten() - writes);
        finalBytes += double(QFileInfo(path).size());
        saves += fetcher.savesWritten();
    }
    state.counters["saves"] = double(saves) / double(state.iterations());
    state.counters["x_floor"] = savedBytes / finalBytes;
}

} // namespace

BENCHMARK(PrefetchSaves)
    ->Args({2'000, 200})
    ->Args({20'000, 200})
    ->Args({2'000, 400})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK(KeyFloor_ToLower)->Unit(benchmark::kMillisecond);
BENCHMARK(Key_CacheKey)->Unit(benchmark::kMillisecond);
BENCHMARK(ParseLRC_200Lines)->Unit(benchmark::kMicrosecond);
// The file is about 50 MB: one pass takes most of a second, so each of these
// runs for a few seconds to average several passes (the load: pairs of passes).
BENCHMARK(Load_Decode)->Unit(benchmark::kMillisecond)->MinTime(4);
BENCHMARK(Load_Memory)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(SaveFloor_WriteBytes)->Unit(benchmark::kMillisecond)->MinTime(4);
BENCHMARK(Save_EncodeAndWrite)->Unit(benchmark::kMillisecond)->MinTime(4);

int main(int argc, char** argv)
{
    // The prefetch's lookups go to a closed local port and fail at once.
    qputenv("HALVANE_ENDPOINT_LRCLIB", "http://127.0.0.1:9");
    qputenv("HALVANE_ENDPOINT_NETEASE", "http://127.0.0.1:9");
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Make the data, and let the heap grow to its size once, before any
    // timing: the first pass over 50 MB otherwise pays for page faults.
    texts();
    benchmark::DoNotOptimize(LyricsCacheFile::decode(cacheBytes()));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
