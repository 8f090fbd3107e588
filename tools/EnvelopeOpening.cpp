#include "EnvelopeOpening.h"

#include <QRCodeHelper.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>

#include "ToolError.h"

namespace {

// Sends std::cout into `capture` while it lives; the library shares the tool's
// C++ runtime, so its writes to std::cout land there too.
class CoutCapture {
public:
    explicit CoutCapture(std::ostringstream& capture) : previous_(std::cout.rdbuf(capture.rdbuf())) {}
    ~CoutCapture() { std::cout.rdbuf(previous_); }
    CoutCapture(const CoutCapture&) = delete;
    CoutCapture& operator=(const CoutCapture&) = delete;

private:
    std::streambuf* previous_;
};

struct FreeBuffer {
    void operator()(char* buffer) const { std::free(buffer); }
};

}  // namespace

OpenedEnvelope OpenEnvelope(const std::string& seed, const std::string& body) {
    std::cout.flush();
    std::ostringstream capture;
    char* buffer = nullptr;
    {
        const CoutCapture redirect(capture);
        buffer = DecryptionAES_Export(seed.c_str(), body.c_str());
    }
    if (buffer == nullptr) throw Failure("the library returned no payload buffer (out of memory?)");
    // The library allocates the buffer with malloc from the C runtime that the tool shares.
    const std::unique_ptr<char, FreeBuffer> owned(buffer);
    return OpenedEnvelope{owned.get(), capture.str()};
}
