#pragma once

#include "library/player_reader.h"

#include <QPointer>

namespace halvane {

// A reader that passes on another reader handed in later (the now-playing
// controller's, which comes and goes with the controller); reads all zero
// while none is handed.
class HandedPlayerReader final : public PlayerReader {
    Q_OBJECT

public:
    using PlayerReader::PlayerReader;

    // Follows `reader` (not owned; may be null) from now on.
    void hand(const PlayerReader* reader);

    PlayerReading reading() const override;

private:
    QPointer<const PlayerReader> m_reader;
};

} // namespace halvane
