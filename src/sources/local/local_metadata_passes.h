#pragma once

#include "sources/local/local_metadata_item.h"
#include "sources/local/local_tag_fields.h"

#include <QList>

namespace halvane {

// The two passes that fill a file's `LocalTagFields` from its metadata
// entries. In both, the first usable value in list order wins: a field once
// filled is never looked at again, while a blank text, an absent value or
// picture bytes that do not decode leave it open for a later entry.
class LocalMetadataPasses final {
public:
    // Title, artist, album, genre and artwork from the entries' common keys.
    static void readCommonMetadata(const QList<LocalMetadataItem>& commonItems, LocalTagFields& fields);

    // True when the common pass left the title, the artist, the album or the
    // artwork open (the genre takes no part).
    static bool needsFormatPass(const LocalTagFields& fields);

    // The open fields from format-specific entries, matched by identifier and key.
    static void readFormatMetadata(const QList<LocalMetadataItem>& items, LocalTagFields& fields);
};

} // namespace halvane
