#pragma once

#include <QSet>
#include <QString>

namespace halvane {

// The file extensions (lower case) the local source knows.
struct LocalAudioFormats final {
    // Read as tracks.
    static const QSet<QString>& supportedExtensions();
    // Tracks read from these get the quality tag "Lossless".
    static const QSet<QString>& losslessExtensions();
    // Audio we recognise but cannot read; the scan counts them.
    static const QSet<QString>& unsupportedExtensions();
};

} // namespace halvane
