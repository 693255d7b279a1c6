/*
 * Decodes one JSON report into optional fields, all or nothing. decode() parses the bytes, then a
 * MemberReader takes each known key through the valueAs() specialisation picked by the field's
 * type and remembers a wrong type. That flag is tested once, after the last read. Other keys are
 * ignored.
 */
#include "playback/media_control_payload.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace halvane {

namespace {

// Has no general body: a field of a type without a specialisation below does not build.
template <typename T>
std::optional<T> valueAs(const QJsonValue& value);

template <>
std::optional<QString> valueAs(const QJsonValue& value)
{
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

template <>
std::optional<double> valueAs(const QJsonValue& value)
{
    // Whole numbers count as double too, so 180 reads as 180.0, while the string "180" gives
    // nothing.
    return value.isDouble() ? std::optional(value.toDouble()) : std::nullopt;
}

template <>
std::optional<bool> valueAs(const QJsonValue& value)
{
    return value.isBool() ? std::optional(value.toBool()) : std::nullopt;
}

// Reads optional members; a member of the wrong type spoils the report.
class MemberReader {
public:
    explicit MemberReader(const QJsonObject& object) : m_object(object) {}

    bool ok() const { return m_ok; }

    template <typename T>
    void read(QLatin1StringView key, std::optional<T>& field)
    {
        const QJsonValue value = m_object.value(key);
        if (value.isUndefined() || value.isNull())
            return;
        field = valueAs<T>(value);
        // Once false it stays false, so a good member read later cannot hide a bad one.
        m_ok = m_ok && field.has_value();
    }

private:
    // Held by reference: the object must outlive the reader.
    const QJsonObject& m_object;
    bool m_ok = true;
};

} // namespace

std::optional<MediaControlPayload> MediaControlPayload::decode(const QByteArray& report)
{
    const QJsonDocument document = QJsonDocument::fromJson(report);
    // Malformed bytes give a null document, which fails here just as a top-level array does.
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    MediaControlPayload payload;
    MemberReader reader(object);
    reader.read(QLatin1StringView("title"), payload.title);
    reader.read(QLatin1StringView("artist"), payload.artist);
    reader.read(QLatin1StringView("album"), payload.album);
    reader.read(QLatin1StringView("artworkData"), payload.artworkData);
    reader.read(QLatin1StringView("playing"), payload.playing);
    reader.read(QLatin1StringView("duration"), payload.duration);
    reader.read(QLatin1StringView("elapsedTime"), payload.elapsedTime);
    reader.read(QLatin1StringView("playbackRate"), payload.playbackRate);
    reader.read(QLatin1StringView("timestamp"), payload.timestamp);
    reader.read(QLatin1StringView("bundleIdentifier"), payload.bundleIdentifier);
    if (!reader.ok())
        return std::nullopt;
    return payload;
}

} // namespace halvane
