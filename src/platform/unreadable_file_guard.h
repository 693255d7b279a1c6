#pragma once

#include <QSet>
#include <QString>

#include <mutex>

namespace halvane {

// Keeps files that were there but could not be read (no permission, not a
// regular file, too large, not in the program's format) from being lost: the
// program runs without such a file and leaves it as it is, and before it
// writes or removes one it moves the file aside, to
// "<name>.unreadable-<yyyyMMdd-HHmmss>" beside it (with "-2", "-3", ... added
// when that name is taken). Any thread.
class UnreadableFileGuard final {
public:
    // After a read of `path`: when it gave nothing though something is
    // there, notes the file and logs that the program runs without it
    // (`what` names it in the log, e.g. "library cache").
    void noteRead(const QString& path, bool read, const char* what);

    // Reads `path` with `readFile` (a file reader answering an optional) and
    // notes the outcome as noteRead does.
    template <typename Read>
    auto read(const QString& path, const char* what, Read&& readFile)
    {
        auto content = readFile(path);
        noteRead(path, content.has_value(), what);
        return content;
    }

    // Before `path` is written or removed: moves a noted file aside. False
    // when it could not be moved, so the write must not happen.
    bool clearForWrite(const QString& path);

    // Moves `path` aside at once, for a file the program has to start anew
    // now (`what` names it in the log, `why` says what is wrong with it).
    // False when it could not be moved (the reason is logged): it must not
    // be written over then.
    static bool keepAside(const QString& path, const char* what, const QString& why);

private:
    std::mutex m_mutex;
    QSet<QString> m_unreadable;
};

} // namespace halvane
