#include "model/time_text.h"

#include <algorithm>
#include <cmath>

namespace halvane {

namespace {

// Beyond this many seconds (about 68 years) a value is taken as nonsense;
// the bound also keeps the conversion to an integer defined.
constexpr double kLargestTime = 2147483647.0;

} // namespace

QString formatTime(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0 || seconds > kLargestTime)
        return QStringLiteral("0:00");
    const qint64 whole = qint64(std::floor(seconds));
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

double playbackProgress(double time, double duration)
{
    if (!(duration > 0) || !std::isfinite(time))
        return 0;
    return std::clamp(time / duration, 0.0, 1.0);
}

} // namespace halvane
