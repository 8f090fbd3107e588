// Tells systemd how the service is doing (a unit of Type=notify): ready once it
// accepts connections, stopping once it has begun to stop. Without systemd
// (NOTIFY_SOCKET unset) each call does nothing.
#ifndef SHORTCODE_SERVICE_READINESS_H
#define SHORTCODE_SERVICE_READINESS_H

#include <string>

namespace divovivazezo::service {

// READY=1, with the address in the unit's status line.
void NotifyReady(const std::string& url);

// STOPPING=1.
void NotifyStopping();

}  // namespace divovivazezo::service

#endif  // SHORTCODE_SERVICE_READINESS_H
