#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <linux/capability.h>

namespace halvane::test {

// Makes a file unreadable to the calling thread as mode 000 makes it for a
// normal user: its mode becomes 000 and, when the process runs as root, the
// thread drops from its effective capabilities the two that read past file
// modes (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH) until this object goes away.
// Other threads keep theirs. The file's mode is left at 000.
class UnreadableFile final {
public:
    explicit UnreadableFile(const QString& path);
    ~UnreadableFile();
    UnreadableFile(const UnreadableFile&) = delete;
    UnreadableFile& operator=(const UnreadableFile&) = delete;

    // Whether this thread's open of the file for reading is now refused.
    bool refusesReading() const;

    // Whether the file at `path` has mode 000, as this makes it.
    static bool hasModeZero(const QString& path);

    // The bytes of each file kept aside of `path` ("<name>.unreadable-..."
    // beside it), its owner given read access again first.
    static QList<QByteArray> keptAside(const QString& path);

private:
    QString m_path;
    bool m_dropped = false;
    __user_cap_data_struct m_saved[_LINUX_CAPABILITY_U32S_3] = {};
};

} // namespace halvane::test
