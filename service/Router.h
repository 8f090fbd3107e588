// What the service answers to each request, apart from HTTP itself: which page,
// with which status, and what the log and the metrics record about it.
#ifndef SHORTCODE_SERVICE_ROUTER_H
#define SHORTCODE_SERVICE_ROUTER_H

#include <optional>
#include <string>
#include <string_view>

#include "Metrics.h"
#include "Pages.h"
#include "RequestWords.h"

namespace divovivazezo::service {

struct Answer {
    unsigned status = 200;
    const char* contentType = "";
    std::string body;                    // a page made for this request, or
    const std::string* fixed = nullptr;  // one made once (error pages, the stylesheet)
    bool allowHeader = false;            // a 405 names the methods that do work
    bool lengthKnown = true;             // false: HEAD of a page that only a back end can complete

    // For the log and the metrics.
    const char* route = "other";  // one of the known paths, or "other": never what a client sent
    std::optional<Backend> backend;
    std::optional<Kind> kind;
    std::optional<bool> sealed;  // set when the request data opened
    std::string requestHash;
    std::string note;

    std::string_view Body() const {
        return fixed != nullptr ? std::string_view(*fixed) : std::string_view(body);
    }
};

// How a back end answered a forwarded request.
struct BackendReply {
    std::optional<std::string> responseCode;  // set: a 2xx answer with a responseCode
    std::string failure;                      // otherwise what went wrong, for the log only
    ForwardResult result = ForwardResult::Error;
};

struct Routed {
    Answer answer;                       // the answer, or its log facts while forwarding
    std::optional<RequestView> forward;  // set: POST this to the back end, then call Forwarded
};

class Router {
public:
    // ring: the keys that open sealed requests (null: none); requireSealed: a
    // request in the unsealed format is answered as unreadable.
    Router(bool forwarding, const Metrics& metrics, const KeyRing* ring = nullptr, bool requireSealed = false)
        : forwarding_(forwarding), metrics_(metrics), ring_(ring), requireSealed_(requireSealed) {}

    Routed Route(std::string_view method, std::string_view target) const;

    // The page for a forwarded request once the back end has answered; routed is
    // what Route returned for it.
    static Answer Forwarded(const Routed& routed, const BackendReply& reply);

    static Answer Error(ErrorPage page);

private:
    bool forwarding_;
    const Metrics& metrics_;
    const KeyRing* ring_;
    bool requireSealed_;
};

// The JSON object POSTed to the back end: backend, kind, seed (sealed and keyId
// for a sealed request) and the fields.
std::string ForwardBody(const RequestView& request);

}  // namespace divovivazezo::service

#endif  // SHORTCODE_SERVICE_ROUTER_H
