#pragma once

#include <QString>
#include <QUrl>

namespace halvane {

// A local audio file opened for playing, held open while it plays. Opening
// first tells a file that is gone or unreadable before any player is made,
// and gives the player an address it can open whatever bytes the file's name
// holds: the file's own address when its path is plain text, otherwise the
// open file itself (/proc/self/fd/N), as the platform's player takes an
// address as text and would lose the name's odd bytes.
class LocalPlaybackFile final {
public:
    enum class Failure { none, missing, unreadable };

    LocalPlaybackFile() = default;
    // Opens the regular file at a path text (see NativePath).
    explicit LocalPlaybackFile(const QString& path);
    LocalPlaybackFile(LocalPlaybackFile&& other) noexcept;
    LocalPlaybackFile& operator=(LocalPlaybackFile&& other) noexcept;
    LocalPlaybackFile(const LocalPlaybackFile&) = delete;
    LocalPlaybackFile& operator=(const LocalPlaybackFile&) = delete;
    ~LocalPlaybackFile();

    bool isOpen() const { return m_fd >= 0; }
    // Why it is not open: a file that does not exist is missing; one that
    // cannot be opened or is no regular file is unreadable.
    Failure failure() const { return m_failure; }
    // The address to give the player; empty while not open.
    QUrl playerUrl() const { return m_url; }

private:
    void close();

    int m_fd = -1;
    Failure m_failure = Failure::none;
    QUrl m_url;
};

} // namespace halvane
