#pragma once

#include <QString>

#include <optional>

namespace halvane {

// One playlist of any source (every source uses this type).
struct NetEasePlaylistSummary {
    QString id;
    qint64 originalId = 0;
    QString name;
    int trackCount = 0;
    int specialType = 0;                // 5: a source's all-tracks or liked-songs entry
    std::optional<QString> coverURL;

    bool operator==(const NetEasePlaylistSummary&) const = default;
};

} // namespace halvane
