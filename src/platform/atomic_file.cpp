/*
 * Saves content by writing a randomly named file beside the target and renaming it into place.
 * createBeside picks the name and opens the file, writeAll fills it, and AtomicFile::write
 * flushes, closes and renames in that order. When a step fails after the file was created, the
 * temporary file is removed and the target keeps its old content.
 */
#include "platform/atomic_file.h"

#include "platform/native_path.h"

#include <QRandomGenerator>

#include <cerrno>

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace halvane {

namespace {

// Tries this many random names before giving up on a folder.
constexpr int kNameAttempts = 16;
constexpr int kSuffixLength = 6;

QByteArray randomSuffix()
{
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray suffix(kSuffixLength, Qt::Uninitialized);
    for (char& c : suffix)
        c = kLetters[QRandomGenerator::global()->bounded(int(sizeof(kLetters) - 1))];
    return suffix;
}

// A new file beside `target`, opened for writing; its name in `name`.
// Created with the usual permissions (0666 less the umask), as any save.
int createBeside(const QByteArray& target, QByteArray& name)
{
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        name = target + '.' + randomSuffix();
        // O_EXCL makes the open fail if the name is already taken, so another save's temporary
        // file is never reused or cut short.
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        // Another name is tried only when this one exists; an error such as a missing folder would
        // meet the next name too.
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

bool writeAll(int fd, const QByteArray& content)
{
    qsizetype done = 0;
    while (done < content.size()) {
        // write may take fewer bytes than asked for, so the loop goes on from where it stopped. A
        // result of 0 counts as failure, which prevents an endless loop. Empty content skips the
        // loop and succeeds.
        const ssize_t wrote = ::write(fd, content.constData() + done, size_t(content.size() - done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += wrote;
    }
    return true;
}

} // namespace

bool AtomicFile::write(const QString& path, const QByteArray& content)
{
    const QByteArray target = NativePath::encode(path);
    QByteArray temporary;
    const int fd = createBeside(target, temporary);
    if (fd < 0)
        return false;
    // Flushed before the rename, so that the new name does not come to stand for data that has not
    // reached the disk.
    const bool written = writeAll(fd, content) && ::fsync(fd) == 0;
    // Kept apart from the line above so that the descriptor is closed even when writing failed.
    const bool closed = ::close(fd) == 0;
    if (written && closed && ::rename(temporary.constData(), target.constData()) == 0)
        return true;
    ::unlink(temporary.constData());
    return false;
}

} // namespace halvane
