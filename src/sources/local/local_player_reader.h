#pragma once

#include "library/player_reader.h"

namespace halvane {

class LocalMusicSource;

// The local file player as the views read it. Its length is the file's, or
// the track's while the file reports none; before a file has played it
// reads no time at all.
class LocalPlayerReader final : public PlayerReader {
    Q_OBJECT

public:
    explicit LocalPlayerReader(LocalMusicSource& provider, QObject* parent = nullptr);

    PlayerReading reading() const override;

private:
    LocalMusicSource& m_provider;
};

} // namespace halvane
