#pragma once

#include "library/player_reader.h"

namespace halvane {

class AppleMusicSource;

// The Apple Music player as the views read it: its own clock (the length as
// published, also while 0), the title the engine is believed to play and
// the engine's stopped report.
class AppleMusicPlayerReader final : public PlayerReader {
    Q_OBJECT

public:
    explicit AppleMusicPlayerReader(AppleMusicSource& provider, QObject* parent = nullptr);

    PlayerReading reading() const override;

private:
    AppleMusicSource& m_provider;
};

} // namespace halvane
