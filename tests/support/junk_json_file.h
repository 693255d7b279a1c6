#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace halvane::test {

// A large file that no JSON cache of this program can be, whatever its later
// bytes: `head`, then `fill` repeated, then `tail`.
struct JunkJsonFile {
    const char* name;
    QByteArray head;
    char fill;
    QByteArray tail;

    // The shapes a cache reader must refuse from their first block: white
    // space before the object, and an object whose first member has no name.
    static QList<JunkJsonFile> shapes();

    // Writes the file with `fillBytes` of fill, quickly; false on a failure.
    bool write(const QString& path, qint64 fillBytes) const;
};

// Writes each of the shapes at `path` with `fillBytes` of fill and expects
// `read` (true when it gave something) to refuse it without holding it: the
// resident memory grows by less than kMostJunkReadGrowthBytes while it runs.
inline constexpr qint64 kMostJunkReadGrowthBytes = qint64(16) << 20;
void expectEachJunkRefusedUnheld(const QString& path, qint64 fillBytes, const std::function<bool(const QString&)>& read);

} // namespace halvane::test
