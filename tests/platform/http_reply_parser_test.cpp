/*
 * Feeds HTTP reply text to an incremental parser and compares the state, failure, status and body
 * it ends with. Table rows go through one helper, which builds a new parser for each way of
 * cutting the bytes. The second test probes the bounds on heads and chunk lines from both sides.
 */
#include "platform/http_reply_parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace halvane;
using Failure = HttpReplyParser::Failure;
using State = HttpReplyParser::State;

namespace {

// Rows are filled by position, so field order matters; a row that stops early takes the defaults
// for the rest.
struct ParserCase {
    const char* name;
    std::string wire;
    qint64 limit = 1024;
    bool closeAfter = false;   // the peer hangs up after the bytes
    State state = State::done;
    Failure failure = Failure::none;
    int status = 200;
    std::string body;
    bool bodyless = false;
};

// Feeds `wire` whole and one byte at a time: both must read the same.
void expectParsed(const ParserCase& c)
{
    // The first size exceeds the text, so the whole reply goes in with one feed; the added 1 keeps
    // the step above zero for an empty text. Size 7 cuts inside tokens: the length row starts with
    // "HTTP/1.", then "1 200 O".
    for (const qint64 piece : {qint64(c.wire.size()) + 1, qint64(1), qint64(7)}) {
        SCOPED_TRACE(testing::Message() << c.name << ", pieces of " << piece);
        HttpReplyParser parser(c.limit, c.bodyless);
        // Feeding goes on after the parser is done or has failed, so both states must hold against
        // later bytes. Byte by byte, the row of length 2 is done at "he" and still receives "llo".
        for (qint64 at = 0; at < qint64(c.wire.size()); at += piece)
            parser.feed(c.wire.data() + at, std::min<qint64>(piece, qint64(c.wire.size()) - at));
        // Closing ends a body that has neither length nor chunks, and turns an unfinished reply
        // into truncated.
        if (c.closeAfter)
            parser.finish();
        EXPECT_EQ(parser.state(), c.state);
        EXPECT_EQ(parser.failure(), c.failure);
        // Malformed input can fail before or after the status line is read, so the status in those
        // rows is not compared.
        if (c.failure != Failure::malformed) {
            EXPECT_EQ(parser.status(), c.status);
        }
        // A failed reply hands out no body, even when part of it arrived, such as "half", 4 of 9
        // announced bytes.
        EXPECT_EQ(parser.takeBody().toStdString(), c.body);
    }
}

} // namespace

TEST(HttpReplyParser, ReadsEveryFramingInPiecesOfAnySize)
{
    // Chunk sizes are hexadecimal: A announces ten bytes, and 100 announces 256, which exceeds
    // that row's limit of 100 where a decimal reading would only equal it. In the framing row each
    // chunk takes 6 bytes, so the limit of 15 is passed within the third.
    const ParserCase cases[] = {
        {"length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", 1024, false, State::done, Failure::none, 200, "hello"},
        {"bytes after the length are not the body", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nhello", 1024, false,
         State::done, Failure::none, 200, "he"},
        {"bare line feeds", "HTTP/1.0 404 Not Found\nContent-Length: 2\n\nno", 1024, false, State::done, Failure::none, 404, "no"},
        {"chunks, extensions and trailers",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3;x=y\r\nabc\r\nA\r\n0123456789\r\n0\r\nX-T: 1\r\n\r\n",
         1024, false, State::done, Failure::none, 200, "abc0123456789"},
        {"interim replies are passed over",
         "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: x\r\n\r\nHTTP/1.1 201 Created\r\nContent-Length: 1\r\n\r\n!",
         1024, false, State::done, Failure::none, 201, "!"},
        {"until close", "HTTP/1.1 200 OK\r\n\r\nall of it", 1024, true, State::done, Failure::none, 200, "all of it"},
        {"no status line yet", "HTTP/1.1 200", 1024, false, State::head, Failure::none, 0, ""},
        {"a reply to HEAD has no body", "HTTP/1.1 200 OK\r\nContent-Length: 99\r\n\r\n", 1024, false, State::done,
         Failure::none, 200, "", true},
        {"204 has no body", "HTTP/1.1 204 No Content\r\n\r\n", 1024, false, State::done, Failure::none, 204, ""},
        {"an old-style continuation line", "HTTP/1.1 200 OK\r\nContent-Length:\r\n 1\r\n\r\nz", 1024, false,
         State::done, Failure::none, 200, "z"},
        {"cut in the body", "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nhalf", 1024, true, State::failed,
         Failure::truncated, 200, ""},
        {"cut before the last chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\na\r\n", 1024, true,
         State::failed, Failure::truncated, 200, ""},
        {"cut in the head", "HTTP/1.1 200 OK\r\nX-", 1024, true, State::failed, Failure::truncated, 200, ""},
        {"not HTTP", "SSH-2.0-OpenSSH\r\n\r\n", 1024, false, State::failed, Failure::malformed, 0, ""},
        {"a chunk size that is not one", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nab\r\n", 1024,
         false, State::failed, Failure::malformed, 200, ""},
        {"a chunk longer than it said", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nab\r\n0\r\n\r\n",
         1024, false, State::failed, Failure::malformed, 200, ""},
        {"two lengths", "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab", 1024, false,
         State::failed, Failure::malformed, 200, ""},
        {"a length that is not a number", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", 1024, false,
         State::failed, Failure::malformed, 200, ""},
        {"a header line without a name", "HTTP/1.1 200 OK\r\n: x\r\n\r\n", 1024, false, State::failed,
         Failure::malformed, 200, ""},
        {"a length past the limit is refused before its body", "HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\n", 10,
         false, State::failed, Failure::bodyTooLong, 200, ""},
        {"a body of the limit", "HTTP/1.1 200 OK\r\n\r\n0123456789", 10, true, State::done, Failure::none, 200,
         "0123456789"},
        {"a body past the limit", "HTTP/1.1 200 OK\r\n\r\n0123456789x", 10, true, State::failed, Failure::bodyTooLong,
         200, ""},
        // Framing counts: three one-byte chunks are 18 bytes on the wire.
        {"chunk framing counts against the limit",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\na\r\n1\r\nb\r\n1\r\nc\r\n", 15, false,
         State::failed, Failure::bodyTooLong, 200, ""},
        {"a chunk that announces more than the limit",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n100\r\n", 100, false, State::failed,
         Failure::bodyTooLong, 200, ""},
    };
    for (const ParserCase& c : cases)
        expectParsed(c);
}

TEST(HttpReplyParser, LinesThatNeverEndAreCutAtTheirBounds)
{
    const std::string head = "HTTP/1.1 200 OK\r\n";
    const std::string chunked = head + "Transfer-Encoding: chunked\r\n\r\n";
    const qint64 headBound = HttpReplyParser::kMaximumHeadBytes;
    struct EndlessCase {
        const char* name;
        std::string start;
        char filler;
        // Bytes of the bounded part already in start are subtracted: 15 for the status line, 2 for
        // "1;". A chunk line is counted from its own first byte, so the head before it takes
        // nothing off.
        qint64 boundAfterStart;   // bytes of filler taken before the cut
        Failure failure;
    };
    // Zeros as filler keep the announced chunk size at 0, so only the length of the line can fail
    // it.
    const EndlessCase cases[] = {
        {"status line", "HTTP/1.1 200 OK", 'K', headBound - 15, Failure::headTooLong},
        {"header value", head + "X-Long: ", 'x', headBound - qint64(head.size()) - 8, Failure::headTooLong},
        {"chunk-size line", chunked, '0', HttpReplyParser::kMaximumChunkLineBytes, Failure::malformed},
        {"chunk extension", chunked + "1;", 'x', HttpReplyParser::kMaximumChunkLineBytes - 2, Failure::malformed},
    };
    for (const EndlessCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Chunk framing counts against the body limit, so a small limit here could report
        // bodyTooLong before the line bound is reached.
        HttpReplyParser parser(HttpReplyParser::kMaximumHeadBytes * 4);
        parser.feed(c.start.data(), qint64(c.start.size()));
        const std::string filler(size_t(c.boundAfterStart), c.filler);
        parser.feed(filler.data(), qint64(filler.size()));
        EXPECT_NE(parser.state(), State::failed) << "cut too early";
        EXPECT_EQ(parser.failure(), Failure::none);
        // The previous feed ended exactly on the bound and had to be accepted; this single byte
        // goes over it.
        parser.feed(&c.filler, 1);
        EXPECT_EQ(parser.state(), State::failed);
        EXPECT_EQ(parser.failure(), c.failure);
    }

    // Header lines that never end the head, each one short.
    HttpReplyParser parser(1024);
    parser.feed(head.data(), qint64(head.size()));
    const std::string line = "X-More: yes\r\n";
    qint64 fed = qint64(head.size());
    // The second condition ends the loop should the parser never refuse the head.
    while (parser.state() == State::head && fed < 2 * headBound) {
        parser.feed(line.data(), qint64(line.size()));
        fed += qint64(line.size());
    }
    EXPECT_EQ(parser.failure(), Failure::headTooLong);
    EXPECT_GT(fed, headBound);
    // The loop stops at the first line that crosses the bound, so the total can pass it by one
    // line of 13 bytes at most.
    EXPECT_LE(fed, headBound + qint64(line.size()));
}
