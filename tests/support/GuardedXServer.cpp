#include "GuardedXServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace kestrel::test
{
namespace
{
void writeField (std::ofstream& out, const std::string& field)
{
    out.put ((char) ((field.size() >> 8) & 0xff));
    out.put ((char) (field.size() & 0xff));
    out.write (field.data(), (std::streamsize) field.size());
}

// One MIT-MAGIC-COOKIE-1 entry in the Xauthority format (big-endian 16-bit
// family, then length-prefixed address, display number, name and data). The
// server takes every cookie in its file, whatever address or number the entry
// names.
void writeCookieFile (const std::string& path)
{
    std::random_device random;
    std::string cookie (16, '\0');

    for (auto& byte : cookie)
        byte = (char) (random() & 0xff);

    std::ofstream out (path, std::ios::binary);
    constexpr int familyLocal = 256;
    out.put ((char) (familyLocal >> 8));
    out.put ((char) (familyLocal & 0xff));
    writeField (out, "localhost");
    writeField (out, "0");
    writeField (out, "MIT-MAGIC-COOKIE-1");
    writeField (out, cookie);
}

// The display number the server writes to its -displayfd once it listens.
int readDisplayNumber (int fd)
{
    std::string text;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (10);

    while (text.find ('\n') == std::string::npos && std::chrono::steady_clock::now() < giveUp)
    {
        pollfd waiting { fd, POLLIN, 0 };

        if (poll (&waiting, 1, 100) <= 0)
            continue;

        char buffer[32];
        const auto got = read (fd, buffer, sizeof (buffer));

        if (got <= 0)
            break;

        text.append (buffer, (size_t) got);
    }

    return text.find ('\n') == std::string::npos ? -1 : std::atoi (text.c_str());
}
} // namespace

GuardedXServer::GuardedXServer()
{
    char pattern[] = "/tmp/kestrel-guarded-x-XXXXXX";

    if (mkdtemp (pattern) == nullptr)
        return;

    folder = pattern;
    const auto cookies = folder + "/cookies";
    const auto logFile = folder + "/server.log";
    writeCookieFile (cookies);

    int displayPipe[2];

    if (pipe (displayPipe) != 0)
        return;

    // Everything the child needs is made before the fork: it only opens,
    // duplicates and executes.
    const auto fdText = std::to_string (displayPipe[1]);
    pid = fork();

    if (pid == 0)
    {
        const auto logFd = open (logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2 (logFd, STDERR_FILENO);
        dup2 (logFd, STDOUT_FILENO);
        close (displayPipe[0]);
        // Audit level 4 notes every client that connects or is refused.
        execl (KESTREL_XVFB_PATH, "Xvfb", "-displayfd", fdText.c_str(), "-auth", cookies.c_str(),
               "-nolisten", "tcp", "-audit", "4", "-screen", "0", "640x480x24", (char*) nullptr);
        _exit (127);
    }

    close (displayPipe[1]);

    if (pid > 0)
        display = readDisplayNumber (displayPipe[0]);

    close (displayPipe[0]);
}

GuardedXServer::~GuardedXServer()
{
    if (pid > 0)
    {
        kill (pid, SIGTERM);
        waitpid (pid, nullptr, 0);
    }

    if (! folder.empty())
    {
        std::error_code ignored;
        std::filesystem::remove_all (folder, ignored);
    }
}

int GuardedXServer::connectionAttempts() const
{
    std::istringstream lines (log());
    int attempts = 0;

    for (std::string line; std::getline (lines, line);)
        if (line.find (" rejected from ") != std::string::npos || line.find (" connected from ") != std::string::npos)
            ++attempts;

    return attempts;
}

std::string GuardedXServer::log() const
{
    std::ifstream in (folder + "/server.log");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
} // namespace kestrel::test
