#pragma once

#include "model/library_track.h"

#include <QString>

#include <optional>

namespace halvane {

// What the Apple Music provider reads of the record store. GUI thread only.
class AppleMusicStoreAccess {
public:
    virtual ~AppleMusicStoreAccess() = default;

    // The store's active source is Apple Music.
    virtual bool isAppleMusicActive() const = 0;
    // The first shelf track with this id.
    virtual std::optional<LibraryTrack> shelfTrack(const QString& id) const = 0;
};

} // namespace halvane
