/*
 * Fetches the playlists, picks one and reads its tracks page by page, reporting progress through
 * callbacks as it goes. Each wait on the client is followed by a check that the sync is still
 * wanted, and a superseded one returns an empty result without further reports. The result carries
 * an outcome that the caller turns into a shelf update or a failure message. Listeners hear of the
 * list and the choice before any track is read.
 */
#include "sources/netease/netease_library_sync.h"

#include "sources/netease/netease_cli_client.h"
#include "sources/netease/netease_cli_reader.h"

namespace halvane {

// The progress and currency callbacks are called without a test, so both must be set; the two
// listeners may be empty.
NetEaseLibrarySync::NetEaseLibrarySync(NetEaseCliClient& client, ProgressCallback progress, CurrentCheck isCurrent,
                                       Listeners listeners)
    : m_client(client), m_progress(std::move(progress)), m_isCurrent(std::move(isCurrent)),
      m_listeners(std::move(listeners))
{
}

QCoro::Task<NetEaseSyncResult> NetEaseLibrarySync::run(std::optional<QString> requestedPlaylistId,
                                                       QList<NetEasePlaylistSummary> knownPlaylists,
                                                       QString selectedPlaylistId)
{
    NetEaseSyncResult result;
    result.playlists = co_await m_client.fetchPlaylists();
    if (!m_isCurrent())
        co_return NetEaseSyncResult{};
    if (!result.playlists.isEmpty() && m_listeners.playlistsFetched)
        m_listeners.playlistsFetched(result.playlists);
    // A failed or empty fetch falls back to the playlists already known, and the listener is not
    // told, so an empty list never replaces them.
    const QList<NetEasePlaylistSummary>& candidates = result.playlists.isEmpty() ? knownPlaylists : result.playlists;
    result.chosen = pickPlaylist(candidates, requestedPlaylistId, selectedPlaylistId);
    if (!result.chosen) {
        result.outcome = NetEaseSyncResult::Outcome::noPlaylist;
        m_progress(noPlaylistText());
        co_return result;
    }

    const NetEasePlaylistSummary chosen = *result.chosen;
    if (m_listeners.playlistChosen)
        m_listeners.playlistChosen(chosen);
    // The two-argument arg() fills both places in one pass, so a playlist name containing "%2" is
    // not mistaken for a placeholder.
    m_progress(QStringLiteral("正在搬运《%1》（共 %2 首）...").arg(chosen.name, QString::number(chosen.trackCount)));
    // At least 1, so a playlist that reports no tracks still has one page requested.
    const int total = qMax(chosen.trackCount, 1);
    for (int offset = 0;; offset += kPageSize) {
        m_progress(QStringLiteral("正在上架唱片 %1 / %2...").arg(QString::number(qMin(total, offset + kPageSize)), QString::number(total)));
        const NetEaseTrackPage page = co_await m_client.fetchTracksPage(chosen.id, kPageSize, offset);
        if (!m_isCurrent())
            co_return NetEaseSyncResult{};
        if (page.timedOut()) {
            // A hung tool is a failure, not the end of the list.
            result.tracks.clear();
            break;
        }
        result.tracks += page.tracks;
        // With pages of 100 and a total of 250, offsets 0, 100 and 200 are read; at 200 the sum
        // 300 passes the total. A total of 200 stops after offset 100, with no extra empty
        // request. The offset cap bounds the loop whatever the count says.
        if (page.tracks.size() < kPageSize || offset + kPageSize >= total || offset >= kLastPageOffset)
            break;
    }

    // Covers a timeout on any page, which discarded the earlier ones, and a read that brought no
    // tracks.
    if (result.tracks.isEmpty()) {
        result.outcome = NetEaseSyncResult::Outcome::fetchFailed;
        m_progress(fetchFailedText());
    } else {
        result.outcome = NetEaseSyncResult::Outcome::shelved;
    }
    co_return result;
}

// Tries the requested id, the current selection, the liked songs, then the first entry. An id that
// is not in the list falls through to the next choice, so none is returned only for an empty list.
std::optional<NetEasePlaylistSummary> NetEaseLibrarySync::pickPlaylist(const QList<NetEasePlaylistSummary>& playlists,
                                                                       const std::optional<QString>& requestedId,
                                                                       const QString& selectedId)
{
    auto firstWhere = [&](auto&& accept) -> std::optional<NetEasePlaylistSummary> {
        for (const NetEasePlaylistSummary& playlist : playlists) {
            if (accept(playlist))
                return playlist;
        }
        return std::nullopt;
    };
    if (requestedId) {
        if (auto found = firstWhere([&](const auto& p) { return p.id == *requestedId; }))
            return found;
    }
    if (!selectedId.isEmpty()) {
        if (auto found = firstWhere([&](const auto& p) { return p.id == selectedId; }))
            return found;
    }
    if (auto liked = firstWhere([](const auto& p) { return p.specialType == NetEaseCliReader::kLikedSongsType; }))
        return liked;
    if (playlists.isEmpty())
        return std::nullopt;
    return playlists.first();
}

// Passed as a function to the run's shelve(), which supplies the two counts.
QString NetEaseLibrarySync::shelvedText(qsizetype trackCount, qsizetype recordCount)
{
    return QStringLiteral("已上架 %1 首歌曲（%2 张唱片）").arg(QString::number(trackCount), QString::number(recordCount));
}

QString NetEaseLibrarySync::noPlaylistText()
{
    return QStringLiteral("未找到可同步的歌单，请确认已登录 ncm-cli");
}

QString NetEaseLibrarySync::fetchFailedText()
{
    return QStringLiteral("拉取歌单失败，请检查网络或 ncm-cli 登录状态");
}

} // namespace halvane
