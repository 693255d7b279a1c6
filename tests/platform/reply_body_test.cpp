/*
 * Feeds ReplyBody a table of raw replies, whole and cut into pieces, and checks which body,
 * completeness and failure come out, then checks how its buffer grows. Bytes go in through take,
 * and failure, isWhole and takeBody are read once the wire is used up. The expected outcome must
 * not depend on where the pieces were cut.
 */
#include "platform/reply_body.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace halvane;

TEST(ReplyBody, ReadsChunksInPiecesOfAnySizeWithinItsLimit)
{
    using Failure = ReplyBody::Failure;
    // For a chunked reply the limit covers the framing too: three chunks of 6 wire bytes make 18,
    // past a limit of 15, though they carry only 3 bytes of body.
    struct BodyCase {
        const char* name;
        std::string wire;
        bool chunked = true;
        qint64 limit = 1024;
        Failure failure = Failure::none;
        bool whole = true;
        std::string body;
    };
    // 2000 digits stay far below the limit of 1 << 20 given with them, so the unfinished line
    // itself has to be what fails.
    const std::string endlessLine(2000, '0');
    const BodyCase cases[] = {
        {"chunks, extensions and trailers", "3;x=y\r\nabc\r\nA\r\n0123456789\r\n0\r\nX-T: 1\r\n\r\n", true, 1024,
         Failure::none, true, "abc0123456789"},
        {"bare line feeds", "2\nok\n0\n\n", true, 1024, Failure::none, true, "ok"},
        {"not yet at the last chunk", "2\r\nok\r\n", true, 1024, Failure::none, false, "ok"},
        {"bytes after the end are not the body", "1\r\na\r\n0\r\n\r\njunk", true, 1024, Failure::none, true, "a"},
        {"plain bytes as they come", "all of it", false, 1024, Failure::none, true, "all of it"},
        {"a body of the limit", "0123456789", false, 10, Failure::none, true, "0123456789"},
        {"a body past the limit", "0123456789x", false, 10, Failure::tooLong, false, ""},
        {"framing counts", "1\r\na\r\n1\r\nb\r\n1\r\nc\r\n", true, 15, Failure::tooLong, false, ""},
        {"a chunk announced past the limit", "100\r\n", true, 100, Failure::tooLong, false, ""},
        {"a chunk size that is not one", "zz\r\nab\r\n", true, 1024, Failure::malformed, false, ""},
        {"a chunk longer than it said", "1\r\nab\r\n0\r\n\r\n", true, 1024, Failure::malformed, false, ""},
        {"a chunk-size line without end", endlessLine, true, 1 << 20, Failure::malformed, false, ""},
        {"an extension without end", "1;" + endlessLine, true, 1 << 20, Failure::malformed, false, ""},
    };
    for (const BodyCase& c : cases) {
        // The first size hands everything over in one call, 1 splits every line end and number,
        // and 7 cuts at shifting places.
        for (const size_t piece : {c.wire.size() + 1, size_t(1), size_t(7)}) {
            SCOPED_TRACE(testing::Message() << c.name << ", pieces of " << piece);
            ReplyBody body(c.limit, c.chunked);
            for (size_t at = 0; at < c.wire.size(); at += piece) {
                const qint64 size = qint64(std::min(piece, c.wire.size() - at));
                // Feeding goes on after a failure, so later pieces must not clear or change it.
                body.take(c.wire.data() + at, size);
                // The buffer never grows past the limit.
                EXPECT_LE(body.capacity(), std::max<qint64>(c.limit, 16 * 1024));
            }
            EXPECT_EQ(body.failure(), c.failure);
            EXPECT_EQ(body.isWhole(), c.whole);
            EXPECT_EQ(body.takeBody().toStdString(), c.body);
        }
    }
}

TEST(ReplyBody, ItsBufferGrowsUpToTheLimitOrTheAnnouncedLength)
{
    const qint64 limit = 1 << 20;
    ReplyBody endless(limit, false);
    const std::string piece(64 * 1024, ' ');
    qint64 growth = 0;
    // Sixteen pieces of 64 KiB fill the limit exactly; the next one makes take return false and
    // ends the loop.
    while (endless.take(piece.data(), qint64(piece.size())))
        growth = std::max(growth, endless.capacity());
    EXPECT_EQ(endless.failure(), ReplyBody::Failure::tooLong);
    EXPECT_LE(growth, limit + 64);
    EXPECT_EQ(endless.capacity(), 0);   // dropped at once

    ReplyBody announced(limit, false, 100 * 1000);
    EXPECT_EQ(announced.growthFor(64 * 1024), 64 * 1024);
    announced.take(piece.data(), qint64(piece.size()));
    // 65'536 bytes held and 30'000 more need 95'536, and the buffer goes straight to the announced
    // 100'000 rather than doubling to 131'072.
    EXPECT_EQ(announced.capacity() + announced.growthFor(30'000), 100'000);
}
