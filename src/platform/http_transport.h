#pragma once

#include "platform/http_transfer.h"

#include <QByteArray>
#include <QList>

#include <functional>

namespace halvane {

// Runs every web request of the process on one thread of its own, through
// curl's multi interface: all transfers go at once (nothing queues behind a
// slow peer), connections and TLS sessions are kept and reused per host,
// dual-stack hosts get both address families raced, host lookups run on
// curl's resolver threads within the request's deadline, and proxies come
// from http_proxy, https_proxy, all_proxy and no_proxy. A request is
// added, and cancelled, at once: the thread is woken for it. Every reply's
// buffer draws on one budget (kReplyBudgetBytes), and the memory of a reply
// cut short goes back to the system.
class HttpTransport final {
public:
    static constexpr qint64 kReplyBudgetBytes = 96LL * 1024 * 1024;

    // Called once, on the transport's thread, with the transfer's outcome.
    using Done = std::function<void(HttpResponse)>;

    static HttpTransport& instance();

    // Starts a request whose deadline counts from now; any thread. Answers
    // the id to cancel it by.
    quint64 start(HttpTransferRequest request, Done done);
    // Stops a request at once, closing its connection and dropping what it
    // holds; its Done gets a timed-out response. Any thread; a request that
    // has ended is left alone.
    void cancel(quint64 id);
    void cancelAll();

    // For tests: names looked up as given ("host:port:address[,address]",
    // curl's resolve entries), and the certificates (PEM) trusted in place
    // of the system's, for requests started from then on.
    void setResolveOverrides(QList<QByteArray> entries);
    void setTrustedCertificates(QByteArray pem);

private:
    HttpTransport();
    struct State;
    State* m_state;   // never freed: the thread runs until the process ends
};

} // namespace halvane
