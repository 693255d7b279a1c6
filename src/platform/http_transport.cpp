/*
 * Drives many curl transfers from one detached thread. Callers leave requests, cancels and
 * settings in a state guarded by a mutex; starting or cancelling also wakes the thread. In each
 * turn the thread takes what was left, lets curl work, hands on finished transfers and sleeps in
 * curl's poll. An outcome passes through end(), which erases the entry and then calls its Done.
 * Once the thread runs, the running map and the budget are its alone and need no lock, and other
 * threads call only curl_multi_wakeup on the multi handle.
 */
#include "platform/http_transport.h"

#include "platform/heap_retention.h"
#include "platform/reply_budget.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace halvane {

namespace {

// How long the thread sleeps at most when nothing happens; curl's own
// timers and the wake-ups for new requests end it sooner.
constexpr int kIdlePollMs = 1000;

} // namespace

struct HttpTransport::State {
    struct Start {
        quint64 id;
        HttpTransferRequest request;
        HttpTransfer::Clock::time_point deadline;
        Done done;
    };
    struct Running {
        std::unique_ptr<HttpTransfer> transfer;
        Done done;
    };

    // Shared with the callers, under `mutex`.
    std::mutex mutex;
    std::vector<Start> starts;
    std::vector<quint64> cancels;
    bool cancelEverything = false;
    // Only grows, under the mutex, so a cancel that comes late cannot hit a newer request.
    quint64 nextId = 1;
    QList<QByteArray> resolve;
    QByteArray trustedCertificates;

    // The thread's own.
    CURLM* multi = nullptr;
    CURLSH* share = nullptr;
    // Keyed by the id start() answered. Erasing one entry of a map leaves iterators to the others
    // valid.
    std::map<quint64, Running> running;
    ReplyBudget budget{kReplyBudgetBytes};

    void run();
    void takeRequests();
    void begin(quint64 id, Running entry, const HttpTransferSettings& settings);
    void end(std::map<quint64, Running>::iterator at, HttpResponse response);
    void readFinished(const HttpTransferSettings& settings);
    HttpTransferSettings settings();
    bool m_ended = false;   // a transfer ended in this turn
    bool m_cut = false;     // ... and held a reply that was cut short
};

HttpTransport& HttpTransport::instance()
{
    // Not a plain static object: the detached thread still uses the state while static objects are
    // destroyed at exit.
    static HttpTransport* const transport = new HttpTransport;
    return *transport;
}

HttpTransport::HttpTransport()
    : m_state(new State)
{
    // The handles are made before the thread starts, so it sees them without a lock. The share
    // gets no lock callbacks, which holds only while the transfers using it stay on one thread.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    m_state->multi = curl_multi_init();
    m_state->share = curl_share_init();
    // Connections are kept by the multi handle; TLS sessions are shared
    // here, so a new connection to a host resumes its session.
    curl_share_setopt(m_state->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    std::thread([state = m_state] { state->run(); }).detach();
}

quint64 HttpTransport::start(HttpTransferRequest request, Done done)
{
    // Fixed on the caller's thread, so time spent waiting to be picked up counts too; read before
    // the request is moved from.
    const auto deadline = HttpTransfer::Clock::now() + std::chrono::milliseconds(request.deadlineMs);
    quint64 id = 0;
    {
        const std::lock_guard lock(m_state->mutex);
        id = m_state->nextId++;
        m_state->starts.push_back({id, std::move(request), deadline, std::move(done)});
    }
    // Outside the lock, so the woken thread need not wait for it. Curl remembers a wake-up sent
    // while no poll is running and ends the next poll at once, so none is lost.
    curl_multi_wakeup(m_state->multi);
    return id;
}

void HttpTransport::cancel(quint64 id)
{
    {
        const std::lock_guard lock(m_state->mutex);
        m_state->cancels.push_back(id);
    }
    curl_multi_wakeup(m_state->multi);
}

void HttpTransport::cancelAll()
{
    {
        const std::lock_guard lock(m_state->mutex);
        m_state->cancelEverything = true;
    }
    curl_multi_wakeup(m_state->multi);
}

void HttpTransport::setResolveOverrides(QList<QByteArray> entries)
{
    const std::lock_guard lock(m_state->mutex);
    m_state->resolve = std::move(entries);
}

void HttpTransport::setTrustedCertificates(QByteArray pem)
{
    const std::lock_guard lock(m_state->mutex);
    m_state->trustedCertificates = std::move(pem);
}

HttpTransferSettings HttpTransport::State::settings()
{
    const std::lock_guard lock(mutex);
    return {share, resolve, trustedCertificates};
}

void HttpTransport::State::run()
{
    for (;;) {
        m_ended = false;
        m_cut = false;
        // Comes before the perform call, so new requests get their first work in this same turn.
        takeRequests();
        int active = 0;
        curl_multi_perform(multi, &active);
        // A copy of the settings as they are now; a redirect's next hop is prepared with these.
        readFinished(settings());
        if (m_ended) {
            // Budget came back: whoever waited for it tries again.
            for (auto& [id, entry] : running) {
                if (entry.transfer->isWaitingForBudget())
                    entry.transfer->resume();
            }
        }
        if (m_cut) {
            // A cut reply's buffer was made and freed on this thread, whose
            // heap would keep it for reuse.
            HeapRetention::releaseThisThreadsFreedMemory();
        }
        curl_multi_poll(multi, nullptr, 0, kIdlePollMs, nullptr);
    }
}

void HttpTransport::State::takeRequests()
{
    std::vector<Start> newStarts;
    std::vector<quint64> newCancels;
    bool everything = false;
    HttpTransferSettings current;
    {
        const std::lock_guard lock(mutex);
        // Only swaps happen under the lock. The work below runs without it, because a Done may
        // call start() or cancel(), which lock the same mutex.
        newStarts.swap(starts);
        newCancels.swap(cancels);
        everything = std::exchange(cancelEverything, false);
        current = {share, resolve, trustedCertificates};
    }
    // Starts go before cancels: a request started and cancelled between two turns must be in the
    // map when its cancel is looked up.
    for (Start& start : newStarts) {
        Running entry{std::make_unique<HttpTransfer>(std::move(start.request), start.deadline, budget),
                      std::move(start.done)};
        begin(start.id, std::move(entry), current);
    }
    if (everything) {
        // The ids are gathered first because end() erases from the map, which must not happen
        // while iterating over it.
        newCancels.clear();
        for (const auto& [id, entry] : running)
            newCancels.push_back(id);
    }
    for (const quint64 id : newCancels) {
        const auto at = running.find(id);
        if (at == running.end())
            continue;
        // The handle leaves the multi before end() destroys the transfer it belongs to.
        curl_multi_remove_handle(multi, at->second.transfer->handle());
        HttpResponse response = at->second.transfer->timedOut();
        end(at, std::move(response));
    }
}

void HttpTransport::State::begin(quint64 id, Running entry, const HttpTransferSettings& settings)
{
    // Entered in the map before prepare(), so a refused request ends the same way as others. Its
    // handle was not yet added to the multi and needs no removal.
    const auto [at, added] = running.emplace(id, std::move(entry));
    if (std::optional<HttpResponse> refused = at->second.transfer->prepare(settings)) {
        end(at, std::move(*refused));
        return;
    }
    curl_multi_add_handle(multi, at->second.transfer->handle());
}

void HttpTransport::State::end(std::map<quint64, Running>::iterator at, HttpResponse response)
{
    m_ended = true;
    m_cut = m_cut || response.cutOff || response.error == QNetworkReply::TimeoutError;
    // Taken out first, as erasing the entry would destroy it. Done runs last, when the entry is
    // already gone.
    Done done = std::move(at->second.done);
    running.erase(at);   // the handle goes, and with it what the reply held
    done(std::move(response));
}

void HttpTransport::State::readFinished(const HttpTransferSettings& settings)
{
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        // Both values are copied now: the message is no longer valid once its handle is removed.
        CURL* const handle = message->easy_handle;
        const CURLcode result = message->data.result;
        curl_multi_remove_handle(multi, handle);
        const auto at = std::find_if(running.begin(), running.end(),
                                     [handle](const auto& entry) { return entry.second.transfer->handle() == handle; });
        if (at == running.end())
            continue;
        if (std::optional<HttpResponse> response = at->second.transfer->finish(result)) {
            end(at, std::move(*response));
            continue;
        }
        // A redirect to follow, on the same handle.
        if (std::optional<HttpResponse> refused = at->second.transfer->prepare(settings)) {
            end(at, std::move(*refused));
            continue;
        }
        // Curl runs a finished handle again only after it is removed and added anew. The entry
        // keeps its id, Done and deadline across hops.
        curl_multi_add_handle(multi, handle);
    }
}

} // namespace halvane
