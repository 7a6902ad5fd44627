// connect() for the whole process, exported from the test binary so that
// Xlib's and XCB's calls from any module land here too: X server addresses
// are noted, and every call goes on to the C library's connect().
//
// An X server listens on the local socket /tmp/.X11-unix/X<n> (Linux also
// offers the same path as an abstract socket, which XCB tries first) or on
// TCP port 6000 + n.

#include "XConnectionRecorder.h"

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cstring>
#include <mutex>

namespace
{
std::mutex attemptsLock;
std::vector<std::string> attempts;

constexpr char xSocketFolder[] = "/tmp/.X11-unix/";
constexpr int firstXPort = 6000, lastXPort = 6063;

std::string xServerAddress (const sockaddr* address, socklen_t length)
{
    if (address == nullptr)
        return {};

    if (address->sa_family == AF_UNIX && length > offsetof (sockaddr_un, sun_path))
    {
        const char* path = reinterpret_cast<const sockaddr_un*> (address)->sun_path;
        auto pathLength = (size_t) length - offsetof (sockaddr_un, sun_path);
        std::string name;

        // An abstract socket's name starts with a zero byte.
        if (pathLength > 0 && path[0] == '\0')
        {
            name = "@";
            ++path;
            --pathLength;
        }

        name.append (path, strnlen (path, pathLength));

        if (name.find (xSocketFolder) <= 1)
            return name;
    }

    const auto isXPort = [] (in_port_t port) { return ntohs (port) >= firstXPort && ntohs (port) <= lastXPort; };

    if (address->sa_family == AF_INET && length >= (socklen_t) sizeof (sockaddr_in)
        && isXPort (reinterpret_cast<const sockaddr_in*> (address)->sin_port))
        return "tcp port " + std::to_string (ntohs (reinterpret_cast<const sockaddr_in*> (address)->sin_port));

    if (address->sa_family == AF_INET6 && length >= (socklen_t) sizeof (sockaddr_in6)
        && isXPort (reinterpret_cast<const sockaddr_in6*> (address)->sin6_port))
        return "tcp port " + std::to_string (ntohs (reinterpret_cast<const sockaddr_in6*> (address)->sin6_port));

    return {};
}
} // namespace

extern "C" int connect (int fd, const sockaddr* address, socklen_t length)
{
    if (auto server = xServerAddress (address, length); ! server.empty())
    {
        const std::lock_guard<std::mutex> lock (attemptsLock);
        attempts.push_back (std::move (server));
    }

    using Connect = int (*) (int, const sockaddr*, socklen_t);
    static const auto next = reinterpret_cast<Connect> (dlsym (RTLD_NEXT, "connect"));
    return next (fd, address, length);
}

namespace kestrel::test
{
std::vector<std::string> xConnectionAttempts()
{
    const std::lock_guard<std::mutex> lock (attemptsLock);
    return attempts;
}

void clearXConnectionAttempts()
{
    const std::lock_guard<std::mutex> lock (attemptsLock);
    attempts.clear();
}
} // namespace kestrel::test
