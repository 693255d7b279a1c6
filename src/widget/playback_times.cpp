#include "widget/playback_times.h"

#include "model/library_backend_traits.h"
#include "model/track_info.h"

#include <algorithm>
#include <cmath>

namespace halvane::PlaybackTimes {

namespace {

// Beyond this many seconds (about 68 years) a value is taken as nonsense.
constexpr double kLargestTime = 2147483647.0;

Clock providerOrTrack(const Clock& provider, const TrackInfo& track)
{
    return {provider.time, provider.duration > 0 ? provider.duration : track.duration};
}

} // namespace

Clock widgetTimes(LibraryBackend backend, const ProviderClocks& providers, const TrackInfo& track)
{
    const Clock* own = ownPlayerValue(backend, providers.appleMusic, providers.localFiles, providers.spotify);
    if (own && traitsOf(backend).widgetReadsSourceClock)
        return providerOrTrack(*own, track);
    return {track.position, track.duration};
}

double progress(double time, double duration)
{
    if (!(duration > 0) || !std::isfinite(time))
        return 0;
    return std::clamp(time / duration, 0.0, 1.0);
}

QString formatTime(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0 || seconds > kLargestTime)
        return QStringLiteral("0:00");
    const qint64 whole = qint64(std::floor(seconds));
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

} // namespace halvane::PlaybackTimes
