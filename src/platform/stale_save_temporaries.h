#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace halvane {

// A file written whole and atomically (QSaveFile) is first written to
// "<name>.XXXXXX" beside it (six random letters or digits) and then renamed
// over it; a kill between the two leaves that temporary behind for good.
// This removes such leftovers, and only those of our own files. Call it at
// start, before anything of this run saves (a running save's temporary looks
// the same).
class StaleSaveTemporaries final {
public:
    // Removes every "<name>.XXXXXX" in `folder` (not below it) for which
    // `isOwnFile(name)` holds; the number removed.
    static int remove(const QString& folder, const std::function<bool(const QString& name)>& isOwnFile);

    // The name of the file whose save left `name` behind ("<name>" of
    // "<name>.XXXXXX", XXXXXX six ASCII letters or digits, <name> not
    // empty); none when `name` is not such a temporary.
    static std::optional<QString> savedName(const QString& name);
};

} // namespace halvane
