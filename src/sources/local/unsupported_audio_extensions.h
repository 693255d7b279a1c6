#pragma once

#include <QSet>
#include <QString>

namespace halvane {

// Audio formats (lower-case extensions) that the local source recognises but
// cannot read; the folder scan counts such files. The readable ones are
// LocalAudioExtensions::supported().
struct UnsupportedAudioExtensions final {
    static const QSet<QString>& all();
};

} // namespace halvane
