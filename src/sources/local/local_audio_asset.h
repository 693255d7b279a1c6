#pragma once

#include "sources/local/local_metadata_item.h"

#include <QList>
#include <QString>

namespace halvane {

// The media asset of one audio file, read through TagLib: its duration and
// every metadata entry of every tag it holds, as plain values. This is the
// one place that knows TagLib; everything else works on the entries.
//
// Opening reads the file once and never fails: a file TagLib cannot open
// (an unknown or broken container, a missing file) is an unreadable asset
// with no duration and no entries. Each asset is independent, so assets may
// be opened on several threads at once.
class LocalAudioAsset final {
public:
    static LocalAudioAsset open(const QString& filePath);

    bool isReadable() const { return m_readable; }

    // Seconds as the container reports them; 0 when it reports none.
    double duration() const { return m_duration; }

    // Every entry, in file order within each tag and tag by tag in the
    // order the format gives precedence (e.g. ID3v2, APE, then ID3v1).
    const QList<LocalMetadataItem>& metadata() const { return m_items; }

    // The entries that carry a common key, in the same order.
    QList<LocalMetadataItem> commonMetadata() const;

private:
    bool m_readable = false;
    double m_duration = 0;
    QList<LocalMetadataItem> m_items;
};

} // namespace halvane
