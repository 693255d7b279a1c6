#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <optional>

namespace halvane::test {

// The "Name: value" lines of a file under /proc (/proc/self/status,
// /proc/self/io, ...). Header only: benchmarks build the support files that
// use it into themselves.
class ProcFields final {
public:
    // The value of the first line named `name`, white space trimmed; none
    // when the file cannot be read or has no such line.
    static std::optional<QByteArray> value(const QString& path, const QByteArray& name)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        const QByteArray prefix = name + ':';
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (line.startsWith(prefix))
                return line.mid(prefix.size()).trimmed();
        }
        return std::nullopt;
    }
};

} // namespace halvane::test
