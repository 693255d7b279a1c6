#include "platform/heap_retention.h"
#include "platform/http_client.h"
#include "platform/http_transfer.h"
#include "platform/http_transport.h"

#include "support/flood_peer.h"
#include "support/http_send_into.h"
#include "support/manual_scheduler.h"
#include "support/parallel_peer.h"
#include "support/fake_web_server.h"
#include "support/resident_memory.h"

#include <QTest>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <optional>

using namespace halvane;
using test::FloodPeer;
using test::ResidentMemory;

namespace {

constexpr qint64 kMiB = 1024 * 1024;

// What a flooded request cost: its response, the bytes the peer got rid of
// (some of them may never leave the kernel's buffers, which grow to many
// megabytes on the loopback), the bytes the client read of the peer and the
// growth of resident memory at its peak.
struct FloodOutcome {
    HttpResponse response;
    qint64 bytesSent = 0;
    qint64 bytesRead = 0;
    qint64 peakGrowth = 0;
};

// One GET with `limit` against a peer sending `body`; the deadline never
// comes, only the limit can end an endless body.
FloodOutcome floodedGet(FloodPeer::Body body, qint64 limit)
{
    // Capped far enough above the limit to show a client that reads on.
    FloodPeer peer(body, 4 * limit + 16 * kMiB);
    test::ManualScheduler scheduler;
    QNetworkRequest request(QUrl(peer.baseUrl() + "/endless"));
    request.setTransferTimeout(60'000);
    const qint64 before = ResidentMemory::current();
    ResidentMemory::resetPeak();
    const qint64 readBefore = HttpTransfer::bytesTaken();
    std::optional<HttpResponse> response;
    test::sendInto(&response, request, limit, &scheduler);
    EXPECT_TRUE(QTest::qWaitFor([&] { return response.has_value(); }, 30'000));
    FloodOutcome outcome{response.value_or(HttpResponse{}), 0, HttpTransfer::bytesTaken() - readBefore,
                         ResidentMemory::peak() - before};
    EXPECT_TRUE(QTest::qWaitFor([&] { return !peer.isWriting(); }, 5000));
    EXPECT_TRUE(peer.clientHungUp()) << "the peer ran into its cap";
    outcome.bytesSent = peer.bytesSent();
    return outcome;
}

} // namespace

TEST(HttpClientFlood, AnEndlessBodyAtLoopbackSpeedIsCutWithinTwiceItsLimit)
{
    // The peer writes from a thread of its own as fast as the connection
    // takes it: reading must stop at the limit, not once a queued abort gets
    // its turn between the reads. The heap keeps freed memory as the app's
    // does.
    HeapRetention::keepFreedMemoryForReuse();
    const std::pair<FloodPeer::Body, const char*> bodies[] = {
        {FloodPeer::Body::endlessChunks, "chunked"},
        {FloodPeer::Body::endlessUntilClose, "until close"},
    };
    for (const auto& [body, framing] : bodies) {
        for (const qint64 limit : {HttpClient::kMaximumReplyBytes, HttpClient::kMaximumImageBytes}) {
            SCOPED_TRACE(testing::Message() << framing << ", limit " << limit);
            const FloodOutcome outcome = floodedGet(body, limit);
            EXPECT_EQ(outcome.response.error, QNetworkReply::UnknownContentError);
            EXPECT_EQ(outcome.response.failure(), StepFailure::badReply);
            EXPECT_TRUE(outcome.response.body.isEmpty());
            EXPECT_GE(outcome.bytesSent, limit);
            EXPECT_GE(outcome.bytesRead, limit - kMiB);
            EXPECT_LE(outcome.bytesRead, 2 * limit);
            if (ResidentMemory::isMeaningful()) {
                EXPECT_LE(outcome.peakGrowth, 2 * limit);
            }
        }
    }
}

TEST(HttpClientFlood, ACompressedBombIsCountedAsTheBytesThatArrive)
{
    // Replies are asked for uncompressed; a peer that compresses anyway
    // hands over its compressed bytes, which count against the limit.
    FloodPeer peer(FloodPeer::Body::gzipBomb, 4 * HttpClient::kMaximumReplyBytes);
    test::ManualScheduler scheduler;
    QNetworkRequest request(QUrl(peer.baseUrl() + "/bomb"));
    request.setTransferTimeout(60'000);
    std::optional<HttpResponse> response;
    test::sendInto(&response, request, HttpClient::kMaximumReplyBytes, &scheduler);
    ASSERT_TRUE(QTest::qWaitFor([&] { return response.has_value(); }, 30'000));
    EXPECT_TRUE(peer.lastRequestHead().toLower().contains("\r\naccept-encoding: identity")) << peer.lastRequestHead().constData();
    EXPECT_EQ(response->error, QNetworkReply::UnknownContentError);
    EXPECT_TRUE(response->body.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !peer.isWriting(); }, 5000));
    EXPECT_TRUE(peer.clientHungUp());
    EXPECT_LE(peer.bytesSent(), 2 * HttpClient::kMaximumReplyBytes);
}

TEST(HttpClientFlood, WhatACutReplyHeldGoesBackToTheSystem)
{
    if (!ResidentMemory::isMeaningful() || !HeapRetention::keepFreedMemoryForReuse())
        GTEST_SKIP() << "needs glibc's heap and no sanitizer";
    // Kept for reuse, freed blocks would stay resident after the cut, until
    // some later trim.
    for (const FloodPeer::Body body : {FloodPeer::Body::endlessChunks, FloodPeer::Body::oneByteChunks}) {
        SCOPED_TRACE(int(body));
        floodedGet(body, HttpClient::kMaximumReplyBytes);   // the one-off costs
        HeapRetention::releaseFreedMemory();
        const qint64 before = ResidentMemory::current();
        const FloodOutcome outcome = floodedGet(body, HttpClient::kMaximumReplyBytes);
        EXPECT_EQ(outcome.response.error, QNetworkReply::UnknownContentError);
        EXPECT_TRUE(QTest::qWaitFor([&] { return ResidentMemory::current() - before < 2 * kMiB; }, 5000))
            << "still held: " << (ResidentMemory::current() - before) / kMiB << " MiB";
    }
}

TEST(HttpClientFlood, OneByteChunksCountTheirFramingAgainstTheLimit)
{
    // Six bytes on the wire for each byte of body: the wire is what counts,
    // so the cut comes at the limit's worth of bytes read, not six times it.
    const qint64 limit = HttpClient::kMaximumReplyBytes;
    const FloodOutcome outcome = floodedGet(FloodPeer::Body::oneByteChunks, limit);
    EXPECT_EQ(outcome.response.error, QNetworkReply::UnknownContentError);
    EXPECT_EQ(outcome.response.failure(), StepFailure::badReply);
    EXPECT_TRUE(outcome.response.body.isEmpty());
    EXPECT_GE(outcome.bytesRead, limit - kMiB);
    EXPECT_LE(outcome.bytesRead, limit + 2 * kMiB);
    if (ResidentMemory::isMeaningful()) {
        EXPECT_LE(outcome.peakGrowth, limit);
    }
}

TEST(HttpClientFlood, AReplyWhoseFramingNeverEndsIsCutAtItsBound)
{
    // No body ever starts: the head has a bound of its own, and so has a
    // chunk-size line. The deadline never comes here; only the bounds can
    // end these replies.
    const std::pair<FloodPeer::Body, const char*> framings[] = {
        {FloodPeer::Body::endlessStatusLine, "status line"},
        {FloodPeer::Body::endlessHeaderValue, "header value"},
        {FloodPeer::Body::endlessHeaderLines, "header lines"},
        {FloodPeer::Body::endlessChunkSizeLine, "chunk-size line"},
        {FloodPeer::Body::endlessChunkExtension, "chunk extension"},
    };
    for (const auto& [body, framing] : framings) {
        for (const qint64 limit : {HttpClient::kMaximumReplyBytes, HttpClient::kMaximumImageBytes}) {
            SCOPED_TRACE(testing::Message() << framing << ", limit " << limit);
            const FloodOutcome outcome = floodedGet(body, limit);
            EXPECT_EQ(outcome.response.failure(), StepFailure::badReply);
            EXPECT_TRUE(outcome.response.body.isEmpty());
            EXPECT_LE(outcome.bytesRead, kMiB);
            if (ResidentMemory::isMeaningful()) {
                EXPECT_LE(outcome.peakGrowth, 4 * kMiB);
            }
        }
    }
}

TEST(HttpClientFlood, EndlessPicturesAtOnceShareOneBudgetAndGiveItBack)
{
    const bool measured = ResidentMemory::isMeaningful() && HeapRetention::keepFreedMemoryForReuse();
    HeapRetention::releaseFreedMemory();
    constexpr int kPictures = 6;
    test::ParallelPeer peer(test::ParallelPeer::Reply::endlessChunks, 4 * HttpClient::kMaximumImageBytes);
    test::FakeWebServer small;
    small.on(QStringLiteral("/lyrics"), test::FakeResponse::json(QByteArray(16 * 1024, ' ')));
    test::ManualScheduler scheduler;
    const qint64 before = ResidentMemory::current();
    ResidentMemory::resetPeak();
    std::array<std::optional<HttpResponse>, kPictures> pictures;
    for (int i = 0; i < kPictures; ++i) {
        QNetworkRequest request{QUrl(peer.baseUrl() + QStringLiteral("/cover-%1.jpg").arg(i))};
        request.setTransferTimeout(60'000);
        test::sendInto(&pictures[size_t(i)], request, HttpClient::kMaximumImageBytes, &scheduler);
    }
    // Together they take the whole budget, and each holds far less than
    // its own limit; the peer stops getting rid of bytes once they wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.bytesSent() >= HttpTransport::kReplyBudgetBytes; }, 60'000));
    for (qint64 sent = -1; sent != peer.bytesSent();) {
        sent = peer.bytesSent();
        QTest::qWait(500);
    }

    // A small answer still comes while the pictures wait for the budget.
    QNetworkRequest lyrics{QUrl(small.baseUrl() + "/lyrics")};
    lyrics.setTransferTimeout(60'000);
    std::optional<HttpResponse> answer;
    test::sendInto(&answer, lyrics, HttpClient::kMaximumReplyBytes, &scheduler);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 20'000));
    EXPECT_TRUE(answer->ok());
    EXPECT_EQ(answer->body.size(), 16 * 1024);

    // Waiting for the budget, every picture still ends at its deadline.
    scheduler.advance(60'000);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return std::all_of(pictures.begin(), pictures.end(), [](const auto& r) { return r.has_value(); });
    }, 20'000));
    for (const std::optional<HttpResponse>& picture : pictures) {
        EXPECT_FALSE(picture->ok());
        EXPECT_TRUE(picture->body.isEmpty());
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return peer.connectionsOpen() == 0; }, 20'000));
    if (measured) {
        const qint64 peak = ResidentMemory::peak() - before;
        EXPECT_LE(peak, HttpTransport::kReplyBudgetBytes + 16 * kMiB) << peak / kMiB << " MiB";
        EXPECT_TRUE(QTest::qWaitFor([&] { return ResidentMemory::current() - before < 8 * kMiB; }, 5000))
            << "still held: " << (ResidentMemory::current() - before) / kMiB << " MiB";
        std::fprintf(stderr, "six endless pictures: peak growth %lld MiB\n", static_cast<long long>(peak / kMiB));
    }
}
