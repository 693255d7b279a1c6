#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

namespace halvane::test {

// Things that can stand where a file of `content` is expected and cannot be
// read as one: a FIFO, a folder, a file without read permission.
struct UnreadableFileCase {
    const char* name;
    // Puts the thing at `path`; false when this run cannot make the case
    // (root reads any file).
    std::function<bool(const QString& path)> prepare;
    // Whether what is at `kept` is still what was put there.
    std::function<bool(const QString& kept)> intact;
};

QList<UnreadableFileCase> unreadableFileCases(const QByteArray& content);

} // namespace halvane::test
