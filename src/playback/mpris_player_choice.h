#pragma once

#include "playback/mpris_player_reading.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace halvane {

// Which of the MPRIS players to follow, from one reading of all of them to
// the next: the playing one; of several playing, the one that started
// playing last; when none plays, the one that changed last. A tie (players
// seen for the first time in the same reading) keeps the player followed
// before, else goes to the bus name that sorts last. Not thread-safe.
class MprisPlayerChoice final {
public:
    // Notes this reading of every player (players missing from it have
    // quit) and gives the one to follow; nothing when there is none.
    std::optional<MprisPlayerReading> choose(const QList<MprisPlayerReading>& players);

private:
    struct History {
        quint64 startedPlaying = 0;   // the reading in which it last began to play
        quint64 changed = 0;          // the reading in which its state or track last changed
        QString changeKey;
        bool playing = false;
    };

    void note(const MprisPlayerReading& player);
    bool isBefore(const MprisPlayerReading& a, const MprisPlayerReading& b) const;

    QHash<QString, History> m_history;
    QString m_followed;
    quint64 m_reading = 0;
};

} // namespace halvane
