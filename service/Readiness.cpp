#include "Readiness.h"

#include <systemd/sd-daemon.h>

namespace divovivazezo::service {

// A notification that cannot be sent is not reported: the service works the
// same, and systemd itself reports a start that never became ready.

void NotifyReady(const std::string& url) { sd_notify(0, ("READY=1\nSTATUS=listening on " + url).c_str()); }

void NotifyStopping() { sd_notify(0, "STOPPING=1\nSTATUS=stopping: answering the requests in progress"); }

}  // namespace divovivazezo::service
