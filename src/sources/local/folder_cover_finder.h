#pragma once

#include <QString>

#include <optional>

namespace halvane {

// Picks the conventional cover picture of a music folder from the names of
// the files the folder holds, offered one by one as a listing finds them.
// The first of "cover.jpg", "cover.jpeg", "cover.png", "folder.jpg",
// "folder.jpeg", "folder.png", "front.jpg", "front.png", "album.jpg",
// "album.png" wins, names compared in lower case; of two names equal in lower
// case the one that sorts first (case-sensitively) wins. The caller offers
// only files, hidden ones left out.
class FolderCoverFinder final {
public:
    void offer(const QString& fileName);

    // The chosen file name, nothing when no offered name is a cover name.
    std::optional<QString> best() const;

private:
    int m_rank = -1;     // preference of m_name, lower is better
    QString m_name;
};

} // namespace halvane
