#include "ResponseHead.h"

#include <charconv>
#include <cstdio>
#include <ctime>

namespace divovivazezo::service {

namespace {

constexpr const char* kContentSecurityPolicy =
    "default-src 'none'; style-src 'self'; img-src 'self'; frame-ancestors 'none'; base-uri 'none'; "
    "form-action 'none'";

const char* ReasonOf(unsigned status) {
    switch (status) {
        case 200:
            return "OK";
        case 400:
            return "Bad Request";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 413:
            return "Content Too Large";
        case 414:
            return "URI Too Long";
        case 431:
            return "Request Header Fields Too Large";
        case 500:
            return "Internal Server Error";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        default:
            return "Unknown";
    }
}

}  // namespace

const std::string& HttpDate() {
    thread_local std::time_t cachedAt = 0;
    thread_local std::string cached;
    const std::time_t now = std::time(nullptr);
    if (now != cachedAt) {
        std::tm utc{};
        gmtime_r(&now, &utc);
        char text[64];
        std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &utc);
        cached = text;
        cachedAt = now;
    }
    return cached;
}

void AppendResponseHead(std::string& out, const Answer& answer, unsigned version, bool keepAlive) {
    out += version == 10 ? "HTTP/1.0 " : "HTTP/1.1 ";
    char digits[8];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, answer.status).ptr);
    out += ' ';
    out += ReasonOf(answer.status);
    out += "\r\n";
    out += "Date: ";
    out += HttpDate();
    out += "\r\nContent-Type: ";
    out += answer.contentType;
    out +=
        "\r\nCache-Control: no-store\r\nReferrer-Policy: no-referrer\r\nX-Content-Type-Options: nosniff\r\n"
        "Content-Security-Policy: ";
    out += kContentSecurityPolicy;
    out += "\r\n";
    if (answer.allowHeader) out += "Allow: GET, HEAD\r\n";
    if (answer.lengthKnown) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, answer.Body().size()).ptr;
        out += "Content-Length: ";
        out.append(digits, end);
        out += "\r\n";
    }
    if (version == 10 && keepAlive) out += "Connection: keep-alive\r\n";
    if (version != 10 && !keepAlive) out += "Connection: close\r\n";
    out += "\r\n";
}

}  // namespace divovivazezo::service
