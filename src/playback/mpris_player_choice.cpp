/*
 * Picks one player out of each batch of readings by remembering, per bus name, the batch number in
 * which it last began to play or last changed. choose() counts the batch, lets note() update the
 * histories, drops players that are gone and takes the maximum under isBefore(). The histories
 * have to be current before the comparison, because isBefore() ranks by them.
 */
#include "playback/mpris_player_choice.h"

#include <QSet>

#include <algorithm>

namespace halvane {

void MprisPlayerChoice::note(const MprisPlayerReading& player)
{
    const QString key = player.changeKey();
    const bool playing = player.isPlaying();
    const auto found = m_history.find(player.busName);
    if (found == m_history.end()) {
        m_history.insert(player.busName, History{playing ? m_reading : 0, m_reading, key, playing});
        return;
    }
    History& history = *found;
    // Only the move from not playing to playing counts, so a track change inside a playing player
    // does not lift it above one that started later.
    if (playing && !history.playing)
        history.startedPlaying = m_reading;
    if (key != history.changeKey)
        history.changed = m_reading;
    history.changeKey = key;
    history.playing = playing;
}

// Whether `a` ranks below `b`.
bool MprisPlayerChoice::isBefore(const MprisPlayerReading& a, const MprisPlayerReading& b) const
{
    if (a.isPlaying() != b.isPlaying())
        return !a.isPlaying();
    const History ha = m_history.value(a.busName);
    const History hb = m_history.value(b.busName);
    const quint64 rankA = a.isPlaying() ? ha.startedPlaying : ha.changed;
    const quint64 rankB = a.isPlaying() ? hb.startedPlaying : hb.changed;
    if (rankA != rankB)
        return rankA < rankB;
    if ((a.busName == m_followed) != (b.busName == m_followed))
        return b.busName == m_followed;
    return a.busName < b.busName;
}

std::optional<MprisPlayerReading> MprisPlayerChoice::choose(const QList<MprisPlayerReading>& players)
{
    ++m_reading;
    QSet<QString> present;
    for (const MprisPlayerReading& player : players) {
        present.insert(player.busName);
        note(player);
    }
    // A player that quits and later returns under the same bus name therefore starts with a fresh
    // history.
    m_history.removeIf([&present](const auto& entry) { return !present.contains(entry.key()); });
    if (players.isEmpty()) {
        m_followed.clear();
        return std::nullopt;
    }
    const auto best = std::max_element(players.cbegin(), players.cend(),
                                       [this](const auto& a, const auto& b) { return isBefore(a, b); });
    m_followed = best->busName;
    return *best;
}

} // namespace halvane
