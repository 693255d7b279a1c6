/*
 * Checks that a track built by a file-local helper without a cover has none.
 */
#include "library/track.h"

#include <optional>

namespace {

Track track(const QString& id, const QString& albumId, std::optional<QString> cover = std::nullopt)
{
    return {id, albumId, {}, cover};
}

} // namespace

TEST(CoverTest, HasNoCover)
{
    EXPECT_FALSE(track("1", "a").cover);
}
