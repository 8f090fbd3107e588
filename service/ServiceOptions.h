// The command line of shortcode-service.
#ifndef SHORTCODE_SERVICE_SERVICEOPTIONS_H
#define SHORTCODE_SERVICE_SERVICEOPTIONS_H

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace divovivazezo::service {

// Where forwarded requests go: an http:// address taken apart.
struct ForwardTarget {
    std::string host;        // a name or an IP address (without the brackets of IPv6)
    std::string port;        // "80" unless the address names one
    std::string target;      // path and query, "/" at least
    std::string hostHeader;  // the Host header: host[:port] as the address wrote it
};

struct ServiceOptions {
    std::string listenHost = "127.0.0.1";
    unsigned short listenPort = 8080;
    std::optional<ForwardTarget> forward;
    std::chrono::milliseconds forwardTimeout{10000};
    // The whole of one request (headers and body) must arrive within this time;
    // an idle keep-alive connection is closed after it.
    std::chrono::milliseconds requestTimeout{10000};
    // Once stopping, how long a request that has begun to arrive may take to
    // arrive whole.
    std::chrono::milliseconds stopTimeout{5000};
    unsigned threads = 0;  // 0: one per core
    // Private key files (KeyFile.h): the key ring that opens sealed requests.
    std::vector<std::string> keyFiles;
    // Refuse requests in the unsealed format.
    bool requireSealed = false;
    bool help = false;
    bool version = false;
};

// A command line that cannot be used: main() prints the message and exits with 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

ServiceOptions ParseServiceOptions(int argc, const char* const* argv);

// "http://host[:port][/path]" (only plain HTTP: the back end is expected beside
// the service, as TLS ends at the reverse proxy) in visible ASCII, since it goes
// into the request line and the Host header as it stands. Throws UsageError.
ForwardTarget ParseForwardUrl(const std::string& url);

// The help, made from the same declarations that the parser reads.
std::string UsageText();

}  // namespace divovivazezo::service

#endif  // SHORTCODE_SERVICE_SERVICEOPTIONS_H
