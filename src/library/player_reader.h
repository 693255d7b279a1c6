#pragma once

#include "model/player_reading.h"

#include <QObject>

namespace halvane {

// A player's published playback state: each library source has one, read by
// every view that shows or acts on the active source's playback. GUI thread
// only.
class PlayerReader : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~PlayerReader() override = default;

    virtual PlayerReading reading() const = 0;

Q_SIGNALS:
    // Any value of the reading may have changed.
    void changed();
};

} // namespace halvane
