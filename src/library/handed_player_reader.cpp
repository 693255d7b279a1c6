/*
 * Relays changed() from whichever reader is handed in and answers reading() from it.
 */
#include "library/handed_player_reader.h"

namespace halvane {

void HandedPlayerReader::hand(const PlayerReader* reader)
{
    if (reader == m_reader)
        return;
    if (m_reader)
        disconnect(m_reader, nullptr, this, nullptr);
    m_reader = reader;
    if (reader) {
        connect(reader, &PlayerReader::changed, this, &PlayerReader::changed);
        // QPointers are cleared before destroyed is emitted, so listeners calling reading() get
        // zeros.
        connect(reader, &QObject::destroyed, this, &PlayerReader::changed);
    }
    Q_EMIT changed();
}

PlayerReading HandedPlayerReader::reading() const
{
    return m_reader ? m_reader->reading() : PlayerReading{};
}

} // namespace halvane
