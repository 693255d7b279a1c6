#pragma once

#include <QString>

#include <optional>

namespace halvane {

// The Music app's answer to the state poll, "state|||position|||duration|||name".
struct MusicAppPollReply {
    static inline const QString kSeparator = QStringLiteral("|||");

    QString state;                   // lower-cased ("playing", "paused", "stopped", ...)
    std::optional<double> position;  // seconds; none unless a finite plain decimal
    std::optional<double> duration;  // seconds; none unless a finite plain decimal
    QString name;                    // cut at a further separator inside it

    // None for an absent or empty reply, or one with fewer than four parts.
    static std::optional<MusicAppPollReply> parse(const std::optional<QString>& output);

    bool operator==(const MusicAppPollReply&) const = default;
};

// A decimal number written with a point and nothing around it ("12.5",
// "-3", "1e3"); none for "12,5", " 12.5", "", or anything else.
std::optional<double> parsePlainDecimal(const QString& text);

} // namespace halvane
