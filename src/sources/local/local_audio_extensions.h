#pragma once

#include <QSet>
#include <QString>

namespace halvane {

// The file extensions of the local music source, in lower case.
struct LocalAudioExtensions final {
    // Files the folder scan reads.
    static const QSet<QString>& supported()
    {
        static const QSet<QString> extensions{
            QStringLiteral("mp3"), QStringLiteral("m4a"), QStringLiteral("flac"),
            QStringLiteral("wav"), QStringLiteral("aiff"), QStringLiteral("aif"),
            QStringLiteral("caf"), QStringLiteral("aac"), QStringLiteral("mp4"),
        };
        return extensions;
    }

    // Files whose tracks carry the quality tag "Lossless".
    static const QSet<QString>& lossless()
    {
        static const QSet<QString> extensions{
            QStringLiteral("flac"), QStringLiteral("wav"), QStringLiteral("aiff"), QStringLiteral("aif"),
        };
        return extensions;
    }
};

} // namespace halvane
