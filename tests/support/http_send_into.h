#pragma once

#include "platform/http_client.h"

#include <qcoro/qcorotask.h>

#include <optional>

namespace halvane::test {

// Sends a GET of `request` with `limit` on `scheduler` and puts the response
// into `out` when it ends: the test waits for it on the event loop while it
// moves the scheduler's clock or watches the peer.
inline QCoro::Task<> sendInto(std::optional<HttpResponse>* out, QNetworkRequest request, qint64 limit,
                              Scheduler* scheduler)
{
    *out = co_await HttpClient::send(request, QByteArrayLiteral("GET"), {}, limit, *scheduler);
}

} // namespace halvane::test
