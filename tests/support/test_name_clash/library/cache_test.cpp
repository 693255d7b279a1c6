/*
 * Checks that a track built by a file-local helper keeps its album.
 */
#include "library/track.h"

namespace {

Track track(const QString& id, const QString& album, const QString& artist = {})
{
    return {id, album, artist};
}

} // namespace

TEST(CacheTest, KeepsTheAlbum)
{
    EXPECT_EQ(track("1", "a").album, "a");
}
