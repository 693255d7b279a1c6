#pragma once

#include <QString>

#include <optional>

namespace halvane {

struct TrackInfo;

// The lyrics card's texts and row looks that do not depend on drawing.
namespace CardBackModel {

// "artist · year · genre"; empty parts keep their separators.
QString metaLine(const TrackInfo& track);

// The hot comment box's text ("「" + the comment as given + "」"), or
// nothing when the comment is blank.
std::optional<QString> hotCommentText(const QString& hotComment);

// How a lyric row looks.
enum class RowKind { synced, plain };
struct RowStyle {
    double pointSize = 11.5;
    bool semibold = false;
    double whiteOpacity = 1;

    bool operator==(const RowStyle&) const = default;
};
RowStyle rowStyle(RowKind kind, bool current);

// Synced rows ease into their new look over this long; plain rows jump.
constexpr int kSyncedRowAnimationMs = 200;
// The current row glides to the middle over this long.
constexpr int kFollowScrollMs = 350;
// At most this many text lines per row.
constexpr int kRowMaxLines = 2;
constexpr int kHotCommentMaxLines = 3;

} // namespace CardBackModel

} // namespace halvane
