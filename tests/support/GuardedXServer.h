#pragma once

// An X server of the test's own that lets nobody in without its cookie, and
// nobody has the cookie: what a process meets beside a workstation's display
// that it may not use (someone else's session, an ssh login, a desktop whose
// cookie lies in a home the test does not use). Xlib answers every refused
// connection by writing "Authorization required, but no authorization
// protocol specified" to the program's standard error. The server notes each
// attempt in its audit log, so a test can tell whether anyone tried.
//
// It runs Xvfb on a display number the server picks itself (-displayfd), so
// that it never takes :0 or one another test holds, and without TCP.

#include <string>

namespace kestrel::test
{
class GuardedXServer
{
public:
    /** Starts the server and waits until it takes connections (at most 10 s). */
    GuardedXServer();
    /** Stops the server and removes its files. */
    ~GuardedXServer();

    bool isRunning() const { return display >= 0; }
    /** ":N", for DISPLAY. */
    std::string displayName() const { return ":" + std::to_string (display); }
    /** How many clients have knocked so far, let in or refused. */
    int connectionAttempts() const;
    /** What the server wrote, for a failure message. */
    std::string log() const;

    GuardedXServer (const GuardedXServer&) = delete;
    GuardedXServer& operator= (const GuardedXServer&) = delete;

private:
    std::string folder;
    int pid = -1;
    int display = -1;
};
} // namespace kestrel::test
