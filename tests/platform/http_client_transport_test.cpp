#include "platform/http_client.h"
#include "platform/http_transport.h"

#include "support/fake_web_server.h"
#include "support/http_send_into.h"
#include "support/manual_scheduler.h"
#include "support/parallel_peer.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

using namespace halvane;

namespace {

// A port with an IPv6 side on ::1 that drops every new connection attempt
// (its only queue slot is taken and never accepted, so further SYNs go
// unanswered, as on a network with broken IPv6) and an IPv4 side on
// 127.0.0.1 that answers every request with "v4".
class BrokenIpv6Peer {
public:
    BrokenIpv6Peer()
    {
        for (int attempt = 0; attempt < 20 && !m_ready; ++attempt)
            m_ready = listenBoth();
        QObject::connect(&m_v4, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = m_v4.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    if (socket->readAll().contains("\r\n\r\n"))
                        socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nv4");
                });
            }
        });
    }
    ~BrokenIpv6Peer()
    {
        for (const int fd : m_v6Fds)
            ::close(fd);
    }

    bool isReady() const { return m_ready; }
    quint16 port() const { return m_port; }

private:
    bool listenBoth()
    {
        for (const int fd : m_v6Fds)
            ::close(fd);
        m_v6Fds.clear();
        const int listener = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
        m_v6Fds.push_back(listener);
        const int only = 1;
        ::setsockopt(listener, IPPROTO_IPV6, IPV6_V6ONLY, &only, sizeof only);
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_addr = in6addr_loopback;
        socklen_t length = sizeof address;
        if (::bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(listener, 0) != 0
            || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return false;
        m_port = ntohs(address.sin6_port);
        // Two connections fill the queue of a backlog of 0.
        for (int i = 0; i < 2; ++i) {
            const int filler = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            m_v6Fds.push_back(filler);
            ::connect(filler, reinterpret_cast<sockaddr*>(&address), length);
        }
        QTest::qWait(200);
        m_v4.close();
        return m_v4.listen(QHostAddress::LocalHost, m_port);
    }

    std::vector<int> m_v6Fds;
    QTcpServer m_v4;
    quint16 m_port = 0;
    bool m_ready = false;
};

// Sets an environment variable for the scope (the transport reads the proxy
// variables when a request goes out).
class ScopedVariable {
public:
    ScopedVariable(const char* name, const QString& value)
        : m_name(name)
    {
        if (!value.isEmpty())
            ::setenv(name, value.toUtf8().constData(), 1);
    }
    ~ScopedVariable() { ::unsetenv(m_name); }

private:
    const char* m_name;
};

// A proxy that records the request line of every connection: it answers a
// request in absolute form itself ("proxied") and refuses every tunnel.
class RecordingProxy {
public:
    RecordingProxy()
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    const QByteArray head = socket->readAll();
                    const QByteArray line = head.left(head.indexOf("\r\n"));
                    m_lines.append(line);
                    socket->write(line.startsWith("CONNECT")
                                      ? QByteArrayLiteral("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n")
                                      : QByteArrayLiteral("HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\nproxied"));
                });
            }
        });
    }

    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    QList<QByteArray> takeLines() { return std::exchange(m_lines, {}); }

private:
    QTcpServer m_server;
    QList<QByteArray> m_lines;
};

// A peer that answers every connection with the same bytes and hangs up.
class RawReplyPeer {
public:
    explicit RawReplyPeer(QByteArray reply)
        : m_reply(std::move(reply))
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    socket->write(m_reply);
                    socket->disconnectFromHost();
                });
            }
        });
    }

    QString url() const { return QStringLiteral("http://127.0.0.1:%1/x").arg(m_server.serverPort()); }

private:
    QTcpServer m_server;
    QByteArray m_reply;
};

HttpResponse getWithin(const QString& url, qint64 limit = HttpClient::kMaximumReplyBytes)
{
    QNetworkRequest request{QUrl(url)};
    request.setTransferTimeout(20'000);
    return QCoro::waitFor(HttpClient::send(request, QByteArrayLiteral("GET"), {}, limit));
}

} // namespace

TEST(HttpClientTransport, ADualStackHostWithBrokenIpv6IsReachedOverIpv4)
{
    BrokenIpv6Peer peer;
    ASSERT_TRUE(peer.isReady());
    const QByteArray host = "dual-stack.test:" + QByteArray::number(peer.port());
    HttpTransport::instance().setResolveOverrides({host + ":[::1],127.0.0.1"});
    QNetworkRequest request{QUrl(QStringLiteral("http://dual-stack.test:%1/").arg(peer.port()))};
    // Far under a connect time-out per address: one that waited for IPv6 to
    // give up would never be answered in time.
    request.setTransferTimeout(20'000);
    test::ManualScheduler scheduler;
    QElapsedTimer clock;
    clock.start();
    std::optional<HttpResponse> response;
    test::sendInto(&response, request, HttpClient::kMaximumReplyBytes, &scheduler);
    ASSERT_TRUE(QTest::qWaitFor([&] { return response.has_value(); }, 30'000));
    HttpTransport::instance().setResolveOverrides({});
    EXPECT_TRUE(response->ok()) << response->errorString.toStdString();
    EXPECT_EQ(response->body, "v4");
    EXPECT_LT(clock.elapsed(), 10'000);
    std::fprintf(stderr, "answered over IPv4 in %lld ms\n", static_cast<long long>(clock.elapsed()));
}

TEST(HttpClientTransport, ProxiesComeFromTheEnvironmentEachForItsScheme)
{
    RecordingProxy proxy;
    test::FakeWebServer server;
    server.on(QStringLiteral("/x"), test::FakeResponse::json("direct"));
    const QString http = server.baseUrl() + "/x";
    QString https = http;
    https.replace(0, 4, QStringLiteral("https"));
    const QString target = server.baseUrl().mid(7);   // "127.0.0.1:<port>"
    struct ProxyCase {
        const char* variable;
        QString noProxy;
        QString url;
        QByteArray seen;   // the request line the proxy got, empty for none
    };
    const ProxyCase cases[] = {
        {"http_proxy", {}, http, "GET " + http.toUtf8() + " HTTP/1.1"},
        {"http_proxy", {}, https, {}},
        {"https_proxy", {}, https, "CONNECT " + target.toUtf8() + " HTTP/1.1"},
        {"https_proxy", {}, http, {}},
        {"all_proxy", {}, http, "GET " + http.toUtf8() + " HTTP/1.1"},
        {"all_proxy", {}, https, "CONNECT " + target.toUtf8() + " HTTP/1.1"},
        {"http_proxy", QStringLiteral("127.0.0.1"), http, {}},
        {"all_proxy", QStringLiteral("localhost,127.0.0.1"), https, {}},
    };
    for (const ProxyCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.variable << " no_proxy=" << c.noProxy.toStdString() << " " << c.url.toStdString());
        const ScopedVariable proxyVariable(c.variable, proxy.url());
        const ScopedVariable noProxy("no_proxy", c.noProxy);
        const qsizetype directBefore = server.requests().size();
        const HttpResponse response = getWithin(c.url);
        const QList<QByteArray> lines = proxy.takeLines();
        if (c.seen.isEmpty()) {
            EXPECT_TRUE(lines.isEmpty()) << lines.value(0).constData();
            if (c.url.startsWith(u"http:")) {
                EXPECT_TRUE(response.ok());
                EXPECT_EQ(server.requests().size(), directBefore + 1);
            }
        } else {
            ASSERT_EQ(lines.size(), 1);
            EXPECT_EQ(lines.first(), c.seen);
            EXPECT_EQ(server.requests().size(), directBefore);
            if (c.url.startsWith(u"http:")) {
                EXPECT_EQ(response.body, "proxied");
            } else {
                EXPECT_FALSE(response.ok());
            }
        }
    }
}

TEST(HttpClientTransport, PeersThatNeverAnswerHoldUpNoOtherRequest)
{
    test::ParallelPeer silent(test::ParallelPeer::Reply::never);
    test::FakeWebServer good;
    good.on(QStringLiteral("/x"), test::FakeResponse::json("{}"));
    test::ManualScheduler scheduler;
    // Sixteen requests to the silent peer, half of them 5 s later on the
    // scheduler's clock; every deadline is 10 s from its own call.
    constexpr int kHung = 16;
    std::array<std::optional<HttpResponse>, kHung> hung;
    const auto sendHung = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            QNetworkRequest request{QUrl(silent.baseUrl() + "/never")};
            request.setTransferTimeout(10'000);
            test::sendInto(&hung[size_t(i)], request, HttpClient::kMaximumReplyBytes, &scheduler);
        }
    };
    sendHung(0, kHung / 2);
    scheduler.advance(5000);
    sendHung(kHung / 2, kHung);
    ASSERT_TRUE(QTest::qWaitFor([&] { return silent.connectionsOpen() == kHung; }, 20'000));

    // The good request is answered while all of them hang.
    QNetworkRequest request{QUrl(good.baseUrl() + "/x")};
    request.setTransferTimeout(60'000);
    std::optional<HttpResponse> answered;
    test::sendInto(&answered, request, HttpClient::kMaximumReplyBytes, &scheduler);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered.has_value(); }, 20'000));
    EXPECT_TRUE(answered->ok());
    EXPECT_EQ(silent.connectionsOpen(), kHung);

    const auto ended = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            if (!hung[size_t(i)])
                return false;
        }
        return true;
    };
    scheduler.advance(4999);
    QTest::qWait(50);
    EXPECT_FALSE(std::any_of(hung.begin(), hung.end(), [](const auto& r) { return r.has_value(); }));
    scheduler.advance(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended(0, kHung / 2); }, 20'000));
    EXPECT_FALSE(std::any_of(hung.begin() + kHung / 2, hung.end(), [](const auto& r) { return r.has_value(); }));
    scheduler.advance(5000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended(kHung / 2, kHung); }, 20'000));
    for (const std::optional<HttpResponse>& response : hung)
        EXPECT_EQ(response->failure(), StepFailure::timedOut);
    // Each stopped at once: its connection is closed and nothing is left.
    EXPECT_TRUE(QTest::qWaitFor([&] { return silent.connectionsOpen() == 0; }, 20'000));
}

TEST(HttpClientTransport, OnTheTransportsClockEachRequestEndsAtItsOwnDeadline)
{
    // The scheduler never fires: the transfer's own deadline, counted from
    // the call, ends it, however many others wait on silent peers.
    test::ParallelPeer silent(test::ParallelPeer::Reply::never);
    test::ManualScheduler scheduler;
    constexpr int kRequests = 17;
    std::array<std::optional<HttpResponse>, kRequests> responses;
    std::array<qint64, kRequests> endedAfter{};
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kRequests; ++i) {
        QNetworkRequest request{QUrl(silent.baseUrl() + "/never")};
        request.setTransferTimeout(1500);
        test::sendInto(&responses[size_t(i)], request, HttpClient::kMaximumReplyBytes, &scheduler);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (int i = 0; i < kRequests; ++i) {
            if (responses[size_t(i)] && endedAfter[size_t(i)] == 0)
                endedAfter[size_t(i)] = clock.elapsed();
        }
        return std::all_of(endedAfter.begin(), endedAfter.end(), [](qint64 ms) { return ms > 0; });
    }, 30'000));
    for (int i = 0; i < kRequests; ++i) {
        EXPECT_EQ(responses[size_t(i)]->failure(), StepFailure::timedOut);
        EXPECT_GE(endedAfter[size_t(i)], 1500);
        // Not one deadline after another: all of them together.
        EXPECT_LT(endedAfter[size_t(i)], 2 * 1500 + 5000);
    }
}

TEST(HttpClientTransport, RepliesAreReadOnlyInFramingThatIsUnambiguous)
{
    struct FramingCase {
        const char* name;
        QByteArray reply;
        qint64 limit = 1024;
        QByteArray body;   // of a reply read whole
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
    };
    const QByteArray head = "HTTP/1.1 200 OK\r\n";
    const QByteArray chunked = head + "Transfer-Encoding: chunked\r\n\r\n";
    const FramingCase cases[] = {
        {"length", head + "Content-Length: 5\r\n\r\nhello", 1024, "hello"},
        {"chunks, extensions and trailers", chunked + "3;x=y\r\nabc\r\nA\r\n0123456789\r\n0\r\nX-T: 1\r\n\r\n", 1024,
         "abc0123456789"},
        {"chunked in any case", head + "Transfer-Encoding: Chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n", 1024, "ok"},
        {"until close", head + "\r\nall of it", 1024, "all of it"},
        {"interim replies are passed over",
         "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n!", 1024, "!"},
        {"a body of the limit", head + "\r\n0123456789", 10, "0123456789"},
        {"another coding before chunked", head + "Transfer-Encoding: gzip, chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n", 1024,
         {}, QNetworkReply::ProtocolFailure},
        {"chunked twice", head + "Transfer-Encoding: chunked, chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n", 1024, {},
         QNetworkReply::ProtocolFailure},
        {"chunked in two fields",
         head + "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n", 1024, {},
         QNetworkReply::ProtocolFailure},
        {"a coding that is not chunked", head + "Transfer-Encoding: identity\r\n\r\nbody", 1024, {},
         QNetworkReply::ProtocolFailure},
        {"two lengths", head + "Content-Length: 1\r\nContent-Length: 2\r\n\r\nab", 1024, {},
         QNetworkReply::ProtocolFailure},
        {"a length that is not a number", head + "Content-Length: -1\r\n\r\nab", 1024, {},
         QNetworkReply::ProtocolFailure},
        {"a chunk size that is not one", chunked + "zz\r\nab\r\n0\r\n\r\n", 1024, {}, QNetworkReply::ProtocolFailure},
        {"a chunk longer than it said", chunked + "1\r\nab\r\n0\r\n\r\n", 1024, {}, QNetworkReply::ProtocolFailure},
        {"not HTTP", "SSH-2.0-OpenSSH\r\n\r\n", 1024, {}, QNetworkReply::ProtocolFailure},
        {"cut in the body", head + "Content-Length: 9\r\n\r\nhalf", 1024, {}, QNetworkReply::RemoteHostClosedError},
        {"cut before the last chunk", chunked + "1\r\na\r\n", 1024, {}, QNetworkReply::RemoteHostClosedError},
        {"a length past the limit", head + "Content-Length: 11\r\n\r\n0123456789x", 10, {},
         QNetworkReply::UnknownContentError},
        {"a body past the limit", head + "\r\n0123456789x", 10, {}, QNetworkReply::UnknownContentError},
        // Framing counts: three one-byte chunks are 18 bytes on the wire.
        {"chunk framing counts against the limit", chunked + "1\r\na\r\n1\r\nb\r\n1\r\nc\r\n0\r\n\r\n", 15, {},
         QNetworkReply::UnknownContentError},
        {"a chunk that announces more than the limit", chunked + "100\r\n", 100, {}, QNetworkReply::UnknownContentError},
    };
    for (const FramingCase& c : cases) {
        SCOPED_TRACE(c.name);
        RawReplyPeer peer(c.reply);
        const HttpResponse response = getWithin(peer.url(), c.limit);
        EXPECT_EQ(response.error, c.error) << response.errorString.toStdString();
        EXPECT_EQ(response.body, c.body);
        if (c.error == QNetworkReply::NoError) {
            EXPECT_TRUE(response.ok());
        } else {
            EXPECT_EQ(response.failure(), StepFailure::badReply);
            EXPECT_TRUE(response.cutOff);
        }
    }
}
