/*
 * Passes library calls on to the local player or to the folder import owned here. The importer
 * knows the record store only through the m_store wrapper, so startSync, chooseFolderAndSync and
 * cancelImport each bind the calling store before they use it. Playback goes straight to the
 * player and leaves that binding alone.
 */
#include "sources/local/local_files_library_source.h"

#include "sources/local/local_music_source.h"

namespace halvane {

// The importer is handed m_store by reference, so m_store must stay declared before m_importer:
// members are built in that order and destroyed in reverse.
LocalFilesLibrarySource::LocalFilesLibrarySource(LocalMusicSource& provider, Scheduler& scheduler)
    : m_provider(provider)
    , m_reader(provider)
    , m_importer(m_store, provider, scheduler)
{
}

void LocalFilesLibrarySource::startSync(RecordLibraryStore& store, const std::optional<QString>& requestedPlaylistId)
{
    m_store.bind(store);
    m_importer.startImport(requestedPlaylistId);
}

void LocalFilesLibrarySource::chooseFolderAndSync(RecordLibraryStore& store, bool replace)
{
    m_store.bind(store);
    m_importer.chooseFolderAndSync(replace);
}

void LocalFilesLibrarySource::cancelImport(RecordLibraryStore& store)
{
    m_store.bind(store);
    m_importer.cancelImport();
}

void LocalFilesLibrarySource::play(RecordLibraryStore&, const LibraryTrack& track, bool)
{
    m_provider.play(track);
}

void LocalFilesLibrarySource::pauseWhenLeft()
{
    if (m_provider.isPlaying())
        m_provider.pause();
}

void LocalFilesLibrarySource::stopWhenDisconnected()
{
    m_provider.resetLibrary();
}

bool LocalFilesLibrarySource::isPlaying() const
{
    return m_provider.isPlaying();
}

QCoro::Task<> LocalFilesLibrarySource::togglePlayPause()
{
    m_provider.togglePlayPause();
    // Nothing is awaited; this makes the function a coroutine, which supplies the returned task.
    co_return;
}

void LocalFilesLibrarySource::seek(double seconds)
{
    m_provider.seek(seconds);
}

std::optional<QString> LocalFilesLibrarySource::lastError() const
{
    return m_provider.lastError();
}

void LocalFilesLibrarySource::pauseAtQuit(const QuitPauseTools&)
{
    m_provider.pause();
}

} // namespace halvane
