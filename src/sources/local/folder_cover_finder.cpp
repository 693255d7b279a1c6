/*
 * Keeps only the best cover name seen so far, as a rank and a name, so names may be offered in any
 * order.
 */
#include "sources/local/folder_cover_finder.h"

#include <array>

namespace halvane {

namespace {

// In order of preference.
const std::array<QLatin1StringView, 10> kCoverNames{
    QLatin1StringView("cover.jpg"), QLatin1StringView("cover.jpeg"), QLatin1StringView("cover.png"),
    QLatin1StringView("folder.jpg"), QLatin1StringView("folder.jpeg"), QLatin1StringView("folder.png"),
    QLatin1StringView("front.jpg"), QLatin1StringView("front.png"),
    QLatin1StringView("album.jpg"), QLatin1StringView("album.png"),
};

// The rank is the position in the table, 0 being best; -1 means no cover name.
int rankOf(const QString& fileName)
{
    for (size_t i = 0; i < kCoverNames.size(); ++i) {
        if (fileName.compare(kCoverNames[i], Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

} // namespace

// The limit of 11 is the length of "folder.jpeg"; a longer name added to the table needs a higher
// limit.
void FolderCoverFinder::offer(const QString& fileName)
{
    // Every cover name is short: longer names need no comparison at all.
    if (fileName.size() > 11)
        return;
    const int rank = rankOf(fileName);
    if (rank < 0)
        return;
    // The tie rule makes the result independent of listing order: "Cover.jpg" beats "cover.jpg"
    // whichever comes first.
    if (m_rank < 0 || rank < m_rank || (rank == m_rank && fileName.compare(m_name, Qt::CaseSensitive) < 0)) {
        m_rank = rank;
        m_name = fileName;
    }
}

std::optional<QString> FolderCoverFinder::best() const
{
    if (m_rank < 0)
        return std::nullopt;
    return m_name;
}

} // namespace halvane
