// Opening a body whose padding is damaged writes the library's message to
// std::cout; under a fuzzer that is only noise. The message still goes through
// the stream, into a buffer that drops it.
#ifndef DIVOVIVAZEZO_FUZZ_DISCARDSTANDARDOUTPUT_H
#define DIVOVIVAZEZO_FUZZ_DISCARDSTANDARDOUTPUT_H

#include <iostream>
#include <streambuf>

class DiscardingBuffer : public std::streambuf {
protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char* /*bytes*/, std::streamsize count) override { return count; }
};

inline void DiscardStandardOutput() {
    static DiscardingBuffer discard;
    std::cout.rdbuf(&discard);
}

#endif  // DIVOVIVAZEZO_FUZZ_DISCARDSTANDARDOUTPUT_H
