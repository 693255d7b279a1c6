/*
 * Builds AppleScript source as plain text and runs none of it. The short player commands share one
 * prefix that makes them do nothing while Music is closed, whereas the state, poll and lookup
 * scripts address Music directly and can launch it. Text from outside passes through the escaping
 * step before it is set between quotes, and a text that cannot be escaped means no script at all.
 * Nothing is shared between calls except the poll script, which is constant.
 */
#include "sources/apple_music/music_app_scripts.h"

#include <QStringList>

#include <array>
#include <charconv>

namespace halvane {

namespace {

// Safe to call during static initialization (no namespace-scope objects).
QString whenRunning()
{
    // This is the one-line form of "if", which needs no "end if", so exactly one statement may
    // follow. The trailing space separates it from that statement.
    return QStringLiteral("if application \"Music\" is running then tell application \"Music\" to ");
}

// Adds the outer quotes only; the argument must already have gone through escape().
QString quoted(const QString& escaped)
{
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// Tries five searches from strictest to loosest: library by name, artist and album; library by
// name and artist; playlists by name and artist; library by name and album; playlists by name
// alone. A search without a match raises an error that its "try" swallows, so targetTrack stays
// "missing value" and the next search runs.
QString lookupLines(const QString& title, const QString& artist, const QString& album)
{
    const QString byName = QStringLiteral("whose name is ") + quoted(title);
    const QString byArtist = QStringLiteral(" and artist is ") + quoted(artist);
    const QString byAlbum = QStringLiteral(" and album is ") + quoted(album);
    const QString inLibrary = QStringLiteral("set targetTrack to first track of library playlist 1 ");
    // Here p is the loop variable of the "repeat" blocks, so this piece works only inside one.
    // "exit repeat" follows it and is reached only when the assignment succeeded, which stops at
    // the first playlist with a match.
    const QString inPlaylist = QStringLiteral("set targetTrack to first track of p ");
    const QStringList lines = {
        QStringLiteral("tell application \"Music\""),
        QStringLiteral("    set targetTrack to missing value"),
        QStringLiteral("    try"),
        QStringLiteral("        ") + inLibrary + byName + byArtist + byAlbum,
        QStringLiteral("    end try"),
        QStringLiteral("    if targetTrack is missing value then"),
        QStringLiteral("        try"),
        QStringLiteral("            ") + inLibrary + byName + byArtist,
        QStringLiteral("        end try"),
        QStringLiteral("    end if"),
        QStringLiteral("    if targetTrack is missing value then"),
        QStringLiteral("        repeat with p in every playlist"),
        QStringLiteral("            try"),
        QStringLiteral("                ") + inPlaylist + byName + byArtist,
        QStringLiteral("                exit repeat"),
        QStringLiteral("            end try"),
        QStringLiteral("        end repeat"),
        QStringLiteral("    end if"),
        QStringLiteral("    if targetTrack is missing value then"),
        QStringLiteral("        try"),
        QStringLiteral("            ") + inLibrary + byName + byAlbum,
        QStringLiteral("        end try"),
        QStringLiteral("    end if"),
        QStringLiteral("    if targetTrack is missing value then"),
        QStringLiteral("        repeat with p in every playlist"),
        QStringLiteral("            try"),
        QStringLiteral("                ") + inPlaylist + byName,
        QStringLiteral("                exit repeat"),
        QStringLiteral("            end try"),
        QStringLiteral("        end repeat"),
        QStringLiteral("    end if"),
        QStringLiteral("    if targetTrack is not missing value then"),
        QStringLiteral("        play targetTrack with once"),
        QStringLiteral("        return \"ok\""),
        QStringLiteral("    end if"),
        QStringLiteral("    return \"not_found\""),
        QStringLiteral("end tell"),
    };
    return lines.join(QLatin1Char('\n'));
}

} // namespace

std::optional<QString> MusicAppScripts::escape(const QString& text)
{
    if (text.contains(QChar(u'\0')))
        return std::nullopt;
    QString escaped = text;
    // Backslashes must go first. For a"b the result is a\"b; in the other order the backslash
    // added for the quote would itself be doubled, and the quote would end the string.
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return escaped;
}

QString MusicAppScripts::pause()
{
    return whenRunning() + QStringLiteral("pause");
}

QString MusicAppScripts::command(const QString& word)
{
    // The word goes into the script as it is, without escaping, so pass fixed command words only.
    return whenRunning() + word;
}

QString MusicAppScripts::setPosition(double seconds)
{
    return whenRunning() + QStringLiteral("set player position to ") + formatSeconds(seconds);
}

QString MusicAppScripts::playerState()
{
    return QStringLiteral("tell application \"Music\" to return (player state as text)");
}

QString MusicAppScripts::poll()
{
    // Built on the first call and shared by later ones. Duration and name each have their own
    // "try" with a default, so a track lacking one still gives four fields. The name comes last: a
    // title that contains "|||" adds separators only after the third, and the first three fields
    // still split correctly.
    static const QString script = QStringList{
        QStringLiteral("tell application \"Music\""),
        QStringLiteral("    if player state is stopped then return \"stopped|||0|||0|||\""),
        QStringLiteral("    set pState to (player state as text)"),
        QStringLiteral("    set pPos to (player position as text)"),
        QStringLiteral("    set pDur to \"0\""),
        QStringLiteral("    set pName to \"\""),
        QStringLiteral("    try"),
        QStringLiteral("        set pDur to ((duration of current track) as text)"),
        QStringLiteral("    end try"),
        QStringLiteral("    try"),
        QStringLiteral("        set pName to (name of current track as text)"),
        QStringLiteral("    end try"),
        QStringLiteral("    return pState & \"|||\" & pPos & \"|||\" & pDur & \"|||\" & pName"),
        QStringLiteral("end tell"),
    }.join(QLatin1Char('\n'));
    return script;
}

std::optional<QString> MusicAppScripts::playByLookup(const QString& title, const QString& artist, const QString& album)
{
    const std::optional<QString> safeTitle = escape(title);
    const std::optional<QString> safeArtist = escape(artist);
    const std::optional<QString> safeAlbum = escape(album);
    // One failing text drops the whole script. An empty text does not fail: its filter then asks
    // for tracks where that field is empty.
    if (!safeTitle || !safeArtist || !safeAlbum)
        return std::nullopt;
    return lookupLines(*safeTitle, *safeArtist, *safeAlbum);
}

QString MusicAppScripts::formatSeconds(double seconds)
{
    // The shortest form of a double needs at most 24 characters, so 32 suffice. to_chars ignores
    // the locale and writes no terminating zero, hence the explicit length below.
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), seconds);
    QString text = QString::fromLatin1(buffer.data(), int(result.ptr - buffer.data()));
    // A whole number comes out without a point, so 120 becomes "120.0", while "83.5" stays. An
    // exponent form such as "1e+05" is left alone, because ".0" after it would not be a number.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

} // namespace halvane
