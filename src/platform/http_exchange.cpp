/*
 * Carries out an HTTP/1.1 request on the calling thread, blocking until there is a whole reply, a
 * failure, an expired deadline or a request to stop. The run loop walks a redirect chain: it
 * builds a head, lets a fresh Connection connect, send and receive, then returns the response or
 * adapts address, verb, body and headers for the next hop. One deadline spans the whole chain.
 * Once the connection is made, waits are cut into short slices so that the stop callback is asked
 * between them. Failures come back as an HttpResponse too, told apart by its error, status and
 * cutOff.
 */
#include "platform/http_exchange.h"

#include "platform/http_reply_parser.h"

#include <QDeadlineTimer>
#include <QLocale>
#include <QSslSocket>
#include <QTcpSocket>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace halvane {

namespace {

// How long one wait on the socket lasts before the exchange looks at its
// cancel flag again.
constexpr int kWaitSliceMs = 50;
// What Qt's socket buffers ahead of the parser, and what one read takes.
constexpr qint64 kSocketReadBufferBytes = 64 * 1024;

bool isSecure(const QUrl& url)
{
    return url.scheme().compare(u"https", Qt::CaseInsensitive) == 0;
}

// CR or LF would end a head line early and turn the rest of the text into another field, so text
// holding one, or a NUL, makes the whole request unsendable.
bool breaksTheHead(QByteArrayView text)
{
    return std::any_of(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
}

// The header fields that frame the exchange: the request head writes its
// own, never a caller's.
constexpr QByteArrayView kOwnFields[] = {"Host", "Connection", "Content-Length", "Accept-Encoding",
                                         "Transfer-Encoding"};

// Header field names are read in any case.
bool isFieldNamed(QByteArrayView field, QByteArrayView name)
{
    return field.compare(name, Qt::CaseInsensitive) == 0;
}

// Removes every field of that name, repeated ones included. The list is taken by value, so a
// caller that moves its list in pays for no copy.
QList<std::pair<QByteArray, QByteArray>> withoutField(QList<std::pair<QByteArray, QByteArray>> headers,
                                                      QByteArrayView name)
{
    headers.removeIf([&](const auto& field) { return isFieldNamed(field.first, name); });
    return headers;
}

bool hasField(const QList<std::pair<QByteArray, QByteArray>>& headers, QByteArrayView name)
{
    return std::any_of(headers.begin(), headers.end(), [&](const auto& field) { return isFieldNamed(field.first, name); });
}

QByteArray acceptLanguage()
{
    QStringList languages = QLocale::system().uiLanguages();
    // "C" is a locale name, not a language tag. The "*" added next keeps the value from being
    // empty: a list of de-DE and C becomes "de-DE,*".
    languages.removeIf([](const QString& language) { return language == u"C"; });
    languages.append(QStringLiteral("*"));
    return languages.join(u',').toLatin1();
}

// The error a whole reply of this status stands for, as Qt's network layer
// names them.
QNetworkReply::NetworkError errorOfStatus(int status)
{
    switch (status) {
    case 400: return QNetworkReply::ProtocolInvalidOperationError;
    case 401: return QNetworkReply::AuthenticationRequiredError;
    case 403: return QNetworkReply::ContentAccessDenied;
    case 404: return QNetworkReply::ContentNotFoundError;
    case 405: return QNetworkReply::ContentOperationNotPermittedError;
    case 407: return QNetworkReply::ProxyAuthenticationRequiredError;
    case 409: return QNetworkReply::ContentConflictError;
    case 410: return QNetworkReply::ContentGoneError;
    case 500: return QNetworkReply::InternalServerError;
    case 501: return QNetworkReply::OperationNotImplementedError;
    case 503: return QNetworkReply::ServiceUnavailableError;
    default: break;
    }
    // Statuses without a case of their own fall to their class, the higher one tested first: 502
    // is an unknown server error, 418 an unknown content error, and 302 no error, which lets the
    // redirect step treat it as an answer.
    if (status >= 500)
        return QNetworkReply::UnknownServerError;
    if (status >= 400)
        return QNetworkReply::UnknownContentError;
    return QNetworkReply::NoError;
}

// A status left at 0 says that no peer answered, which HttpResponse::failure() reads as
// unreachable unless the error is a time-out. Redirect failures pass the status they received and
// so count as bad replies.
HttpResponse failed(QNetworkReply::NetworkError error, QString why, int status = 0)
{
    HttpResponse response;
    response.error = error;
    response.errorString = std::move(why);
    response.status = status;
    return response;
}

// Translates the socket's last error into the network layer's terms. The deadline is needed only
// for the text of a time-out.
HttpResponse socketFailure(const QTcpSocket& socket, int deadlineMs)
{
    switch (socket.error()) {
    case QAbstractSocket::SocketTimeoutError: return HttpExchange::timedOut(deadlineMs);
    case QAbstractSocket::ConnectionRefusedError: return failed(QNetworkReply::ConnectionRefusedError, socket.errorString());
    case QAbstractSocket::HostNotFoundError: return failed(QNetworkReply::HostNotFoundError, socket.errorString());
    case QAbstractSocket::RemoteHostClosedError: return failed(QNetworkReply::RemoteHostClosedError, socket.errorString());
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError: return failed(QNetworkReply::SslHandshakeFailedError, socket.errorString());
    case QAbstractSocket::NetworkError: return failed(QNetworkReply::NetworkSessionFailedError, socket.errorString());
    default: return failed(QNetworkReply::UnknownNetworkError, socket.errorString());
    }
}

// The response of a parser that stopped on a failure.
HttpResponse parserFailure(const HttpReplyParser& parser, qint64 maxReplyBytes)
{
    // The body stays empty, but a status already parsed is kept. Because cutOff is set,
    // HttpResponse::failure() reports a bad reply even where the status is still 0.
    HttpResponse response;
    response.status = parser.status();
    response.cutOff = true;
    switch (parser.failure()) {
    case HttpReplyParser::Failure::headTooLong:
        response.error = QNetworkReply::UnknownContentError;
        response.errorString = QStringLiteral("reply head longer than %1 bytes").arg(HttpReplyParser::kMaximumHeadBytes);
        break;
    case HttpReplyParser::Failure::bodyTooLong:
        response.error = QNetworkReply::UnknownContentError;
        response.errorString = QStringLiteral("reply longer than %1 bytes").arg(maxReplyBytes);
        break;
    case HttpReplyParser::Failure::truncated:
        response.error = QNetworkReply::RemoteHostClosedError;
        response.errorString = QStringLiteral("connection closed before the reply was whole");
        break;
    case HttpReplyParser::Failure::malformed:
    case HttpReplyParser::Failure::none:
        response.error = QNetworkReply::ProtocolFailure;
        response.errorString = QStringLiteral("reply not readable as HTTP");
        break;
    }
    return response;
}

// What one hop yields. The location is filled only from a whole reply, so a failed hop can never
// be followed as a redirect.
struct Attempt {
    HttpResponse response;
    QByteArray location;   // of a redirect
};

// One connection for one request and its reply, used through a single call to exchange(). It keeps
// references to the deadline and the stop callback, so both must outlive it.
class Connection final {
public:
    Connection(const QUrl& url, const QDeadlineTimer& deadline, int deadlineMs, const std::function<bool()>& shouldStop)
        : m_url(url)
        , m_deadline(deadline)
        , m_deadlineMs(deadlineMs)
        , m_shouldStop(shouldStop)
        , m_socket(std::make_unique<QTcpSocket>())
    {
        // With a bounded buffer Qt stops reading from the system once it is full, so a fast peer
        // cannot pile up bytes in memory before the parser has counted them against its limits.
        m_socket->setReadBufferSize(kSocketReadBufferBytes);
    }

    // Closes at once, without waiting for unsent bytes or a closing handshake.
    ~Connection() { m_socket->abort(); }

    // The steps run strictly in order and the first failure ends the exchange. Head and body are
    // joined so that they go out through one write.
    Attempt exchange(const QByteArray& head, const QByteArray& body, qint64 maxReplyBytes, bool bodyless)
    {
        if (std::optional<HttpResponse> failure = connect())
            return {std::move(*failure), {}};
        if (std::optional<HttpResponse> failure = send(head + body))
            return {std::move(*failure), {}};
        return receive(maxReplyBytes, bodyless);
    }

private:
    // A stop request and an expired deadline are not told apart: both end the exchange with the
    // timed-out response.
    bool stopped() const { return m_deadline.hasExpired() || m_shouldStop(); }

    // With 400 ms left a wait lasts 50 ms, with 20 ms left it lasts 20, and past the deadline 0,
    // so a wait does not overrun the deadline by a full slice.
    int slice() const { return int(std::clamp<qint64>(m_deadline.remainingTime(), 0, kWaitSliceMs)); }

    std::optional<HttpResponse> connect()
    {
        m_socket->connectToHost(m_url.host(), quint16(HttpClient::portOf(m_url)));
        // A connection wait that runs out cannot go on, so it waits once,
        // until the deadline (a host lookup in it keeps the resolver's own
        // time-outs).
        if (m_socket->state() != QAbstractSocket::ConnectedState
            && !m_socket->waitForConnected(int(std::max<qint64>(1, m_deadline.remainingTime()))))
            return socketFailure(*m_socket, m_deadlineMs);
        if (!isSecure(m_url))
            return std::nullopt;
        if (std::optional<HttpResponse> failure = startTls())
            return failure;
        // The cast holds only because startTls() has just replaced the plain socket with a
        // QSslSocket.
        auto* secure = static_cast<QSslSocket*>(m_socket.get());
        while (!secure->isEncrypted()) {
            if (stopped())
                return HttpExchange::timedOut(m_deadlineMs);
            // A slice that merely ran out reports SocketTimeoutError, and the loop goes round to
            // test the deadline and the stop callback again. Another error, such as a rejected
            // certificate, is final.
            if (!secure->waitForEncrypted(slice()) && secure->error() != QAbstractSocket::SocketTimeoutError)
                return socketFailure(*m_socket, m_deadlineMs);
        }
        return std::nullopt;
    }

    // TLS, and the libraries behind it, load only once there is a
    // connection to run it over: an address whose host is not found, or
    // whose port refuses, loads nothing. The connection made in the clear is
    // handed to a TLS socket, which checks the certificate against the
    // address's host.
    std::optional<HttpResponse> startTls()
    {
        // The duplicate refers to the same open connection under a new descriptor, and
        // close-on-exec keeps it from leaking into programs the process starts.
        const int connection = ::fcntl(int(m_socket->socketDescriptor()), F_DUPFD_CLOEXEC, 0);
        // The plain socket closes its descriptor; the copy keeps the connection.
        m_socket->abort();
        auto secure = std::make_unique<QSslSocket>();
        secure->setReadBufferSize(kSocketReadBufferBytes);
        if (connection < 0 || !secure->setSocketDescriptor(connection)) {
            // Until the TLS socket has accepted the descriptor it still belongs to this method,
            // which must close it. After success the socket owns it.
            if (connection >= 0)
                ::close(connection);
            return failed(QNetworkReply::UnknownNetworkError, QStringLiteral("connection not handed over to TLS"));
        }
        // A socket built from a descriptor was never told a host name, so the name to check the
        // certificate against must be set before the handshake starts.
        secure->setPeerVerifyName(m_url.host());
        secure->startClientEncryption();
        m_socket = std::move(secure);
        return std::nullopt;
    }

    std::optional<HttpResponse> send(const QByteArray& bytes)
    {
        // write() only queues the bytes in Qt's buffer; the loop below pushes them out and returns
        // once none are left.
        if (m_socket->write(bytes) != bytes.size())
            return socketFailure(*m_socket, m_deadlineMs);
        while (m_socket->bytesToWrite() > 0) {
            if (stopped())
                return HttpExchange::timedOut(m_deadlineMs);
            if (!m_socket->waitForBytesWritten(slice()) && m_socket->error() != QAbstractSocket::SocketTimeoutError)
                return socketFailure(*m_socket, m_deadlineMs);
        }
        return std::nullopt;
    }

    Attempt receive(qint64 maxReplyBytes, bool bodyless)
    {
        HttpReplyParser parser(maxReplyBytes, bodyless);
        std::vector<char> buffer(static_cast<size_t>(kSocketReadBufferBytes));
        while (!parser.isOver()) {
            if (stopped())
                return {HttpExchange::timedOut(m_deadlineMs), {}};
            // Bytes already buffered are read before the connection's state is looked at. A peer
            // may send its last bytes and close at once, and testing the state first would lose
            // the end of the reply.
            if (m_socket->bytesAvailable() <= 0) {
                if (m_socket->state() != QAbstractSocket::ConnectedState) {
                    // The end of the connection is told to the parser, which settles whether the
                    // reply is whole or truncated.
                    parser.finish();
                    break;
                }
                // A false result alone proves nothing, since the slice may just have run out. Only
                // a closed connection with nothing left to read ends the reply.
                if (!m_socket->waitForReadyRead(slice()) && m_socket->bytesAvailable() <= 0
                    && m_socket->state() != QAbstractSocket::ConnectedState) {
                    parser.finish();
                }
                continue;
            }
            const qint64 got = m_socket->read(buffer.data(), qint64(buffer.size()));
            if (got < 0)
                return {socketFailure(*m_socket, m_deadlineMs), {}};
            parser.feed(buffer.data(), got);
        }
        if (parser.state() == HttpReplyParser::State::failed) {
            return {parserFailure(parser, maxReplyBytes), {}};
        }
        HttpResponse response;
        response.status = parser.status();
        // A whole error page is no failure of the exchange: a 404 gets its error code here and
        // still keeps its body for callers that read it.
        response.error = errorOfStatus(response.status);
        response.body = parser.takeBody();
        return {std::move(response), parser.header("Location")};
    }

    const QUrl m_url;
    // Shared by all hops of a redirect chain, so a new connection does not start the time afresh.
    const QDeadlineTimer& m_deadline;
    const int m_deadlineMs;
    const std::function<bool()>& m_shouldStop;
    std::unique_ptr<QTcpSocket> m_socket;   // made a TLS socket once connected, for https
};

// Other 3xx statuses, such as 304, are returned to the caller as they are.
bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

} // namespace

// Returns an empty array when the verb, target or a field cannot be written as one clean line;
// run() turns that into an error before connecting.
QByteArray HttpExchange::requestHead(const QUrl& url, const QByteArray& verb,
                                     const QList<std::pair<QByteArray, QByteArray>>& headers, qint64 bodyBytes)
{
    QByteArray target = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (!target.startsWith('/'))
        target.prepend('/');   // no path: "/", or "/?query"
    if (verb.isEmpty() || breaksTheHead(verb) || verb.contains(' ') || breaksTheHead(target) || target.contains(' '))
        return {};
    // An international name is sent in its ASCII form, with the encoded host as the fallback. A
    // host with colons is an IPv6 address and needs brackets: ::1 becomes [::1].
    QByteArray host = QUrl::toAce(url.host());
    if (host.isEmpty())
        host = url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']';
    // The port is written only where it is not the scheme's own.
    if (HttpClient::portOf(url) != HttpClient::portOf(url.adjusted(QUrl::RemovePort)))
        host += ':' + QByteArray::number(url.port());

    QByteArray head = verb + ' ' + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    for (const auto& [name, value] : headers) {
        if (breaksTheHead(name) || breaksTheHead(value) || name.isEmpty() || name.contains(':') || name.contains(' '))
            return {};
        // A caller's framing field is skipped without an error, unlike a malformed one, which
        // rejects the whole request.
        if (std::any_of(std::begin(kOwnFields), std::end(kOwnFields),
                        [&name](QByteArrayView own) { return isFieldNamed(name, own); }))
            continue;
        head += name + ": " + value + "\r\n";
    }
    if (!hasField(headers, "User-Agent"))
        head += "User-Agent: Mozilla/5.0\r\n";
    if (!hasField(headers, "Accept-Language"))
        head += "Accept-Language: " + acceptLanguage() + "\r\n";
    // The bytes counted are those that arrive: a compressed reply would be
    // inflated out of sight of the limit.
    head += "Accept-Encoding: identity\r\nConnection: close\r\n";
    // An empty POST still announces "Content-Length: 0", so the peer does not wait for a body; a
    // GET without one sends no length.
    const bool sendsBody = bodyBytes > 0 || verb == "POST" || verb == "PUT" || verb == "PATCH";
    if (sendsBody)
        head += "Content-Length: " + QByteArray::number(bodyBytes) + "\r\n";
    head += "\r\n";
    return head;
}

HttpResponse HttpExchange::timedOut(int deadlineMs)
{
    return failed(QNetworkReply::TimeoutError, QStringLiteral("no whole reply within %1 ms").arg(deadlineMs));
}

HttpResponse HttpExchange::run(const HttpExchangeRequest& request, const std::function<bool()>& shouldStop)
{
    // Started once, before the loop, so that redirects spend the same allowance.
    const QDeadlineTimer deadline(request.deadlineMs);
    QUrl url = request.url;
    QByteArray verb = request.verb;
    QByteArray body = request.body;
    QList<std::pair<QByteArray, QByteArray>> headers = request.headers;
    for (int redirects = 0;; ++redirects) {
        if (!HttpClient::isWebUrl(url))
            return failed(QNetworkReply::ProtocolUnknownError, QStringLiteral("not a web address"));
        const QByteArray head = requestHead(url, verb, headers, body.size());
        if (head.isEmpty())
            return failed(QNetworkReply::ProtocolInvalidOperationError, QStringLiteral("request not sendable as HTTP"));
        Attempt attempt;
        {
            // The inner block destroys the connection, and so closes it, before another hop opens
            // its own.
            Connection connection(url, deadline, request.deadlineMs, shouldStop);
            attempt = connection.exchange(head, body, request.maxReplyBytes, verb == "HEAD");
        }
        const int status = attempt.response.status;
        if (!request.followRedirects || !attempt.response.answered() || !isRedirect(status) || attempt.location.isEmpty())
            return std::move(attempt.response);
        // The count is of redirects already followed: with a maximum of 2, hops 0 and 1 are
        // followed and a third redirect fails. A maximum of 0 fails on the first.
        if (redirects >= request.maxRedirects)
            return failed(QNetworkReply::TooManyRedirectsError, QStringLiteral("too many redirects"), status);
        const QUrl next = url.resolved(QUrl::fromEncoded(attempt.location, QUrl::StrictMode));
        if (!HttpClient::isWebUrl(next))
            return failed(QNetworkReply::ProtocolUnknownError, QStringLiteral("redirect to an address not on the web"), status);
        if (isSecure(url) && !isSecure(next))
            return failed(QNetworkReply::InsecureRedirectError, QStringLiteral("redirect from https to http"), status);
        // A 303, or a 301 or 302 after a POST, asks for the result with a GET, so the body and its
        // Content-Type go; HEAD stays HEAD. A 307 or 308, or a 301 after a PUT, repeats the
        // request unchanged.
        if (status == 303 || ((status == 301 || status == 302) && verb == "POST")) {
            if (verb != "HEAD")
                verb = QByteArrayLiteral("GET");
            body.clear();
            headers = withoutField(std::move(headers), "Content-Type");
        }
        // Credentials are meant for the origin they were given for. Once removed they stay
        // removed, even if a later hop leads back there.
        if (!HttpClient::isSameOrigin(url, next)) {
            headers = withoutField(std::move(headers), "Authorization");
            headers = withoutField(std::move(headers), "Cookie");
        }
        url = next;
    }
}

} // namespace halvane
