/*
 * Fixed sets built on first use and returned by reference for the life of the program. Entries are
 * matched case-sensitively and have no leading dot, so lower-case an extension and strip its dot
 * before looking it up.
 */
#include "sources/local/local_audio_formats.h"

namespace halvane {

const QSet<QString>& LocalAudioFormats::supportedExtensions()
{
    static const QSet<QString> extensions{
        QStringLiteral("mp3"), QStringLiteral("m4a"), QStringLiteral("flac"),
        QStringLiteral("wav"), QStringLiteral("aiff"), QStringLiteral("aif"),
        QStringLiteral("caf"), QStringLiteral("aac"), QStringLiteral("mp4"),
    };
    return extensions;
}

// A subset of the supported set. "m4a" and "caf" are absent; such containers can hold lossy or
// lossless audio.
const QSet<QString>& LocalAudioFormats::losslessExtensions()
{
    static const QSet<QString> extensions{
        QStringLiteral("flac"), QStringLiteral("wav"), QStringLiteral("aiff"), QStringLiteral("aif"),
    };
    return extensions;
}

// Shares no entry with the supported set; a format that becomes readable has to move, not be
// copied.
const QSet<QString>& LocalAudioFormats::unsupportedExtensions()
{
    static const QSet<QString> extensions{
        QStringLiteral("ape"), QStringLiteral("ogg"), QStringLiteral("opus"), QStringLiteral("wma"),
        QStringLiteral("dsf"), QStringLiteral("dff"), QStringLiteral("wv"),
    };
    return extensions;
}

} // namespace halvane
