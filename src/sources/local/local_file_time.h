#pragma once

#include <QString>

#include <optional>

namespace halvane {

// The file's content modification time in milliseconds since 1970 (fraction
// cut off), or nothing when it cannot be read. A local track's `addTime` is
// this value, and a rescan reuses a track only while the two still agree, so
// both places must take it from here.
std::optional<qint64> contentModificationMs(const QString& filePath);

} // namespace halvane
