#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace halvane {

// The report of `media-control get`. Every member may be absent (missing or
// null); a member of another JSON type makes the whole report unreadable.
struct MediaControlPayload {
    std::optional<QString> title;
    std::optional<QString> artist;
    std::optional<QString> album;
    std::optional<QString> artworkData;       // Base64
    std::optional<bool> playing;
    std::optional<double> duration;           // seconds
    std::optional<double> elapsedTime;        // seconds, taken at `timestamp`
    std::optional<double> playbackRate;
    std::optional<QString> timestamp;         // ISO 8601
    std::optional<QString> bundleIdentifier;

    // Nothing when the bytes are not a JSON object of the shape above.
    static std::optional<MediaControlPayload> decode(const QByteArray& report);
};

} // namespace halvane
