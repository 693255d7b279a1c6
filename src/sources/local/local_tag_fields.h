#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace halvane {

// The working values of one file while its tags are read. Texts are kept
// trimmed; a text counts as filled when it is not empty.
struct LocalTagFields {
    double duration = 0;    // seconds; 0 when the file gave none
    QString title;
    QString artist;
    QString album;
    QString genre;
    std::optional<QByteArray> artworkData;    // bytes that decode as an image

    bool operator==(const LocalTagFields&) const = default;
};

} // namespace halvane
