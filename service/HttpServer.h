// The HTTP side of the service: listens, reads requests within their limits,
// answers them through the Router, logs and counts them, and stops gracefully.
#ifndef SHORTCODE_SERVICE_HTTPSERVER_H
#define SHORTCODE_SERVICE_HTTPSERVER_H

#include "ServiceOptions.h"

namespace divovivazezo::service {

// Listens where the options say, prints "listening on http://HOST:PORT" to
// standard error, and answers until SIGINT or SIGTERM has stopped it gracefully:
// then it returns 0. Throws std::runtime_error when it cannot listen.
int RunHttpServer(const ServiceOptions& options);

}  // namespace divovivazezo::service

#endif  // SHORTCODE_SERVICE_HTTPSERVER_H
