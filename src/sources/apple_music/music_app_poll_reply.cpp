/*
 * Splits the state poll's answer at its separator and reads the numbers strictly. A bad number
 * empties only its own field, while too few parts reject the whole reply.
 */
#include "sources/apple_music/music_app_poll_reply.h"

#include <QStringList>

#include <charconv>
#include <cmath>

namespace halvane {

std::optional<double> parsePlainDecimal(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    if (bytes.isEmpty())
        return std::nullopt;
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    double value = 0;
    const auto result = std::from_chars(begin, end, value);
    // from_chars stops at the first character it cannot use, so "12,5" yields 12 with the end not
    // reached and is refused. It also accepts "inf" and "nan", hence the finite test.
    if (result.ec != std::errc() || result.ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<MusicAppPollReply> MusicAppPollReply::parse(const std::optional<QString>& output)
{
    if (!output || output->isEmpty())
        return std::nullopt;
    const QStringList parts = output->split(kSeparator);
    if (parts.size() < 4)
        return std::nullopt;
    return MusicAppPollReply{parts[0].toLower(), parsePlainDecimal(parts[1]), parsePlainDecimal(parts[2]), parts[3]};
}

} // namespace halvane
