#include "RequestLog.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>

#include <unistd.h>

#include "JsonText.h"

namespace divovivazezo::service {

namespace {

// Client-chosen texts are cut short so that a line stays small.
constexpr std::size_t kMaxLoggedPath = 256;
constexpr std::size_t kMaxLoggedMethod = 32;

std::string Nullable(const char* text) { return text != nullptr ? JsonQuoted(text) : "null"; }

std::string Iso8601(std::chrono::system_clock::time_point time) {
    const auto since = time.time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(since - seconds).count();
    const std::time_t whole = static_cast<std::time_t>(seconds.count());
    std::tm utc{};
    gmtime_r(&whole, &utc);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
    return text;
}

}  // namespace

std::string LogLine(const LogRecord& record, std::chrono::system_clock::time_point time) {
    char duration[32];
    std::snprintf(duration, sizeof duration, "%.3f", record.durationMs);
    std::string line = "{\"time\":\"" + Iso8601(time) + "\"";
    line += ",\"method\":" + JsonQuoted(record.method.substr(0, kMaxLoggedMethod));
    line += ",\"path\":" + JsonQuoted(record.path.substr(0, kMaxLoggedPath));
    line += ",\"status\":" + std::to_string(record.status);
    line += ",\"backend\":" + Nullable(record.backend);
    line += ",\"kind\":" + Nullable(record.kind);
    line += ",\"duration_ms\":" + std::string(duration);
    line += ",\"request_hash\":" +
            (record.requestHash.empty() ? std::string("null") : JsonQuoted(record.requestHash));
    if (!record.note.empty()) line += ",\"forward_error\":" + JsonQuoted(record.note);
    line += "}";
    return line;
}

void WriteLogLine(std::string line) {
    line += '\n';
    const char* data = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        const ssize_t written = ::write(STDERR_FILENO, data, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;  // nowhere to log to: the request is answered anyway
        data += written;
        left -= static_cast<std::size_t>(written);
    }
}

std::string RequestHash(std::string_view requestData) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : requestData) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return std::string(text, 12);
}

}  // namespace divovivazezo::service
