#pragma once

#include <QString>

namespace halvane {

// The artist and title guessed from an audio file's name.
struct ParsedFileName {
    QString artist;    // may be empty
    QString title;

    bool operator==(const ParsedFileName&) const = default;
};

class LocalFileNameParser final {
public:
    // `baseName` is the last path component without its extension. "+" is
    // read as a blank ("+-+" as " - "), a leading track number of one to
    // three digits is dropped, and the text splits at the first " - ",
    // " – " or " — " into artist and title.
    static ParsedFileName parseFileName(const QString& baseName);
};

} // namespace halvane
