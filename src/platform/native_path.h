#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace halvane {

// File paths as texts that keep every byte of the name. Linux names files by
// bytes; Qt reads them as UTF-8, and a name that is not valid UTF-8 (an old
// collection's "caf\xe9.mp3") would lose its odd bytes and no longer name the
// file. A path text is the path itself when its bytes are valid UTF-8, as
// nearly all are (so texts stored before read as they did), and otherwise its
// "file://" address with every byte outside the unreserved ASCII characters
// and "/" percent-encoded. UTF-8 of a Unicode noncharacter (U+FFFF,
// U+10FFFF, ...) takes the address form too: Qt's file addresses change
// those characters. Plain path texts are absolute and start with "/", so the
// two forms never meet. Any thread.
class NativePath final {
public:
    static inline const QString kAddressPrefix = QStringLiteral("file://");

    // The path text of a path's bytes.
    static QString decode(const QByteArray& bytes);
    // The bytes the path text stands for.
    static QByteArray encode(const QString& text);

    // Whether Qt's own file addresses and paths (QUrl::fromLocalFile,
    // QUrl::toLocalFile, a media player's source) keep the path's bytes: a
    // path text in its plain form without noncharacters.
    static bool isPlain(const QString& text);

    // The file address of a path text, with the file's real bytes: its
    // path is the path, never a host (a path may start with "//").
    static QUrl fileUrl(const QString& text);
    // The path text of a local file address; empty for any other address,
    // a file address of another host included ("localhost" is this one).
    static QString fromFileUrl(const QUrl& url);

    // The path for people to read: bytes that are not UTF-8 are shown as the
    // Latin-1 characters they most likely were ("café").
    static QString displayText(const QString& text);
    // The same for the bytes of a name.
    static QString displayText(const QByteArray& bytes);
};

} // namespace halvane
