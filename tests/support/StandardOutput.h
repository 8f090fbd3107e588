// std::cout turned elsewhere for a while: captured into a text, or dropped. The
// library writes its damaged-padding message there.
#ifndef DIVOVIVAZEZO_TESTS_STANDARDOUTPUT_H
#define DIVOVIVAZEZO_TESTS_STANDARDOUTPUT_H

#include <iostream>
#include <sstream>
#include <streambuf>
#include <string>

// std::cout writes into `target` while this lives.
class RedirectedStdout {
public:
    explicit RedirectedStdout(std::streambuf* target) : previous_(std::cout.rdbuf(target)) {}
    ~RedirectedStdout() { std::cout.rdbuf(previous_); }
    RedirectedStdout(const RedirectedStdout&) = delete;
    RedirectedStdout& operator=(const RedirectedStdout&) = delete;

private:
    std::streambuf* previous_;
};

// Everything written to std::cout while it lives.
class CapturedStdout {
public:
    std::string Text() const { return captured_.str(); }

private:
    std::ostringstream captured_;
    RedirectedStdout redirect_{captured_.rdbuf()};
};

// Drops everything written to std::cout while it lives. The buffer keeps no state,
// so the messages of many threads may reach it at once; a fuzzer keeps one for its
// whole run, where the messages are only noise.
class DiscardedStdout {
    class Discard : public std::streambuf {
    protected:
        int_type overflow(int_type c) override { return traits_type::not_eof(c); }
        std::streamsize xsputn(const char* /*bytes*/, std::streamsize count) override { return count; }
    };
    Discard discard_;
    RedirectedStdout redirect_{&discard_};
};

#endif  // DIVOVIVAZEZO_TESTS_STANDARDOUTPUT_H
