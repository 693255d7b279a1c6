#pragma once

#include "model/genre_shelf.h"

#include <QString>

namespace halvane {

// Pure text rules that file tracks onto shelves; callable from any thread.

// The shelf for a track by keywords of its title, artist and album; `pop`
// when nothing else fits. Never `all`.
GenreShelf classifyGenre(const QString& title, const QString& artist, const QString& album);

// True when any character is hiragana or katakana (U+3040 to U+30FF).
bool containsKana(const QString& text);

// The shelf for an online store's genre name.
GenreShelf mapITunesGenre(const QString& genreName, const QString& artist);

// Trimmed, lower-cased, white-space runs collapsed to one blank.
QString normalizeTitle(const QString& text);

// Both titles non-empty after normalising, and one contains the other.
bool fuzzyTitleMatch(const QString& a, const QString& b);

} // namespace halvane
