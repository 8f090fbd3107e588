#include "Router.h"

#include "JsonText.h"
#include "RequestLog.h"
#include "RequestTarget.h"

namespace divovivazezo::service {

namespace {

constexpr const char* kHtml = "text/html; charset=utf-8";
constexpr const char* kPlain = "text/plain; charset=utf-8";
constexpr const char* kHealthPath = "/healthz";
constexpr const char* kMetricsPath = "/metrics";

Answer Fixed(const char* route, const char* contentType, const std::string& body) {
    Answer answer;
    answer.route = route;
    answer.contentType = contentType;
    answer.fixed = &body;
    return answer;
}

// The known path that the path is, or null.
const char* RouteOf(std::string_view path) {
    for (const char* other : {kHealthPath, kMetricsPath, kStyleSheetPath}) {
        if (path == other) return other;
    }
    return nullptr;
}

// Opens the request data (the query value, as sent) found under a request path:
// the library checks the envelope, the layout, the identifyCode and that the path
// names the payload's back end; a sealed request opens with a key of the ring and
// only under the path it was sealed with. Sets the hash of the data once decoded.
OpenViewResult OpenRequest(std::string_view path, std::string_view sent, const KeyRing* ring,
                           std::string& hash) {
    // One buffer per thread, kept: the library reads the text before this returns.
    thread_local std::string target;
    target.assign(path).append("?request=");
    const std::size_t start = target.size();
    if (!AppendPercentDecoded(target, sent)) return OpenViewResult(DVZ_E_NOT_REQUEST);
    const std::string_view data = std::string_view(target).substr(start);
    hash = RequestHash(data);
    // The library reads the text as a target: a "&" or "#" that an escape put in
    // the data would end it early. (Unescaped, neither can be in a query value.)
    if (data.size() != sent.size() &&
        (data.find('&') != std::string_view::npos || data.find('#') != std::string_view::npos)) {
        return OpenViewResult(DVZ_E_NOT_REQUEST);
    }
    return TryOpenView(target, ring);
}
}  // namespace

Answer Router::Error(ErrorPage page) {
    Answer answer;
    answer.status = StatusOf(page);
    answer.contentType = kHtml;
    answer.fixed = &ErrorPageHtml(page);
    answer.allowHeader = page == ErrorPage::MethodNotAllowed;
    return answer;
}

Routed Router::Route(std::string_view method, std::string_view target) const {
    const RequestTarget parts = SplitTarget(target);
    const RequestRoute requestRoute = RequestRouteOf(parts.path);
    const char* route = requestRoute.path.empty() ? RouteOf(parts.path) : requestRoute.path.data();
    Routed routed;
    if (route == nullptr) {
        routed.answer = Error(ErrorPage::NotFound);
        return routed;
    }
    if (method != "GET" && method != "HEAD") {
        routed.answer = Error(ErrorPage::MethodNotAllowed);
        routed.answer.route = route;
        return routed;
    }
    if (route == kHealthPath) {
        static const std::string kOk = "ok\n";
        routed.answer = Fixed(route, kPlain, kOk);
        return routed;
    }
    if (route == kMetricsPath) {
        routed.answer.route = route;
        routed.answer.contentType = "text/plain; version=0.0.4; charset=utf-8";
        routed.answer.body = metrics_.Text();
        return routed;
    }
    if (route == kStyleSheetPath) {
        routed.answer = Fixed(route, "text/css; charset=utf-8", StyleSheet());
        return routed;
    }

    std::string hash;
    const std::optional<std::string_view> sent = SingleQueryText(parts.query, "request");
    OpenViewResult opened =
        sent ? OpenRequest(requestRoute.path, *sent, ring_, hash) : OpenViewResult(DVZ_E_NOT_REQUEST);
    std::optional<RequestView>& request = opened.Request();
    if (!request) {
        routed.answer =
            Error(opened.Status() == DVZ_E_NO_MEMORY ? ErrorPage::Unavailable : ErrorPage::Unreadable);
    } else if (requireSealed_ && !request->sealed) {
        // The page of any request that does not open: once only sealed requests
        // count, what an unsealed one holds is no one's concern.
        routed.answer = Error(ErrorPage::Unreadable);
        routed.answer.sealed = false;
    } else if (forwarding_ && method == "GET") {
        routed.answer.contentType = kHtml;
        routed.answer.backend = request->backend;
        routed.answer.kind = request->kind;
        routed.answer.sealed = request->sealed;
        routed.forward = std::move(request);
    } else {
        routed.answer.contentType = kHtml;
        routed.answer.body = RequestPageHtml(*request, nullptr);
        routed.answer.backend = request->backend;
        routed.answer.kind = request->kind;
        routed.answer.sealed = request->sealed;
        // A HEAD does not reach the back end (it must not activate anything), so
        // the length of the page that a GET would get is not known.
        routed.answer.lengthKnown = !forwarding_;
    }
    routed.answer.route = route;
    routed.answer.requestHash = std::move(hash);
    return routed;
}

Answer Router::Forwarded(const Routed& routed, const BackendReply& reply) {
    Answer answer;
    if (reply.responseCode) {
        answer.contentType = kHtml;
        answer.body = RequestPageHtml(*routed.forward, &*reply.responseCode);
    } else {
        answer = Error(ErrorPage::BackendFailed);
        answer.note = reply.failure;
    }
    answer.route = routed.answer.route;
    answer.backend = routed.answer.backend;
    answer.kind = routed.answer.kind;
    answer.sealed = routed.answer.sealed;
    answer.requestHash = routed.answer.requestHash;
    return answer;
}

std::string ForwardBody(const RequestView& request) {
    std::string body = "{\"backend\":";
    AppendJsonQuoted(body, BackendWord(request.backend));
    body += ",\"kind\":";
    AppendJsonQuoted(body, KindWord(request.kind.value_or(Kind::Activation)));
    if (request.sealed) {
        body += ",\"sealed\":true,\"keyId\":";
        AppendJsonQuoted(body, request.keyId);
    } else {
        body += ",\"seed\":";
        AppendJsonQuoted(body, request.seed);
    }
    for (const RequestField& field : request.Fields()) {
        body += ',';
        AppendJsonQuoted(body, NamesOf(field.key).forwardKey);
        body += ':';
        AppendJsonQuoted(body, field.value);
    }
    body += '}';
    return body;
}

}  // namespace divovivazezo::service
