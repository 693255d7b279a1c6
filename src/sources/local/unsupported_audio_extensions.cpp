/*
 * Keeps the extensions in one function-local static set, built on the first call and returned by
 * reference from then on.
 */
#include "sources/local/unsupported_audio_extensions.h"

namespace halvane {

const QSet<QString>& UnsupportedAudioExtensions::all()
{
    static const QSet<QString> extensions{
        QStringLiteral("ape"), QStringLiteral("ogg"), QStringLiteral("opus"), QStringLiteral("wma"),
        QStringLiteral("dsf"), QStringLiteral("dff"), QStringLiteral("wv"),
    };
    return extensions;
}

} // namespace halvane
