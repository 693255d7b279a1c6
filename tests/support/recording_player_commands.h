#pragma once

#include "library/player_commands.h"

#include <QStringList>

namespace halvane::test {

// Player commands that only keep what they were told, as "step 1",
// "toggle play <id>", "toggle pause <id>", "start <id>", "noted <id>" and
// "forget"; `starts` says whether the player is handed each shown record.
class RecordingPlayerCommands final : public PlayerCommands {
public:
    explicit RecordingPlayerCommands(bool starts = false) : m_starts(starts) {}

    QStringList calls;

    void step(int delta) override { calls.append(QStringLiteral("step %1").arg(delta)); }
    void toggle(bool play, const TrackInfo& shown) override
    {
        calls.append((play ? QStringLiteral("toggle play ") : QStringLiteral("toggle pause ")) + shown.id);
    }
    bool startsShownTracks() const override { return m_starts; }
    void start(const TrackInfo& track) override { calls.append(QStringLiteral("start ") + track.id); }
    void noteStarted(const TrackInfo& track) override { calls.append(QStringLiteral("noted ") + track.id); }
    void forgetStarted() override { calls.append(QStringLiteral("forget")); }

private:
    bool m_starts;
};

} // namespace halvane::test
