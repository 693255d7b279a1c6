/*
 * Builds the lyrics card's texts and picks row looks, without state.
 */
#include "widget/card_back_model.h"

#include "model/track_info.h"

namespace halvane::CardBackModel {

QString metaLine(const TrackInfo& track)
{
    const QString dot = QStringLiteral(" · ");
    return track.artist + dot + track.year + dot + track.genre;
}

// Trimming serves the blank test alone; the quoted text keeps its spaces.
std::optional<QString> hotCommentText(const QString& hotComment)
{
    if (hotComment.trimmed().isEmpty())
        return std::nullopt;
    return QStringLiteral("「") + hotComment + QStringLiteral("」");
}

RowStyle rowStyle(RowKind kind, bool current)
{
    // Rows that are not current are fainter in synced lyrics, 0.45 against 0.55.
    if (kind == RowKind::synced)
        return current ? RowStyle{13, true, 1} : RowStyle{11.5, false, 0.45};
    return current ? RowStyle{12.5, true, 1} : RowStyle{11.5, false, 0.55};
}

} // namespace halvane::CardBackModel
