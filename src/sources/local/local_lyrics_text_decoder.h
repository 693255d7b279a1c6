#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace halvane {

// Decodes the bytes of a sidecar lyrics file: strict UTF-8 first, then
// UTF-16 when the bytes begin with a byte-order mark, then GB18030. UTF-16
// is never guessed without its mark, since that would read GB18030 and
// other byte texts as garbage.
class LocalLyricsTextDecoder final {
public:
    // None when no encoding reads the bytes without error.
    static std::optional<QString> decode(const QByteArray& bytes);
};

} // namespace halvane
