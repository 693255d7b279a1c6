/*
 * Looks for lyrics in a file's metadata items, in their order, and then in the sidecar, stopping
 * at the first source that gives a line. Both kinds of text go through lyricsFromEmbeddedText,
 * which tries LRC first and otherwise gives plain lines evenly spaced times. Internally an empty
 * list becomes no value, so callers get either at least one line or nothing.
 */
#include "sources/local/local_lyrics_reader.h"

#include "model/text_lines.h"
#include "media/lrc_parser.h"
#include "platform/bounded_file.h"

#include "sources/local/local_audio_asset.h"
#include "sources/local/local_lyrics_text_decoder.h"


#include <algorithm>
#include <cmath>

namespace halvane {

namespace {

const QString kSidecarExtension = QStringLiteral("lrc");

// The standard ID3 unsynchronised-lyrics frame and the MP4 lyrics atom.
const QString kId3LyricsIdentifier = QStringLiteral("id3/USLT");
const QString kMp4LyricsIdentifier = QStringLiteral("itsk/%A9lyr");

QStringList splitLines(const QString& text)
{
    return splitAtLineBreaks(text);
}

// Ignores case and accepts partial names, so a field called LYRICS passes too. The identifier
// needs only "lyr" in it, the key the longer "lyric".
bool isLyricsItem(const LocalMetadataItem& item)
{
    const QString identifier = item.identifier.toLower();
    return item.identifier == kId3LyricsIdentifier || item.identifier == kMp4LyricsIdentifier
        || identifier.contains(u"uslt") || identifier.contains(u"lyr") || item.key.toLower().contains(u"lyric");
}

std::optional<QList<LyricLine>> nonEmpty(QList<LyricLine> lines)
{
    if (lines.isEmpty())
        return std::nullopt;
    return lines;
}

std::optional<QList<LyricLine>> readSidecar(const QString& filePath, double duration)
{
    // Only a regular file is read: a folder or a pipe is no lyrics file.
    const QString path = LocalLyricsReader::sidecarPath(filePath);
    const std::optional<QByteArray> bytes = BoundedFile::read(path, LocalLyricsReader::kMaximumSidecarBytes);
    if (!bytes)
        return std::nullopt;
    const std::optional<QString> text = LocalLyricsTextDecoder::decode(*bytes);
    if (!text || text->isEmpty())
        return std::nullopt;
    return nonEmpty(LocalLyricsReader::lyricsFromEmbeddedText(*text, duration));
}

} // namespace

QList<LyricLine> LocalLyricsReader::parseLRC(const QString& text)
{
    return LrcParser::parse(text, LrcParser::FractionMark::pointOrColon);
}

QList<LyricLine> LocalLyricsReader::lyricsFromEmbeddedText(const QString& text, double duration)
{
    QList<LyricLine> timed = parseLRC(text);
    // One timed line is enough to treat the whole text as LRC; its untagged lines are then
    // dropped, not spread.
    if (!timed.isEmpty())
        return timed;

    QStringList texts;
    for (const QString& line : splitLines(text)) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            texts.append(trimmed);
    }
    const auto count = static_cast<double>(texts.size());
    // Must come before the division by count below.
    if (texts.isEmpty())
        return {};
    // Ten lines over 200 s start 20 s apart, the last at 180 s. Over 20 s the 3 s minimum wins:
    // the span becomes 30 s and the last line starts at 27 s, past the track's end. A zero
    // duration also takes the minimum.
    const double span = duration > kMinimumSecondsPerLine * count ? duration : kMinimumSecondsPerLine * count;
    const double step = span / count;
    QList<LyricLine> lines;
    for (int i = 0; i < texts.size(); ++i)
        lines.append({i, i * step, texts.at(i)});
    return lines;
}

QString LocalLyricsReader::sidecarPath(const QString& filePath)
{
    // Cut as text, so a path text of either form (see NativePath) keeps it:
    // the extension is plain ASCII in both.
    const qsizetype nameStart = filePath.lastIndexOf(u'/') + 1;
    const qsizetype dot = filePath.lastIndexOf(u'.');
    // The dot must lie after the name's first character. "/m/v1.2/song" has its last dot in a
    // folder and becomes "/m/v1.2/song.lrc"; "/m/.flac" keeps its whole name and becomes
    // "/m/.flac.lrc".
    const QString stem = dot > nameStart ? filePath.left(dot) : filePath;
    return stem + u'.' + kSidecarExtension;
}

std::optional<QList<LyricLine>> LocalLyricsReader::readEmbeddedLyrics(const QString& filePath, double duration)
{
    const LocalAudioAsset asset = LocalAudioAsset::open(filePath);
    for (const auto& item : asset.metadata()) {
        if (!isLyricsItem(item) || !item.stringValue || item.stringValue->trimmed().isEmpty())
            continue;
        if (auto lines = nonEmpty(lyricsFromEmbeddedText(*item.stringValue, duration)))
            return lines;
    }
    return readSidecar(filePath, duration);
}

} // namespace halvane
