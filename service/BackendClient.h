// Forwards an opened request to the back end: one POST of JSON per request, on
// a connection of its own, bounded in time as a whole.
#ifndef SHORTCODE_SERVICE_BACKENDCLIENT_H
#define SHORTCODE_SERVICE_BACKENDCLIENT_H

#include <chrono>
#include <functional>
#include <string>

#include "Router.h"
#include "ServiceOptions.h"

namespace boost::asio {
class io_context;
}

namespace divovivazezo::service {

class BackendClient {
public:
    BackendClient(boost::asio::io_context& context, ForwardTarget target, std::chrono::milliseconds timeout)
        : context_(context), target_(std::move(target)), timeout_(timeout) {}

    // Calls done exactly once, on a thread of the context, within the timeout
    // (give or take a name lookup that the system resolver does not give up).
    void Post(std::string json, std::function<void(BackendReply)> done);

private:
    boost::asio::io_context& context_;
    ForwardTarget target_;
    std::chrono::milliseconds timeout_;
};

}  // namespace divovivazezo::service

#endif  // SHORTCODE_SERVICE_BACKENDCLIENT_H
