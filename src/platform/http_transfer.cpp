/*
 * Carries one HTTP request through a libcurl easy handle, redirect by redirect, until there is a
 * response. prepare checks the request and sets up the handle; while curl runs, it passes the head
 * to takeHeaderLine and the body to takeBody, which can pause the transfer until resume. finish
 * then builds the response or, for a redirect, rewrites m_request and returns nothing, and prepare
 * has to run again. The callbacks note in m_cut why they stopped a transfer, and finish looks
 * there before it looks at curl's result. The body's buffer is charged to the ReplyBudget until
 * release gives the charge back.
 */
#include "platform/http_transfer.h"

#include "platform/heap_retention.h"
#include "platform/reply_budget.h"

#include <QLocale>

#include <algorithm>
#include <atomic>

namespace halvane {

namespace {

bool isSecure(const QUrl& url)
{
    return url.scheme().compare(u"https", Qt::CaseInsensitive) == 0;
}

// A line break would end the header line early and start another one; a NUL would cut it short, as
// curl takes its lines as C strings.
bool breaksTheHead(QByteArrayView text)
{
    return std::any_of(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
}

// Header field names are read in any case.
bool isFieldNamed(QByteArrayView field, QByteArrayView name)
{
    return field.compare(name, Qt::CaseInsensitive) == 0;
}

// The header fields that frame the exchange: curl writes its own, never a
// caller's.
constexpr QByteArrayView kOwnFields[] = {"Host", "Connection", "Content-Length", "Accept-Encoding",
                                         "Transfer-Encoding", "Expect"};

bool hasField(const QList<std::pair<QByteArray, QByteArray>>& headers, QByteArrayView name)
{
    return std::any_of(headers.begin(), headers.end(), [&](const auto& field) { return isFieldNamed(field.first, name); });
}

// Removes every field of that name, not just the first. The list is taken by value so that a
// caller can move its own in and assign the result back.
QList<std::pair<QByteArray, QByteArray>> withoutField(QList<std::pair<QByteArray, QByteArray>> headers,
                                                      QByteArrayView name)
{
    headers.removeIf([&](const auto& field) { return isFieldNamed(field.first, name); });
    return headers;
}

// With "de-DE" and "de" as the system's languages this gives "de-DE,de,*". The "C" locale is no
// language tag and is left out; the closing "*" means that the value is not empty even then.
QByteArray acceptLanguage()
{
    QStringList languages = QLocale::system().uiLanguages();
    languages.removeIf([](const QString& language) { return language == u"C"; });
    languages.append(QStringLiteral("*"));
    return languages.join(u',').toLatin1();
}

// The header lines as curl sends them, or none when one would break the
// head. "Name:" with nothing after it keeps curl from adding a field of its
// own; "Name;" sends one that is empty.
std::optional<QList<QByteArray>> headerLines(const QList<std::pair<QByteArray, QByteArray>>& headers)
{
    QList<QByteArray> lines;
    for (const auto& [name, value] : headers) {
        // One unfit name or value refuses the whole request. A colon or semicolon in a name would
        // also change how curl reads the line, since both mark the name's end for it.
        if (breaksTheHead(name) || breaksTheHead(value) || name.isEmpty() || name.contains(':') || name.contains(' ')
            || name.contains(';'))
            return std::nullopt;
        // A caller's field of this kind is passed over without an error; the request goes out with
        // curl's or the one set below.
        if (std::any_of(std::begin(kOwnFields), std::end(kOwnFields),
                        [&name](QByteArrayView own) { return isFieldNamed(name, own); }))
            continue;
        // An empty value needs the semicolon form: "X-Empty:" would tell curl to leave the field
        // out.
        lines.append(value.trimmed().isEmpty() ? QByteArray(name + ";") : QByteArray(name + ": " + value));
    }
    if (!hasField(headers, "User-Agent"))
        lines.append("User-Agent: Mozilla/5.0");
    if (!hasField(headers, "Accept-Language"))
        lines.append("Accept-Language: " + acceptLanguage());
    // The names carry their colon because that is the line that keeps curl's own field out;
    // chopped(1) takes it off for the lookup, "Accept:" to "Accept".
    for (const char* unasked : {"Accept:", "Content-Type:"}) {
        if (!hasField(headers, QByteArrayView(unasked).chopped(1)))
            lines.append(unasked);
    }
    // The bytes counted are those that arrive: a compressed reply would be
    // inflated out of sight of the limit.
    lines.append("Accept-Encoding: identity");
    // Keeps curl from announcing a larger body with "Expect: 100-continue" and waiting for the
    // server's answer before it sends.
    lines.append("Expect:");
    return lines;
}

// The error a whole reply of this status stands for, as Qt's network layer
// names them.
QNetworkReply::NetworkError errorOfStatus(int status)
{
    // Statuses with an error of their own come first, the rest fall to their class: 502 becomes
    // UnknownServerError, 418 UnknownContentError. Anything below 400 is no error, redirects
    // included.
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
    if (status >= 500)
        return QNetworkReply::UnknownServerError;
    if (status >= 400)
        return QNetworkReply::UnknownContentError;
    return QNetworkReply::NoError;
}

HttpResponse failed(QNetworkReply::NetworkError error, QString why, int status = 0)
{
    HttpResponse response;
    response.error = error;
    response.errorString = std::move(why);
    response.status = status;
    return response;
}

// 300 and 304 are left out, so finish returns them as ordinary responses.
bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The values of every field of that name, split at commas and trimmed; empty
// elements are dropped.
QList<QByteArray> listOf(const QList<std::pair<QByteArray, QByteArray>>& fields, QByteArrayView name)
{
    QList<QByteArray> values;
    for (const auto& [field, value] : fields) {
        if (!isFieldNamed(field, name))
            continue;
        for (const QByteArray& piece : value.split(',')) {
            if (const QByteArray element = piece.trimmed(); !element.isEmpty())
                values.append(element);
        }
    }
    return values;
}

// Eighteen digits at most always fit a qint64, so callers can convert without checking for
// overflow.
bool isDigits(QByteArrayView text)
{
    return !text.isEmpty() && text.size() <= 18
        && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// One sum over all transfers, added to from curl's callbacks. Relaxed order is enough, as no other
// data is published through it.
std::atomic<qint64> g_bytesTaken{0};

// What one read from the connection takes at most.
constexpr long kReadPieceBytes = 64 * 1024;

// A buffer that grows from this size on leaves a block worth handing back.
constexpr qint64 kTrimAfterGrowingFromBytes = 1024 * 1024;

} // namespace

// The deadline is a point in time, not a duration, so all redirects of the request share it.
// curl_easy_init may return null; prepare checks for that.
HttpTransfer::HttpTransfer(HttpTransferRequest request, Clock::time_point deadline, ReplyBudget& budget)
    : m_request(std::move(request))
    , m_deadline(deadline)
    , m_budget(budget)
    , m_handle(curl_easy_init())
{
}

// The handle goes before the lists, because it holds pointers to both of them. release comes first
// so that the budget gets back what an unfinished body still held.
HttpTransfer::~HttpTransfer()
{
    release();
    curl_easy_cleanup(m_handle);
    curl_slist_free_all(m_headerList);
    curl_slist_free_all(m_resolveList);
}

// Returns a response when the request cannot be sent, and nothing when the handle is ready to run.
// Also called again after each redirect, so it has to clear whatever the previous reply left
// behind.
std::optional<HttpResponse> HttpTransfer::prepare(const HttpTransferSettings& settings)
{
    const QUrl& url = m_request.url;
    if (!HttpClient::isWebUrl(url))
        return failed(QNetworkReply::ProtocolUnknownError, QStringLiteral("not a web address"));
    const QByteArray& verb = m_request.verb;
    const std::optional<QList<QByteArray>> lines = headerLines(m_request.headers);
    if (!lines || verb.isEmpty() || breaksTheHead(verb) || verb.contains(' ') || !m_handle)
        return failed(QNetworkReply::ProtocolInvalidOperationError, QStringLiteral("request not sendable as HTTP"));
    // Worked out anew for each redirect: of 30000 ms, a first reply that took 12000 leaves 18000
    // for the next. Less than a whole millisecond rounds to 0 and must stop here, because curl
    // reads a timeout of 0 as no timeout.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - Clock::now()).count();
    if (left <= 0)
        return timedOut();

    // curl does not copy this list, so it is kept in a member for as long as the handle may use
    // it.
    curl_slist_free_all(std::exchange(m_headerList, nullptr));
    for (const QByteArray& line : *lines)
        m_headerList = curl_slist_append(m_headerList, line.constData());
    curl_slist* resolve = nullptr;
    for (const QByteArray& entry : settings.resolve)
        resolve = curl_slist_append(resolve, entry.constData());

    CURL* const h = m_handle;
    // Clears the options of the previous request, such as NOBODY or a custom verb, which would
    // otherwise carry over. The handle's open connections and its lookup cache survive a reset.
    curl_easy_reset(h);
    curl_easy_setopt(h, CURLOPT_PRIVATE, this);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, m_error);
    // Keeps curl from using signals for its timeouts, which do not go together with several
    // threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_URL, url.toEncoded(QUrl::RemoveFragment).constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, isSecure(url) ? "https" : "http,https");
    // curl hands each redirect back instead of following it, so that followRedirect can apply its
    // own rules on schemes, verbs and headers.
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, m_headerList);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, long(left));
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(left));
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(m_request.maxReplyBytes));
    // The body arrives as it was sent, chunk framing included: every byte on
    // the wire counts against the limit, and ReplyBody decodes the chunks.
    curl_easy_setopt(h, CURLOPT_HTTP_TRANSFER_DECODING, 0L);
    curl_easy_setopt(h, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    curl_easy_setopt(h, CURLOPT_BUFFERSIZE, kReadPieceBytes);
    // Behind a tunnelling proxy, the proxy's answer to CONNECT would otherwise reach onHeader as
    // if it were part of the reply's head.
    curl_easy_setopt(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &HttpTransfer::onHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &HttpTransfer::onWrite);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, this);
    if (settings.share)
        curl_easy_setopt(h, CURLOPT_SHARE, settings.share);
    if (resolve) {
        curl_easy_setopt(h, CURLOPT_RESOLVE, resolve);
    }
    if (!settings.trustedCertificates.isEmpty()) {
        // The const_cast only suits the struct's field type. With CURL_BLOB_COPY curl takes its
        // own copy, so neither the blob nor the settings need to outlive this call.
        curl_blob blob{const_cast<char*>(settings.trustedCertificates.constData()),
                       size_t(settings.trustedCertificates.size()), CURL_BLOB_COPY};
        curl_easy_setopt(h, CURLOPT_CAINFO_BLOB, &blob);
    }
    // These three verbs send a body even when it is empty, so that the request carries a length of
    // 0.
    const bool sendsBody = !m_request.body.isEmpty() || verb == "POST" || verb == "PUT" || verb == "PATCH";
    if (verb == "HEAD") {
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    } else if (sendsBody) {
        // Sent as given, with its length, even when empty.
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(m_request.body.size()));
        // The size has to be set before this option, which copies that many bytes; without it curl
        // would measure the body as a C string and stop at its first NUL. The copy leaves
        // m_request.body free to change.
        curl_easy_setopt(h, CURLOPT_COPYPOSTFIELDS, m_request.body.constData());
    }
    // Changes only the word in the request line: a PUT is handled by curl as a POST and goes out
    // named PUT. This comes after the body options, which set the method themselves.
    if (verb != "GET" && verb != "HEAD" && verb != "POST")
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, verb.constData());
    // curl copies the resolve entries into the handle's lookup cache when it
    // starts; the list is needed until then only, and the handle keeps it.
    curl_slist_free_all(m_resolveList);
    m_resolveList = resolve;

    // m_redirects is not reset with the rest, since it counts over the whole chain.
    m_headBytes = 0;
    m_status = 0;
    m_fields.clear();
    m_headDone = false;
    m_cut = Cut::none;
    release();
    return std::nullopt;
}

qint64 HttpTransfer::bytesTaken()
{
    return g_bytesTaken.load(std::memory_order_relaxed);
}

// curl calls this with one whole header line at a time, so takeHeaderLine needs no buffer of its
// own.
size_t HttpTransfer::onHeader(char* data, size_t size, size_t count, void* self)
{
    g_bytesTaken.fetch_add(qint64(size * count), std::memory_order_relaxed);
    return static_cast<HttpTransfer*>(self)->takeHeaderLine(QByteArrayView(data, qsizetype(size * count)));
}

size_t HttpTransfer::onWrite(char* data, size_t size, size_t count, void* self)
{
    return static_cast<HttpTransfer*>(self)->takeBody(data, size * count);
}

// Collects the fields of the latest head in m_fields. Each status line starts over, so the fields
// of an interim reply do not mix with the final ones, but m_headBytes runs on and bounds all heads
// of the transfer together.
size_t HttpTransfer::takeHeaderLine(QByteArrayView line)
{
    // Returning less than was given makes curl stop the transfer.
    m_headBytes += line.size();
    if (m_headBytes > kMaximumHeadBytes) {
        m_cut = Cut::headTooLong;
        return 0;
    }
    const QByteArrayView text = line.trimmed();
    if (text.startsWith("HTTP/")) {
        // The status line of a reply: an interim one, or the final one.
        const qsizetype space = text.indexOf(' ');
        // "HTTP/1.1 200 OK" has its space at 8 and gives "200". For a short "HTTP/1.1 20" the min
        // keeps first within the text, and the two digits fail the size test, which leaves the
        // status at 0.
        const QByteArrayView code = space > 0 ? text.sliced(space + 1).first(std::min<qsizetype>(3, text.size() - space - 1)) : QByteArrayView();
        m_status = code.size() == 3 && isDigits(code) ? code.toInt() : 0;
        m_fields.clear();
        m_headDone = false;
        return size_t(line.size());
    }
    if (m_headDone)
        return size_t(line.size());   // trailer fields, counted and passed over
    if (text.isEmpty()) {
        // The empty line after a 1xx reply leaves m_headDone false, as another status line is
        // still to come.
        m_headDone = m_status >= 200;
        if (m_headDone && !startBody()) {
            m_cut = Cut::malformed;
            return 0;
        }
        return size_t(line.size());
    }
    const qsizetype colon = text.indexOf(':');
    if (colon > 0)
        m_fields.append({text.first(colon).trimmed().toByteArray(), text.sliced(colon + 1).trimmed().toByteArray()});
    return size_t(line.size());
}

// Decides from the final head how the body is framed and makes the ReplyBody for it. False stops
// the transfer as malformed; true can also mean that there is no body, or that m_cut is already
// set.
bool HttpTransfer::startBody()
{
    release();
    if (m_request.verb == "HEAD" || m_status == 204 || m_status == 304)
        return true;   // no body follows, whatever the head says
    // Chunked framing is read only as the one coding: any other (or chunked
    // twice) would be read wrongly as the body itself.
    const QList<QByteArray> codings = listOf(m_fields, "Transfer-Encoding");
    const bool chunked = !codings.isEmpty();
    if (chunked && (codings.size() != 1 || codings.first().compare("chunked", Qt::CaseInsensitive) != 0))
        return false;
    qint64 length = -1;
    // Repeated lengths must agree: "5, 5" is taken as 5, "5, 6" is refused. This is checked for
    // chunked replies as well, though their length is not used then.
    for (const QByteArray& value : listOf(m_fields, "Content-Length")) {
        if (!isDigits(value) || (length >= 0 && value.toLongLong() != length))
            return false;
        length = value.toLongLong();
    }
    // listOf drops empty elements, so a bare "Content-Length:" gets through the loop without
    // setting a length.
    if (hasField(m_fields, "Content-Length") && length < 0)
        return false;   // a length field that gives none
    if (!chunked && length > m_request.maxReplyBytes) {
        m_cut = Cut::bodyTooLong;
        return true;   // curl stops it before its body, on the same length
    }
    m_body = std::make_unique<ReplyBody>(m_request.maxReplyBytes, chunked, chunked ? -1 : length);
    return true;
}

size_t HttpTransfer::takeBody(const char* data, size_t size)
{
    if (m_cut != Cut::none)
        return 0;
    if (!m_body)   // a body with no head before it: not HTTP as curl reads it
        m_body = std::make_unique<ReplyBody>(m_request.maxReplyBytes, false);
    // The growth is paid for before the bytes are taken. When the budget refuses, the body is
    // untouched and g_bytesTaken not yet raised, so the same bytes can come again without being
    // stored or counted twice.
    const qint64 growth = m_body->growthFor(qint64(size));
    const qint64 cost = ReplyBudget::costOf(m_body->capacity(), m_body->capacity() + growth);
    if (cost > 0 && !m_budget.take(cost)) {
        // curl keeps these bytes and hands them over again once resumed.
        m_waitingForBudget = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    m_budgetHeld += cost;
    g_bytesTaken.fetch_add(qint64(size), std::memory_order_relaxed);
    const qint64 capacityBefore = m_body->capacity();
    const bool taken = m_body->take(data, qint64(size));
    if (growth > 0 && capacityBefore >= kTrimAfterGrowingFromBytes) {
        // The buffer moved, and the heap would keep the block it left for
        // reuse: with several replies growing at once, such blocks would
        // add up to as much again as the budget.
        HeapRetention::releaseThisThreadsFreedMemory();
    }
    // The buffer may have come out a little larger than asked for.
    const qint64 held = ReplyBudget::costOf(0, m_body->capacity());
    // Settles the charge on the capacity the buffer really has now, so m_budgetHeld matches what
    // release will give back.
    m_budget.giveBack(m_budgetHeld - held);
    m_budgetHeld = held;
    if (taken)
        return size;
    // The reason is read before release, which destroys the body that holds it.
    m_cut = m_body->failure() == ReplyBody::Failure::tooLong ? Cut::bodyTooLong : Cut::malformed;
    release();
    return 0;
}

void HttpTransfer::resume()
{
    // Cleared before the call, because curl may run takeBody from within curl_easy_pause, and that
    // may have to set the flag again.
    m_waitingForBudget = false;
    curl_easy_pause(m_handle, CURLPAUSE_CONT);
}

// Can be called any number of times: the exchange leaves m_budgetHeld at 0, so a charge is given
// back once. The buffer goes before its charge does.
void HttpTransfer::release()
{
    if (m_body)
        m_body->release();
    m_body.reset();
    m_budget.giveBack(std::exchange(m_budgetHeld, 0));
}

HttpResponse HttpTransfer::timedOut() const
{
    return failed(QNetworkReply::TimeoutError, QStringLiteral("no whole reply within %1 ms").arg(m_request.deadlineMs));
}

// Keeps the status, so a reply cut in its body can show 200 next to an error; cutOff tells it from
// a whole one.
HttpResponse HttpTransfer::cutResponse() const
{
    HttpResponse response;
    response.status = m_status;
    response.cutOff = true;
    switch (m_cut) {
    case Cut::headTooLong:
        response.error = QNetworkReply::UnknownContentError;
        response.errorString = QStringLiteral("reply head longer than %1 bytes").arg(kMaximumHeadBytes);
        break;
    case Cut::bodyTooLong:
        response.error = QNetworkReply::UnknownContentError;
        response.errorString = QStringLiteral("reply longer than %1 bytes").arg(m_request.maxReplyBytes);
        break;
    case Cut::malformed:
    case Cut::none:
        response.error = QNetworkReply::ProtocolFailure;
        response.errorString = QStringLiteral("reply not readable as HTTP");
        break;
    }
    return response;
}

HttpResponse HttpTransfer::failedWith(CURLcode result) const
{
    // The handle's error buffer has the more exact text; when curl left it empty, the general text
    // for the code is used.
    const QString why = QString::fromUtf8(m_error[0] ? m_error : curl_easy_strerror(result));
    switch (result) {
    case CURLE_OPERATION_TIMEDOUT:
        return timedOut();
    case CURLE_COULDNT_RESOLVE_HOST:
        return failed(QNetworkReply::HostNotFoundError, why);
    case CURLE_COULDNT_RESOLVE_PROXY:
        return failed(QNetworkReply::ProxyNotFoundError, why);
    case CURLE_COULDNT_CONNECT:
        return failed(QNetworkReply::ConnectionRefusedError, why);
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return failed(QNetworkReply::SslHandshakeFailedError, why);
    case CURLE_FILESIZE_EXCEEDED: {
        HttpResponse response = failed(QNetworkReply::UnknownContentError,
                                       QStringLiteral("reply longer than %1 bytes").arg(m_request.maxReplyBytes), m_status);
        response.cutOff = true;
        return response;
    }
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR: {
        HttpResponse response = failed(QNetworkReply::RemoteHostClosedError,
                                       QStringLiteral("connection closed before the reply was whole"), m_status);
        // Without a status line nothing of a reply had arrived, so there was none to cut off.
        response.cutOff = m_status != 0;
        return response;
    }
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_UNSUPPORTED_PROTOCOL:   // a reply without a status line
    case CURLE_OUT_OF_MEMORY:          // a head line past curl's own bound
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_HTTP2:
    case CURLE_HTTP3: {
        HttpResponse response = failed(QNetworkReply::ProtocolFailure, QStringLiteral("reply not readable as HTTP"), m_status);
        response.cutOff = true;
        return response;
    }
    default:
        return failed(QNetworkReply::UnknownNetworkError, why);
    }
}

// Gives the final response, or nothing when a redirect is to be followed and prepare must run
// again.
std::optional<HttpResponse> HttpTransfer::finish(CURLcode result)
{
    // Must come first: a callback that stops the transfer makes curl report a general write error,
    // which would hide the reason kept in m_cut.
    if (m_cut != Cut::none) {
        release();
        return cutResponse();
    }
    if (result != CURLE_OK) {
        release();
        return failedWith(result);
    }
    // curl's OK does not settle it: the chunks are decoded by ReplyBody, so it alone knows whether
    // the body reached its end.
    if (m_body && !m_body->isWhole()) {
        m_cut = Cut::malformed;
        release();
        return cutResponse();
    }
    long status = 0;
    curl_easy_getinfo(m_handle, CURLINFO_RESPONSE_CODE, &status);
    m_status = int(status);
    if (m_request.followRedirects && isRedirect(m_status))
        return followRedirect(m_status);
    HttpResponse response;
    response.status = m_status;
    response.error = errorOfStatus(m_status);
    // Taken out before release, which would drop it. From there on the bytes belong to the
    // response and no longer count against the budget.
    if (m_body)
        response.body = m_body->takeBody();
    release();
    return response;
}

std::optional<HttpResponse> HttpTransfer::followRedirect(int status)
{
    const QList<QByteArray> locations = [this] {
        QList<QByteArray> found;
        for (const auto& [field, value] : m_fields) {
            if (isFieldNamed(field, "Location"))
                found.append(value);
        }
        return found;
    }();
    HttpResponse redirect;
    redirect.status = status;
    redirect.error = errorOfStatus(status);
    // A redirect without a Location leads nowhere and is returned as it is, with its body and, for
    // a 3xx status, no error.
    if (locations.isEmpty()) {
        if (m_body)
            redirect.body = m_body->takeBody();
        release();
        return redirect;
    }
    release();
    // Compared before counting up: with maxRedirects at 3, three are followed and the fourth
    // fails.
    if (m_redirects >= m_request.maxRedirects)
        return failed(QNetworkReply::TooManyRedirectsError, QStringLiteral("too many redirects"), status);
    const QUrl& url = m_request.url;
    // A relative Location such as "/b" takes its scheme and host from the current address. Only
    // the first Location counts.
    const QUrl next = url.resolved(QUrl::fromEncoded(locations.first(), QUrl::StrictMode));
    if (!HttpClient::isWebUrl(next))
        return failed(QNetworkReply::ProtocolUnknownError, QStringLiteral("redirect to an address not on the web"), status);
    if (isSecure(url) && !isSecure(next))
        return failed(QNetworkReply::InsecureRedirectError, QStringLiteral("redirect from https to http"), status);
    ++m_redirects;
    // A 303 turns every verb but HEAD into GET, 301 and 302 do so for POST alone, and 307 and 308
    // repeat the request with its verb and body. Content-Type goes with the body it described.
    if (status == 303 || ((status == 301 || status == 302) && m_request.verb == "POST")) {
        if (m_request.verb != "HEAD")
            m_request.verb = QByteArrayLiteral("GET");
        m_request.body.clear();
        m_request.headers = withoutField(std::move(m_request.headers), "Content-Type");
    }
    // url refers to m_request.url, so the origins have to be compared before the new address is
    // stored. The fields are gone for good: they do not return if a later redirect leads back to
    // the first origin.
    if (!HttpClient::isSameOrigin(url, next)) {
        m_request.headers = withoutField(std::move(m_request.headers), "Authorization");
        m_request.headers = withoutField(std::move(m_request.headers), "Cookie");
    }
    m_request.url = next;
    return std::nullopt;
}

} // namespace halvane
