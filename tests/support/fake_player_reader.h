#pragma once

#include "library/player_reader.h"

namespace halvane::test {

// A player reader that reads what it was last given.
class FakePlayerReader final : public PlayerReader {
public:
    void set(const PlayerReading& value)
    {
        m_value = value;
        Q_EMIT changed();
    }
    PlayerReading reading() const override { return m_value; }

private:
    PlayerReading m_value;
};

} // namespace halvane::test
