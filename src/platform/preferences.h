#pragma once

#include <QSettings>
#include <memory>

namespace halvane {

// The user's preferences store: one INI file under the config folder. Every
// QSettings made here for the same file shares its in-memory state, so a value
// written through one is read through the others at once. A symbolic link in
// the file's place is replaced, when a store is opened, by a file of its own
// with the same content, so the link's target is not written.
class Preferences final {
public:
    static std::unique_ptr<QSettings> open();
};

} // namespace halvane
