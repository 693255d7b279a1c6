#pragma once

#include <QSettings>
#include <memory>

namespace halvane {

// The user's preferences store: one INI file under the config folder. Every
// QSettings made here for the same file shares its in-memory state, so a value
// written through one is read through the others at once. A symbolic link in
// the file's place is replaced, when a store is opened, by a file of its own
// with the same content, so the link's target is not written.
//
// A file in the store's place that it cannot be read from (a FIFO, a
// folder, a file without read permission) is never opened: reading a FIFO
// would block, and saving would replace what the user had or fail. open()
// keeps such a file aside, as the caches keep theirs, and starts from empty
// preferences that are saved as usual; when it cannot be moved, the run's
// preferences stay in memory.
class Preferences final {
public:
    // The store of the run.
    static std::unique_ptr<QSettings> open();
    // The store as it is, to be read before open(): none when a file that
    // cannot be read is in its place. Moves and writes nothing.
    static std::unique_ptr<QSettings> openForReading();
};

} // namespace halvane
