#pragma once

#include <QtGlobal>

namespace halvane::test {

// A listening TCP socket on 127.0.0.1 at a port the system picks, for the
// raw peers of the web tests. Returns the socket and sets `port`; throws
// std::runtime_error naming `peer` when the system refuses.
int listenOnLoopback(int backlog, quint16* port, const char* peer);

} // namespace halvane::test
