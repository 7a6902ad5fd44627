#pragma once

// What a test can ask of the connect() that XConnectionRecorder.cpp puts in
// place of the C library's, in the test binary and in every module it loads
// (the binary exports it): every attempt to reach an X server, let in, refused
// or with nobody there, whoever in the process made it.

#include <string>
#include <vector>

namespace kestrel::test
{
/** The X server addresses that connect() was asked for since the last
    clear, in order: a local socket's path ("@" before an abstract one) or
    "tcp port N". */
std::vector<std::string> xConnectionAttempts();
void clearXConnectionAttempts();
} // namespace kestrel::test
