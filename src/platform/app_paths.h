#pragma once

#include <QString>

namespace halvane {

// Where the application keeps its files: "Halvane" under the user's data
// (Application Support) and cache folders. When the system names no such
// folder, the temporary folder takes its place with the same relative path.
// Folders are created with their parents when asked for; a failure to create
// one is ignored, so the later read or write fails instead.
class AppPaths final {
public:
    static QString applicationSupportDir();
    static QString cachesDir();

    // A sub-folder of the caches folder, e.g. "covers" or "local_covers".
    static QString cachesSubdir(const QString& name);

    // The path of a file in the Application Support folder.
    static QString applicationSupportFile(const QString& fileName);

    // The preferences file (INI) under the user's config folder.
    static QString preferencesFile();
};

} // namespace halvane
