// The service's log: JSON lines on standard error, one per request and one per
// step of its life (listening, stopping, stopped). A line never holds the query
// string, the payload or a field value, nor a path a client made up: the address
// carries the request, so only a short hash of the request data identifies it.
#ifndef SHORTCODE_SERVICE_REQUESTLOG_H
#define SHORTCODE_SERVICE_REQUESTLOG_H

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace divovivazezo::service {

struct LogRecord {
    std::string_view method;        // a method of HTTP, or "other"
    std::string_view path;          // a known path, or "other"
    unsigned status = 0;            // 499: the client went away before its answer was written
    const char* backend = nullptr;  // "fno", "bitanswer", or null
    const char* kind = nullptr;     // the kind's word ("activation"...), or null
    std::optional<bool> sealed;     // set (and written) when the request data opened
    double durationMs = 0;
    std::string_view requestHash;  // empty when there was no request data
    std::string_view note;         // why a back end failed, empty otherwise
};

// "error" for a status of 500 or above, "info" otherwise.
const char* LevelOf(unsigned status);

// The line of one request, line end included.
void AppendLogLine(std::string& out, const LogRecord& record, std::chrono::system_clock::time_point time);

// A line of the service's life: {"time":..,"level":..,"event":..,"message":..}, line
// end included. The message of "listening" is "listening on http://HOST:PORT".
std::string EventLine(std::string_view level, std::string_view event, std::string_view message,
                      std::chrono::system_clock::time_point time = std::chrono::system_clock::now());

// Writes the request's line to standard error in one piece.
void WriteLogLine(const LogRecord& record);

// Writes text (whole lines) to standard error in one piece; if standard error is
// gone, the text is dropped (the request is answered anyway).
void WriteLog(std::string_view lines);

// 12 hexadecimal digits from the request data: enough to find the log lines of
// one request, nothing to read it from. The top 48 bits of a 64-bit hash over
// the data's little-endian 8-byte words (the last one filled up with zero bytes):
//   h = 0x6A09E667F3BCC908 ^ length
//   for each word w: h = (h ^ w) * 0x9E3779B97F4A7C15 (mod 2^64); h ^= h >> 32
//   h ^= h >> 29; h *= 0xBF58476D1CE4E5B9; h ^= h >> 32
std::string RequestHash(std::string_view requestData);

}  // namespace divovivazezo::service

#endif  // SHORTCODE_SERVICE_REQUESTLOG_H
