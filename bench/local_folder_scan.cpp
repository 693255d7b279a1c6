// The folder scan of the local source over 2,000 generated tagged files: a
// cold scan (every file read) and a warm rescan (nothing changed), next to a
// bare TagLib loop over the same files on the same number of threads (the
// floor a cold scan cannot beat).
#include "sources/local/local_folder_scan.h"
#include "sources/local/local_tag_reader.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>

#include <fileref.h>
#include <mpegfile.h>
#include <tag.h>
#include <wavfile.h>

#include <benchmark/benchmark.h>

#include <atomic>

using namespace halvane;

namespace {

constexpr int kFileCount = 2000;
constexpr int kFolderCount = 20;

// One second of silent MPEG-1 Layer III frames (128 kbit/s, 44.1 kHz).
QByteArray silentMp3()
{
    QByteArray frame(417, '\0');
    frame[0] = char(0xFF);
    frame[1] = char(0xFB);
    frame[2] = char(0x90);
    frame[3] = char(0x64);
    return frame.repeated(38);
}

// One second of silent 16-bit mono WAV at 8 kHz.
QByteArray silentWav()
{
    const quint32 rate = 8000;
    const quint32 dataSize = rate * 2;
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + dataSize);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << rate << quint32(rate * 2) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << dataSize;
    bytes.append(QByteArray(int(dataSize), '\0'));
    return bytes;
}

void tag(TagLib::Tag* tag, int index)
{
    tag->setTitle(TagLib::String(QStringLiteral("歌曲 %1").arg(index).toStdString(), TagLib::String::UTF8));
    tag->setArtist(TagLib::String(QStringLiteral("Artist %1").arg(index % 97).toStdString(), TagLib::String::UTF8));
    tag->setAlbum(TagLib::String(QStringLiteral("Album %1").arg(index / 12).toStdString(), TagLib::String::UTF8));
    tag->setGenre(index % 2 ? "Rock" : "Jazz");
}

struct Library {
    QTemporaryDir dir;
    QStringList folders;
    QStringList files;
    QString coversDir;

    Library()
    {
        const QByteArray mp3 = silentMp3();
        const QByteArray wav = silentWav();
        for (int f = 0; f < kFolderCount; ++f) {
            const QString folder = dir.path() + QStringLiteral("/Music/Folder %1").arg(f);
            QDir().mkpath(folder);
        }
        folders.append(dir.path() + QStringLiteral("/Music"));
        for (int i = 0; i < kFileCount; ++i) {
            const bool isMp3 = i % 2 == 0;
            const QString path = dir.path()
                + QStringLiteral("/Music/Folder %1/Track %2.%3").arg(i % kFolderCount).arg(i).arg(isMp3 ? "mp3" : "wav");
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(isMp3 ? mp3 : wav);
            file.close();
            const QByteArray native = QFile::encodeName(path);
            if (isMp3) {
                TagLib::MPEG::File tagged(native.constData());
                tag(tagged.ID3v2Tag(true), i);
                tagged.save();
            } else {
                TagLib::RIFF::WAV::File tagged(native.constData());
                tag(tagged.ID3v2Tag(), i);
                tagged.save();
            }
            files.append(path);
        }
        coversDir = dir.path() + QStringLiteral("/covers");
        QDir().mkpath(coversDir);
    }
};

Library& library()
{
    static Library shared;
    return shared;
}

LocalFolderScan::Request request(const QHash<QString, LibraryTrack>& reusable = {})
{
    return {library().folders, library().coversDir, reusable, &LocalTagReader::readTrack, {}};
}

void TagLibFloor(benchmark::State& state)
{
    const QStringList& files = library().files;
    for (auto _ : state) {
        std::atomic_int next{0};
        QThreadPool pool;
        pool.setMaxThreadCount(LocalFolderScan::kMaxConcurrentReaders);
        for (int r = 0; r < LocalFolderScan::kMaxConcurrentReaders; ++r) {
            pool.start([&] {
                for (int i = next++; i < files.size(); i = next++) {
                    TagLib::FileRef file(QFile::encodeName(files.at(i)).constData());
                    if (!file.isNull() && file.tag())
                        benchmark::DoNotOptimize(file.tag()->title().size());
                    if (file.audioProperties())
                        benchmark::DoNotOptimize(file.audioProperties()->lengthInMilliseconds());
                }
            });
        }
        pool.waitForDone();
    }
    state.SetItemsProcessed(state.iterations() * files.size());
}

void ColdScan(benchmark::State& state)
{
    const std::atomic_bool cancelled{false};
    for (auto _ : state) {
        const LocalScanResult result = LocalFolderScan::run(request(), cancelled);
        benchmark::DoNotOptimize(result.playlists.size());
    }
    state.SetItemsProcessed(state.iterations() * kFileCount);
}

void WarmRescan(benchmark::State& state)
{
    const std::atomic_bool cancelled{false};
    QHash<QString, LibraryTrack> known;
    for (const LibraryTrack& track : LocalFolderScan::run(request(), cancelled).tracksByPlaylist.value("__LOCAL_ALL__"))
        known.insert(track.id, track);
    for (auto _ : state) {
        const LocalScanResult result = LocalFolderScan::run(request(known), cancelled);
        benchmark::DoNotOptimize(result.playlists.size());
    }
    state.SetItemsProcessed(state.iterations() * kFileCount);
}

} // namespace

BENCHMARK(TagLibFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ColdScan)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WarmRescan)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
