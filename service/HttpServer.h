// The HTTP side of the service: listens, reads requests within their limits,
// answers them through the Router, logs and counts them, and stops gracefully.
#ifndef SHORTCODE_SERVICE_HTTPSERVER_H
#define SHORTCODE_SERVICE_HTTPSERVER_H

#include <functional>

#include "ServiceOptions.h"

namespace divovivazezo::service {

// What the process around the server hears of its life (a service manager's
// readiness and stopping notices, for instance). Each is called once, on the
// thread that called RunHttpServer.
struct ServerEvents {
    std::function<void()> listening;  // accepting connections
    std::function<void()> stopping;   // a signal asked it to stop
};

// Listens where the options say, logs the line "listening on http://HOST:PORT"
// (in a JSON line, see RequestLog.h) and answers until SIGTERM, SIGINT or SIGHUP
// has stopped it gracefully: then it returns 0. Throws std::runtime_error when
// it cannot listen.
int RunHttpServer(const ServiceOptions& options, const ServerEvents& events = {});

}  // namespace divovivazezo::service

#endif  // SHORTCODE_SERVICE_HTTPSERVER_H
