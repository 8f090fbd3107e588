// One JSON line per request on standard error. It never holds the query string,
// the payload or a field value: the address carries the request, so only a
// short hash of the request data identifies it.
#ifndef SHORTCODE_SERVICE_REQUESTLOG_H
#define SHORTCODE_SERVICE_REQUESTLOG_H

#include <chrono>
#include <string>
#include <string_view>

namespace divovivazezo::service {

struct LogRecord {
    std::string_view method;
    std::string_view path;  // without the query
    unsigned status = 0;
    const char* backend = nullptr;  // "fno", "bitanswer", or null
    const char* kind = nullptr;     // "activation", "return", or null
    double durationMs = 0;
    std::string_view requestHash;  // empty when there was no request data
    std::string_view note;         // why a back end failed, empty otherwise
};

std::string LogLine(const LogRecord& record, std::chrono::system_clock::time_point time);

// Writes the line and a line end to standard error in one piece.
void WriteLogLine(std::string line);

// The first 12 hexadecimal digits of the 64-bit FNV-1a hash of the request data:
// enough to find the log lines of one request, nothing to read it from.
std::string RequestHash(std::string_view requestData);

}  // namespace divovivazezo::service

#endif  // SHORTCODE_SERVICE_REQUESTLOG_H
