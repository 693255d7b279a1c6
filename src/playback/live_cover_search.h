#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace halvane {

// The online cover search for a live track. Called on the GUI thread; the
// completion runs exactly once, later, on the GUI thread.
class LiveCoverSearch {
public:
    virtual ~LiveCoverSearch() = default;
    virtual void coverForLiveTrack(const QString& title, const QString& artist, const QString& album,
                                   std::function<void(std::optional<QUrl>)> completion) = 0;
};

} // namespace halvane
