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
    if (const char* requestPath = RequestPathOf(path)) return requestPath;
    for (const char* other : {kHealthPath, kMetricsPath, kStyleSheetPath}) {
        if (path == other) return other;
    }
    return nullptr;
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
    const char* route = RouteOf(parts.path);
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

    const std::optional<std::string> data = SingleQueryValue(parts.query, "request");
    OpenResult opened = data ? OpenRequest(parts.path, *data, ring_) : OpenResult{};
    if (!opened.request) {
        routed.answer =
            Error(opened.failure == OpenFailure::NoMemory ? ErrorPage::Unavailable : ErrorPage::Unreadable);
    } else if (requireSealed_ && !opened.request->sealed) {
        // The same page as for any request that does not open: what would be read
        // is no one's concern once only sealed requests count.
        routed.answer = Error(ErrorPage::Unreadable);
        routed.answer.sealed = false;
    } else if (forwarding_ && method == "GET") {
        routed.answer.contentType = kHtml;
        routed.answer.backend = opened.request->backend;
        routed.answer.kind = opened.request->kind;
        routed.answer.sealed = opened.request->sealed;
        routed.forward = std::move(opened.request);
    } else {
        routed.answer.contentType = kHtml;
        routed.answer.body = RequestPageHtml(*opened.request, nullptr);
        routed.answer.backend = opened.request->backend;
        routed.answer.kind = opened.request->kind;
        routed.answer.sealed = opened.request->sealed;
        // A HEAD does not reach the back end (it must not activate anything), so
        // the length of the page that a GET would get is not known.
        routed.answer.lengthKnown = !forwarding_;
    }
    routed.answer.route = route;
    if (data) routed.answer.requestHash = RequestHash(*data);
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

std::string ForwardBody(const OpenedRequest& request) {
    std::string body = "{\"backend\":" + JsonQuoted(BackendWord(request.backend));
    body += ",\"kind\":" + JsonQuoted(KindWord(request.kind));
    if (request.sealed) {
        body += ",\"sealed\":true,\"keyId\":" + JsonQuoted(request.keyId);
    } else {
        body += ",\"seed\":" + JsonQuoted(request.seed);
    }
    for (const RequestField& field : request.fields) {
        body += ",";
        body += JsonQuoted(field.jsonKey);
        body += ":" + JsonQuoted(field.value);
    }
    body += "}";
    return body;
}

}  // namespace divovivazezo::service
