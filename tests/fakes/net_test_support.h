// Helpers for tests of the network library and netplay over loopback: a free
// port, a pump of the network with a deadline, and a raw TCP client.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/runtime/alarms.h"
#include "core/runtime/callbacks.h"
#include "net/net_manager.h"

namespace nettest {

// A port on 127.0.0.1 that nothing listens on right now.
inline std::string FreeLoopbackPort()
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    socklen_t len = sizeof(a);
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    close(fd);
    return std::to_string(ntohs(a.sin_port));
}

// One round of the network: events without waiting long, then the
// deferred work.
inline void PumpOnce(int waitMs = 5)
{
    int t = waitMs;
    NetManager_process(&t);
    Async_process();
}

// Pumps until `done` or the deadline (real time); true when done.
inline bool PumpUntil(const std::function<bool()>& done, int limitMs = 5000)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        PumpOnce();
    }
    return true;
}

// A plain blocking-with-timeouts TCP client on 127.0.0.1, for tests that
// play a peer by hand.
class RawClient {
public:
    RawClient() = default;
    ~RawClient() { closeNow(); }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connectTo(const std::string& port)
    {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(std::stoi(port)));
        int one = 1;
        setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        return connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
    }
    void adopt(int fd) { fd_ = fd; }
    int fd() const { return fd_; }
    bool sendAll(const std::vector<uint8_t>& bytes)
    {
        size_t off = 0;
        while (off < bytes.size()) {
            ssize_t n = send(fd_, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            off += static_cast<size_t>(n);
        }
        return true;
    }
    // Whatever arrived so far (no waiting).
    std::vector<uint8_t> drain()
    {
        std::vector<uint8_t> out;
        uint8_t buf[4096];
        for (;;) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 0) <= 0)
                break;
            ssize_t n = recv(fd_, buf, sizeof(buf), MSG_DONTWAIT);
            if (n <= 0) {
                if (n == 0)
                    peerClosed_ = true;
                break;
            }
            out.insert(out.end(), buf, buf + n);
        }
        return out;
    }
    // True once the other end has closed (a read returns 0 or an error).
    bool sawClose()
    {
        drain();
        if (peerClosed_)
            return true;
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, 0) > 0) {
            uint8_t b;
            ssize_t n = recv(fd_, &b, 1, MSG_DONTWAIT | MSG_PEEK);
            if (n <= 0)
                peerClosed_ = true;
        }
        return peerClosed_;
    }
    void closeNow()
    {
        if (fd_ >= 0)
            close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
    bool peerClosed_ = false;
};

}  // namespace nettest
