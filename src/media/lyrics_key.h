#pragma once

#include <QString>
#include <QStringView>

namespace halvane {

// The text rules of the lyrics lookup: the cleaned title, the
// normalized text and the cache key made of them. Pure functions, callable
// from any thread.
class LyricsKey final {
public:
    // Removes every bracketed part — "(", "[", "（" or "【" up to the first
    // ")", "]", "）" or "】", with the white space before it — then trims
    // white space and line breaks at both ends.
    static QString cleanTitle(const QString& title);

    // "Hant-Hans", lower case, then only the letters, marks and digits of
    // every script (Unicode categories L*, M* and N*).
    static QString normalize(const QString& text);

    // normalize(cleanTitle(title)) + "::" + normalize(artist); empty when the
    // title part is empty.
    static QString cacheKey(const QString& title, const QString& artist);

    // Unicode white space (QChar::isSpace: spaces of every kind, tabs, line
    // and paragraph breaks).
    static QString trimWhiteSpace(const QString& text);

    // Trims spaces and tabs only (Unicode space separators and U+0009).
    static QStringView trimSpacesAndTabs(QStringView text);
};

} // namespace halvane
