#pragma once

#include "model/lyric_line.h"

#include <QList>
#include <QString>

#include <optional>

namespace halvane {

// The lyrics of a local file: its embedded lyrics tags (ID3 USLT, the MP4
// lyrics atom, Xiph and APE lyrics fields), else a sidecar file beside it
// with the same name and the extension "lrc" (other files beside it, such as
// notes in a ".txt", are never lyrics). Time-tagged LRC
// lines keep their times; plain text is spread evenly over the track.
// Reading touches nothing shared, so it runs on any thread.
class LocalLyricsReader final {
public:
    static constexpr double kMinimumSecondsPerLine = 3.0;
    // A sidecar larger than this is no lyrics file (real ones are a few KB).
    static constexpr qint64 kMaximumSidecarBytes = 4 * 1024 * 1024;

    // None when neither the file nor a sidecar gives a line.
    static std::optional<QList<LyricLine>> readEmbeddedLyrics(const QString& filePath, double duration);

    // LRC lines when the text has any, else its non-empty lines spread from
    // 0 s over the duration, never closer than 3 s apart.
    static QList<LyricLine> lyricsFromEmbeddedText(const QString& text, double duration);

    // The time-tagged lines of an LRC text, sorted by time (stable), ids
    // numbered from 0. A line with several tags gives one entry per tag;
    // lines without a tag, or with no text after the last tag, give none.
    static QList<LyricLine> parseLRC(const QString& text);

    // The sidecar file looked at for an audio file.
    static QString sidecarPath(const QString& filePath);
};

} // namespace halvane
