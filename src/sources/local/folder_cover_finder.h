#pragma once

#include <QString>

#include <optional>

namespace halvane {

// The conventional cover picture of a music folder.
class FolderCoverFinder final {
public:
    // The first of "cover.jpg", "cover.jpeg", "cover.png", "folder.jpg",
    // "folder.jpeg", "folder.png", "front.jpg", "front.png", "album.jpg",
    // "album.png" that the folder holds as a file, names compared in lower
    // case (of two names equal in lower case the first listed wins). Nothing
    // when the folder has none or cannot be listed. Hidden files are skipped.
    static std::optional<QString> find(const QString& folderPath);
};

} // namespace halvane
