#include "playback/media_control_payload.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace halvane {

namespace {

// Reads one optional member; false when it has the wrong type.
class MemberReader {
public:
    explicit MemberReader(const QJsonObject& object) : m_object(object) {}

    bool ok() const { return m_ok; }

    void read(QLatin1StringView key, std::optional<QString>& field)
    {
        const QJsonValue value = m_object.value(key);
        if (value.isString())
            field = value.toString();
        else
            check(value);
    }

    void read(QLatin1StringView key, std::optional<double>& field)
    {
        const QJsonValue value = m_object.value(key);
        if (value.isDouble())
            field = value.toDouble();
        else
            check(value);
    }

    void read(QLatin1StringView key, std::optional<bool>& field)
    {
        const QJsonValue value = m_object.value(key);
        if (value.isBool())
            field = value.toBool();
        else
            check(value);
    }

private:
    void check(const QJsonValue& value)
    {
        if (!value.isUndefined() && !value.isNull())
            m_ok = false;
    }

    const QJsonObject& m_object;
    bool m_ok = true;
};

} // namespace

std::optional<MediaControlPayload> MediaControlPayload::decode(const QByteArray& report)
{
    const QJsonDocument document = QJsonDocument::fromJson(report);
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
