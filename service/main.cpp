// shortcode-service: the reference short-code web service. It answers the
// request addresses that the DIvOvivaZezo library makes, through the library's
// public headers only.
#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>

#include <sys/resource.h>

#include "HttpServer.h"
#include "Readiness.h"
#include "ServiceKeys.h"
#include "ServiceOptions.h"
#include "divovivazezo.h"

namespace {

// Each connection takes a descriptor; the usual soft limit of 1024 is far below
// what a service behind a load balancer keeps open.
void RaiseDescriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// A log reader that goes away (a pipe to `head` or a restarting log shipper)
// must not end the service: writes to it fail instead, and are dropped. The
// other signals that would end the process by default mean nothing to it.
void IgnoreSignals() {
    for (const int signal : {SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM}) std::signal(signal, SIG_IGN);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace divovivazezo::service;
    try {
        const ServiceOptions options = ParseServiceOptions(argc, argv);
        if (options.help) {
            std::cout << UsageText();
            return 0;
        }
        if (options.version) {
            std::cout << "shortcode-service (DIvOvivaZezo) " << dvz_version() << "\n";
            return 0;
        }
        // Before anything listens: a key that cannot be used ends the start.
        const ServiceKeys keys = ServiceKeys::Load(options.keyFiles);
        IgnoreSignals();
        RaiseDescriptorLimit();
        return RunHttpServer(options, keys, {NotifyReady, NotifyStopping});
    } catch (const UsageError& error) {
        std::cerr << "shortcode-service: " << error.what() << " (see shortcode-service --help)\n";
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "shortcode-service: " << error.what() << "\n";
        return 1;
    }
}
