#pragma once

#include <QJsonObject>
#include <QString>

namespace halvane {

// One timed lyric line; `id` is its position in the time-sorted list.
struct LyricLine {
    int id = 0;
    double time = 0;    // seconds from the start of the track
    QString text;

    bool operator==(const LyricLine&) const = default;

    QJsonObject toJson() const
    {
        return {{QStringLiteral("id"), id}, {QStringLiteral("time"), time}, {QStringLiteral("text"), text}};
    }
};

} // namespace halvane
