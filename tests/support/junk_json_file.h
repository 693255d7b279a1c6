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

// How far this process's resident memory rose above its level before `step`,
// at its peak while `step` ran; none where the figures tell nothing.
std::optional<qint64> peakGrowthDuring(const std::function<void()>& step);

} // namespace halvane::test
