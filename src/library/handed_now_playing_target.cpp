/*
 * Forwards each now-playing call through handed(), which checks on every call whether the target
 * still exists. hand() keeps the raw pointer beside a QPointer to the same object, and the
 * forwarding methods never use m_target directly.
 */
#include "library/handed_now_playing_target.h"

namespace halvane {

void HandedNowPlayingTarget::hand(NowPlayingTarget* target)
{
    m_target = target;
    m_lifetime = dynamic_cast<QObject*>(target);
    // Kept apart from the QPointer because a null m_lifetime can mean two things: a target that is
    // no QObject and still usable, or one already destroyed.
    m_followsLifetime = !m_lifetime.isNull();
}

NowPlayingTarget* HandedNowPlayingTarget::handed() const
{
    // After a QObject target is destroyed, m_target still holds its old address, which must not be
    // given out.
    if (m_followsLifetime && m_lifetime.isNull())
        return nullptr;
    return m_target;
}

bool HandedNowPlayingTarget::isPlaying() const
{
    const NowPlayingTarget* target = handed();
    return target && target->isPlaying();
}

void HandedNowPlayingTarget::setIsPlaying(bool playing)
{
    if (NowPlayingTarget* target = handed())
        target->setIsPlaying(playing);
}

void HandedNowPlayingTarget::togglePlayPause()
{
    if (NowPlayingTarget* target = handed())
        target->togglePlayPause();
}

bool HandedNowPlayingTarget::hasCurrentTrack() const
{
    const NowPlayingTarget* target = handed();
    return target && target->hasCurrentTrack();
}

void HandedNowPlayingTarget::setCurrentTrackPosition(double seconds)
{
    if (NowPlayingTarget* target = handed())
        target->setCurrentTrackPosition(seconds);
}

void HandedNowPlayingTarget::setCurrentTrackLyrics(const QList<LyricLine>& lines)
{
    if (NowPlayingTarget* target = handed())
        target->setCurrentTrackLyrics(lines);
}

void HandedNowPlayingTarget::showLibraryTrack(const LibraryTrack& track, LibraryBackend backend, bool isPlaying)
{
    if (NowPlayingTarget* target = handed())
        target->showLibraryTrack(track, backend, isPlaying);
}

void HandedNowPlayingTarget::showHUD(const QString& message)
{
    if (NowPlayingTarget* target = handed())
        target->showHUD(message);
}

} // namespace halvane
