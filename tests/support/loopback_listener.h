#pragma once

#include <QtGlobal>

namespace halvane::test {

// A listening TCP socket on 127.0.0.1 at a port the system picks, for the
// raw peers of the web tests. Returns the socket and sets `port`; throws
// std::runtime_error naming `peer` when the system refuses.
int listenOnLoopback(int backlog, quint16* port, const char* peer);

// The next connection to `listenFd` if one comes within `waitMs`, with its
// send buffer kept to `sendBufferBytes`, so that what was sent stays close
// to what the client took; -1 otherwise.
int acceptWithin(int listenFd, int waitMs, int sendBufferBytes);

} // namespace halvane::test
