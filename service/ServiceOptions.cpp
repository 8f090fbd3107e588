#include "ServiceOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace divovivazezo::service {

namespace {

unsigned long ParseUnsigned(const std::string& text, unsigned long max, const std::string& what) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 9) {
        throw UsageError(what + " must be a number, not \"" + text + "\"");
    }
    const unsigned long value = std::stoul(text);
    if (value > max) throw UsageError(what + " must be at most " + std::to_string(max));
    return value;
}

std::chrono::milliseconds ParseSeconds(const std::string& text, const std::string& option) {
    const std::string what = option + " takes seconds (0.001 to 3600)";
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) throw UsageError(what);
    char* end = nullptr;
    errno = 0;
    const double seconds = std::strtod(text.c_str(), &end);
    if (errno != 0 || end != text.c_str() + text.size() || !(seconds >= 0.001) || seconds > 3600) {
        throw UsageError(what);
    }
    return std::chrono::milliseconds(static_cast<long long>(std::llround(seconds * 1000)));
}

// HOST:PORT, [IPV6]:PORT
void ParseListen(const std::string& text, ServiceOptions& options) {
    const std::string what =
        "--listen takes HOST:PORT (for instance 127.0.0.1:8080 or [::1]:0), not \"" + text + "\"";
    std::string host;
    std::string port;
    if (!text.empty() && text[0] == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != ':')
            throw UsageError(what);
        host = text.substr(1, close - 1);
        port = text.substr(close + 2);
    } else {
        const std::size_t colon = text.rfind(':');
        if (colon == std::string::npos || text.find(':') != colon) throw UsageError(what);
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
    }
    if (host.empty() || port.empty()) throw UsageError(what);
    options.listenHost = host;
    options.listenPort = static_cast<unsigned short>(ParseUnsigned(port, 65535, "the port of --listen"));
}

}  // namespace

ForwardTarget ParseForwardUrl(const std::string& url) {
    const std::string what =
        "--forward takes an http:// address (http://HOST[:PORT][/PATH]), not \"" + url + "\"";
    constexpr std::string_view kScheme = "http://";
    if (url.compare(0, kScheme.size(), kScheme) != 0) throw UsageError(what);
    if (url.find_first_of(" \t\r\n#") != std::string::npos) throw UsageError(what);
    const std::size_t authorityStart = kScheme.size();
    const std::size_t pathStart = url.find_first_of("/?", authorityStart);
    const std::string authority = url.substr(authorityStart, pathStart - authorityStart);
    if (authority.empty() || authority.find('@') != std::string::npos) throw UsageError(what);

    ForwardTarget target;
    target.hostHeader = authority;
    std::string port;
    if (authority[0] == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string::npos || close == 1) throw UsageError(what);
        target.host = authority.substr(1, close - 1);
        if (close + 1 < authority.size()) {
            if (authority[close + 1] != ':') throw UsageError(what);
            port = authority.substr(close + 2);
            if (port.empty()) throw UsageError(what);
        }
    } else {
        const std::size_t colon = authority.find(':');
        target.host = authority.substr(0, colon);
        if (colon != std::string::npos) {
            port = authority.substr(colon + 1);
            if (port.empty()) throw UsageError(what);
        }
        if (target.host.empty()) throw UsageError(what);
    }
    target.port = port.empty() ? "80" : std::to_string(ParseUnsigned(port, 65535, "the port of --forward"));
    if (target.port == "0") throw UsageError(what);
    target.target = pathStart == std::string::npos ? "/" : url.substr(pathStart);
    if (target.target[0] == '?') target.target.insert(0, "/");
    return target;
}

ServiceOptions ParseServiceOptions(int argc, const char* const* argv) {
    ServiceOptions options;
    for (int at = 1; at < argc; ++at) {
        std::string arg = argv[at];
        std::string value;
        bool hasValue = false;
        if (arg.compare(0, 2, "--") == 0) {
            const std::size_t equals = arg.find('=');
            if (equals != std::string::npos) {
                value = arg.substr(equals + 1);
                arg.resize(equals);
                hasValue = true;
            }
        }
        const auto takeValue = [&]() -> std::string {
            if (hasValue) return value;
            if (at + 1 >= argc) throw UsageError(arg + " needs a value");
            return argv[++at];
        };
        if (arg == "-h" || arg == "--help") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == "--listen") {
            ParseListen(takeValue(), options);
        } else if (arg == "--forward") {
            options.forward = ParseForwardUrl(takeValue());
        } else if (arg == "--forward-timeout") {
            options.forwardTimeout = ParseSeconds(takeValue(), arg);
        } else if (arg == "--request-timeout") {
            options.requestTimeout = ParseSeconds(takeValue(), arg);
        } else if (arg == "--threads") {
            options.threads = static_cast<unsigned>(ParseUnsigned(takeValue(), 1024, "--threads"));
            if (options.threads == 0) throw UsageError("--threads must be at least 1");
        } else {
            throw UsageError("unknown argument \"" + std::string(argv[at]) + "\"");
        }
        if (hasValue && (arg == "-h" || arg == "--help" || arg == "--version")) {
            throw UsageError(arg + " takes no value");
        }
    }
    return options;
}

const char* UsageText() {
    return R"(Usage: shortcode-service [--listen HOST:PORT] [--forward URL] [--threads N]
                         [--forward-timeout SECONDS] [--request-timeout SECONDS]

Answers the request addresses that the DIvOvivaZezo library makes
(/Activation/linuxActive, linuxReturn, FnoActive, FnoReturn) with a page for
the phone that opened them.

  --listen HOST:PORT         where to listen (default 127.0.0.1:8080; port 0
                             picks a free port, printed on start)
  --forward URL              POST each opened request as JSON to this http://
                             address and show the responseCode of its answer
                             (default: only show that the request is valid)
  --forward-timeout SECONDS  how long the back end may take (default 10)
  --request-timeout SECONDS  how long a client may take to send one request,
                             and how long a connection may stay idle (default 10)
  --threads N                threads answering requests (default: one per core)
  -h, --help                 show this help
  --version                  show the version

SIGINT or SIGTERM stops the service: no new connections, the requests in
progress are answered, exit status 0. Each request is logged as one JSON
line on standard error.
)";
}

}  // namespace divovivazezo::service
