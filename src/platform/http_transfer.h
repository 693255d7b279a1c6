#pragma once

#include "platform/http_client.h"
#include "platform/reply_body.h"

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

namespace halvane {

class ReplyBudget;

// One request as it goes on the wire, redirects and all.
struct HttpTransferRequest {
    QUrl url;
    QByteArray verb = QByteArrayLiteral("GET");
    QList<std::pair<QByteArray, QByteArray>> headers;   // the caller's own, sent as given
    QByteArray body;
    qint64 maxReplyBytes = HttpClient::kMaximumReplyBytes;
    int deadlineMs = HttpClient::kDefaultDeadlineMs;
    bool followRedirects = true;
    int maxRedirects = 10;
};

// What every transfer is given besides its request: the TLS sessions shared
// across transfers, and what tests put in place of the system's name lookup
// and certificate store.
struct HttpTransferSettings {
    CURLSH* share = nullptr;
    QList<QByteArray> resolve;   // "host:port:address[,address]"
    QByteArray trustedCertificates;   // PEM; empty: the system's
};

// One request on a curl handle of its own: the handle is set up for each
// address in turn (redirects are followed here, not by curl, so that every
// hop is checked), and the reply is read within its bounds. The reply's head
// (interim replies included) counts against kMaximumHeadBytes; the body's
// bytes on the wire, framing included, against the request's limit, and the
// body's buffer grows only with bytes from the shared budget: a transfer
// short of it pauses until another gives some back (or its deadline comes).
// Only Accept-Encoding identity is asked for, and nothing is decoded, so the
// bytes counted are those that arrive. Runs on the transport's thread.
class HttpTransfer final {
public:
    static constexpr qint64 kMaximumHeadBytes = 64 * 1024;

    using Clock = std::chrono::steady_clock;

    HttpTransfer(HttpTransferRequest request, Clock::time_point deadline, ReplyBudget& budget);
    ~HttpTransfer();

    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;

    CURL* handle() const { return m_handle; }

    // Sets the handle up for the present address; the response instead when
    // the request cannot go out (a header that would break the head, an
    // address not on the web, a deadline already passed).
    std::optional<HttpResponse> prepare(const HttpTransferSettings& settings);

    // Once curl is done with the handle: the response, or none when a
    // redirect is to be followed (prepare again).
    std::optional<HttpResponse> finish(CURLcode result);

    // The response of a transfer stopped at its deadline.
    HttpResponse timedOut() const;

    // Whether it paused for want of budget; resume() asks curl to go on.
    bool isWaitingForBudget() const { return m_waitingForBudget; }
    void resume();

    // Drops what the reply holds and gives its budget back.
    void release();

    // The bytes of replies curl has handed over so far, heads and bodies as
    // they came on the wire, across all transfers: what was read of the
    // peers (curl reads sockets with recv, which the process's own read
    // counts leave out).
    static qint64 bytesTaken();

    // Whether the reply was stopped before it was whole.
    bool wasCut() const { return m_cut != Cut::none; }

private:
    enum class Cut { none, headTooLong, bodyTooLong, malformed };

    static size_t onHeader(char* data, size_t size, size_t count, void* self);
    static size_t onWrite(char* data, size_t size, size_t count, void* self);
    size_t takeHeaderLine(QByteArrayView line);
    size_t takeBody(const char* data, size_t size);
    bool startBody();
    HttpResponse failedWith(CURLcode result) const;
    HttpResponse cutResponse() const;
    std::optional<HttpResponse> followRedirect(int status);

    HttpTransferRequest m_request;
    const Clock::time_point m_deadline;
    ReplyBudget& m_budget;
    CURL* m_handle;
    curl_slist* m_headerList = nullptr;
    curl_slist* m_resolveList = nullptr;
    char m_error[CURL_ERROR_SIZE] = {};
    int m_redirects = 0;

    // The reply being read.
    qint64 m_headBytes = 0;
    int m_status = 0;
    QList<std::pair<QByteArray, QByteArray>> m_fields;   // of the latest head
    bool m_headDone = false;   // the final head was read
    std::unique_ptr<ReplyBody> m_body;
    qint64 m_budgetHeld = 0;
    bool m_waitingForBudget = false;
    Cut m_cut = Cut::none;
};

} // namespace halvane
