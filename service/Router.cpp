#include "Router.h"

#include "JsonText.h"
#include "RequestLog.h"
#include "RequestTarget.h"

namespace divovivazezo::service {

namespace {

constexpr const char* kHtml = "text/html; charset=utf-8";
constexpr const char* kPlain = "text/plain; charset=utf-8";

Answer Page(std::string route, const char* contentType, std::string body) {
    Answer answer;
    answer.route = std::move(route);
    answer.contentType = contentType;
    answer.body = std::move(body);
    return answer;
}

}  // namespace

Answer Router::Error(ErrorPage page) {
    Answer answer;
    answer.status = StatusOf(page);
    answer.contentType = kHtml;
    answer.body = ErrorPageHtml(page);
    answer.allowHeader = page == ErrorPage::MethodNotAllowed;
    return answer;
}

Routed Router::Route(std::string_view method, std::string_view target) const {
    const RequestTarget parts = SplitTarget(target);
    const bool known = IsRequestPath(parts.path) || parts.path == "/healthz" || parts.path == "/metrics" ||
                       parts.path == kStyleSheetPath;
    Routed routed;
    if (!known) {
        routed.answer = Error(ErrorPage::NotFound);
        return routed;
    }
    if (method != "GET" && method != "HEAD") {
        routed.answer = Error(ErrorPage::MethodNotAllowed);
        routed.answer.route = std::string(parts.path);
        return routed;
    }
    if (parts.path == "/healthz") {
        routed.answer = Page("/healthz", kPlain, "ok\n");
        return routed;
    }
    if (parts.path == "/metrics") {
        routed.answer = Page("/metrics", "text/plain; version=0.0.4; charset=utf-8", metrics_.Text());
        return routed;
    }
    if (parts.path == kStyleSheetPath) {
        routed.answer = Page(kStyleSheetPath, "text/css; charset=utf-8", StyleSheet());
        return routed;
    }

    const std::optional<std::string> data = SingleQueryValue(parts.query, "request");
    OpenResult opened = data ? OpenRequest(parts.path, *data) : OpenResult{};
    if (!opened.request) {
        routed.answer =
            Error(opened.failure == OpenFailure::NoMemory ? ErrorPage::Unavailable : ErrorPage::Unreadable);
    } else if (forwarding_ && method == "GET") {
        routed.answer.backend = opened.request->backend;
        routed.answer.kind = opened.request->kind;
        routed.forward = std::move(opened.request);
    } else {
        routed.answer = Page("", kHtml, RequestPageHtml(*opened.request, nullptr));
        routed.answer.backend = opened.request->backend;
        routed.answer.kind = opened.request->kind;
        // A HEAD does not reach the back end (it must not activate anything), so
        // the length of the page that a GET would get is not known.
        routed.answer.lengthKnown = !forwarding_;
    }
    routed.answer.route = std::string(parts.path);
    if (data) routed.answer.requestHash = RequestHash(*data);
    return routed;
}

Answer Router::Forwarded(const Routed& routed, const BackendReply& reply) {
    Answer answer;
    if (reply.responseCode) {
        answer = Page("", kHtml, RequestPageHtml(*routed.forward, &*reply.responseCode));
    } else {
        answer = Error(ErrorPage::BackendFailed);
        answer.note = reply.failure;
    }
    answer.route = routed.answer.route;
    answer.backend = routed.answer.backend;
    answer.kind = routed.answer.kind;
    answer.requestHash = routed.answer.requestHash;
    return answer;
}

std::string ForwardBody(const OpenedRequest& request) {
    std::string body = "{\"backend\":" + JsonQuoted(BackendWord(request.backend));
    body += ",\"kind\":" + JsonQuoted(KindWord(request.kind));
    body += ",\"seed\":" + JsonQuoted(request.seed);
    for (const RequestField& field : request.fields) {
        body += ",";
        body += JsonQuoted(field.jsonKey);
        body += ":" + JsonQuoted(field.value);
    }
    body += "}";
    return body;
}

}  // namespace divovivazezo::service
