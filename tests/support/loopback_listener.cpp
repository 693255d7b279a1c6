/*
 * Opens the listening socket and accepts connections for test peers that write their replies by
 * hand, below any HTTP library.
 */
#include "support/loopback_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

namespace halvane::test {

int listenOnLoopback(int backlog, quint16* port, const char* peer)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    // The port stays zero, which lets the system pick a free one at bind; getsockname then reads
    // the choice back into the same structure.
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd, backlog) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0)
            ::close(fd);
        throw std::runtime_error(std::string("the ") + peer + " cannot listen");
    }
    *port = ntohs(address.sin_port);
    return fd;
}

int acceptWithin(int listenFd, int waitMs, int sendBufferBytes)
{
    pollfd incoming{listenFd, POLLIN, 0};
    // A timeout and a failed poll both end as -1, so a caller can simply try again.
    if (::poll(&incoming, 1, waitMs) <= 0)
        return -1;
    const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0)
        ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sendBufferBytes, sizeof sendBufferBytes);
    return fd;
}

} // namespace halvane::test
