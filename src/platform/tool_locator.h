#pragma once

#include <QString>
#include <QStringList>

namespace halvane {

// Finds the outside command-line tools (`ncm-cli`, `media-control`). The
// search runs anew on every call, so a tool installed or removed while the
// application runs is noticed at its next use.
class ToolLocator final {
public:
    // Replaces the whole folder list when set and not empty (colon-separated).
    static constexpr const char* kFoldersVariable = "HALVANE_TOOL_DIRS";

    // The caller's own folders first, then ~/.local/bin, /usr/local/bin and
    // /usr/bin, each once; or the folders of HALVANE_TOOL_DIRS alone.
    static QStringList searchFolders(const QStringList& preferredFolders = {});

    // The absolute path of the first executable file called `name` in the
    // folders above; the empty text when there is none.
    static QString locate(const QString& name, const QStringList& preferredFolders = {});
};

} // namespace halvane
