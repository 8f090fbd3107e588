// The status line and header fields of the service's answers: the same security
// headers on every one, written into one buffer that a connection keeps.
#ifndef SHORTCODE_SERVICE_RESPONSEHEAD_H
#define SHORTCODE_SERVICE_RESPONSEHEAD_H

#include <string>

#include "Router.h"

namespace divovivazezo::service {

// version: the request's, 10 or 11. keepAlive: whether the connection stays open
// after this answer (HTTP/1.1 says "Connection: close" otherwise, HTTP/1.0
// "Connection: keep-alive" when it does).
void AppendResponseHead(std::string& out, const Answer& answer, unsigned version, bool keepAlive);

// "Sat, 01 Jan 2028 10:00:00 GMT", made once a second per thread.
const std::string& HttpDate();

}  // namespace divovivazezo::service

#endif  // SHORTCODE_SERVICE_RESPONSEHEAD_H
