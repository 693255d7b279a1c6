#pragma once

#include <QString>

#include <optional>

namespace halvane {

// The AppleScript texts sent to the Music app, exactly as the app expects
// them: lines joined by a single line feed, space indentation, no line feed
// after the last line. Pure functions, any thread.
namespace MusicAppScripts {

// `text` made safe between double quotes of an AppleScript string: every
// backslash doubled, then every double quote preceded by a backslash. None
// when the text cannot travel in a script at all (it holds a NUL).
std::optional<QString> escape(const QString& text);

// Pauses the Music app when it runs.
QString pause();
// "play" or "pause" to the Music app when it runs.
QString command(const QString& word);
// Moves the Music app's player to `seconds` (finite) when it runs.
QString setPosition(double seconds);
// Answers the player state as text ("playing", "paused", "stopped", ...).
QString playerState();
// Answers "state|||position|||duration|||name"; "stopped|||0|||0|||" when
// the player is stopped.
QString poll();
// Finds the song in the library (name, artist, album; then fewer fields;
// then in any playlist), plays it once and answers "ok", else "not_found".
// None when one of the texts cannot be put into a script.
std::optional<QString> playByLookup(const QString& title, const QString& artist, const QString& album);

// The shortest decimal text that reads back as `seconds`, with at least one
// digit after the point ("83.5", "120.0").
QString formatSeconds(double seconds);

} // namespace MusicAppScripts

} // namespace halvane
