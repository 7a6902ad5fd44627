#pragma once

// Records what the process writes to std::cerr while it lives, and still lets
// it through. The plug-in shares the C++ library with the host, so this sees
// what JUCE reports there: Logger's messages when no logger is set, among them
// "!! killing thread by force !!" when a thread did not stop in time.

#include <iostream>
#include <mutex>
#include <streambuf>
#include <string>

namespace kestrel::test::barehost
{
class CerrRecorder
{
public:
    CerrRecorder() : tee (*std::cerr.rdbuf()) { std::cerr.rdbuf (&tee); }
    ~CerrRecorder() { std::cerr.rdbuf (&tee.through); }

    /** Everything written so far. */
    std::string getText() const { return tee.getText(); }

    CerrRecorder (const CerrRecorder&) = delete;
    CerrRecorder& operator= (const CerrRecorder&) = delete;

private:
    // No buffer of its own: every character arrives here at once, from
    // whichever thread writes, and goes on to the stream's own buffer.
    struct Tee final : std::streambuf
    {
        explicit Tee (std::streambuf& next) : through (next) {}

        std::string getText() const
        {
            const std::lock_guard<std::mutex> lock (mutex);
            return recorded;
        }

        int_type overflow (int_type c) override
        {
            if (traits_type::eq_int_type (c, traits_type::eof()))
                return traits_type::not_eof (c);

            const char ch = traits_type::to_char_type (c);
            return xsputn (&ch, 1) == 1 ? c : traits_type::eof();
        }

        std::streamsize xsputn (const char* s, std::streamsize n) override
        {
            const std::lock_guard<std::mutex> lock (mutex);
            recorded.append (s, (size_t) n);
            return through.sputn (s, n);
        }

        int sync() override { return through.pubsync(); }

        std::streambuf& through;
        mutable std::mutex mutex;
        std::string recorded;
    };

    Tee tee;
};
} // namespace kestrel::test::barehost
