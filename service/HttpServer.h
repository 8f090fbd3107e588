// The HTTP side of the service: listens, reads requests within their limits,
// answers them through the Router, logs and counts them, and stops gracefully.
#ifndef SHORTCODE_SERVICE_HTTPSERVER_H
#define SHORTCODE_SERVICE_HTTPSERVER_H

#include <functional>
#include <string>

#include "ServiceKeys.h"
#include "ServiceOptions.h"

namespace divovivazezo::service {

// What the caller hears of the server's life (main tells systemd), on the
// thread that called RunHttpServer.
struct ServerEvents {
    std::function<void(const std::string& url)> listening;  // once connections are accepted
    std::function<void()> stopping;                         // once a signal asked it to stop
};

// Listens where the options say, logs the line "listening on http://HOST:PORT"
// (in a JSON line, see RequestLog.h) and answers until SIGTERM, SIGINT or SIGHUP
// has stopped it gracefully: then it returns 0. Throws std::runtime_error when
// it cannot listen. Sealed requests open with the keys of keys.
int RunHttpServer(const ServiceOptions& options, const ServiceKeys& keys, const ServerEvents& events = {});

}  // namespace divovivazezo::service

#endif  // SHORTCODE_SERVICE_HTTPSERVER_H
