#include "RequestLog.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <unistd.h>

#include "JsonText.h"

namespace divovivazezo::service {

namespace {

// "2026-12-22T19:02:51.801Z", the seconds made once a second per thread.
void AppendTime(std::string& out, std::chrono::system_clock::time_point time) {
    thread_local std::time_t cachedAt = -1;
    thread_local char cached[96];
    const auto since = time.time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(since - seconds).count();
    const std::time_t whole = static_cast<std::time_t>(seconds.count());
    if (whole != cachedAt) {
        std::tm utc{};
        gmtime_r(&whole, &utc);
        std::snprintf(cached, sizeof cached, "%04d-%02d-%02dT%02d:%02d:%02d", utc.tm_year + 1900,
                      utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
        cachedAt = whole;
    }
    const char fraction[] = {'.', static_cast<char>('0' + millis / 100),
                             static_cast<char>('0' + millis / 10 % 10), static_cast<char>('0' + millis % 10),
                             'Z'};
    out += cached;
    out.append(fraction, sizeof fraction);
}

void AppendQuoted(std::string& out, std::string_view text) { AppendJsonQuoted(out, text); }

void AppendNumber(std::string& out, unsigned long long value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

// Milliseconds with three decimals: "0.412".
void AppendMilliseconds(std::string& out, double milliseconds) {
    const auto micros = static_cast<unsigned long long>(std::llround(std::max(0.0, milliseconds) * 1000));
    AppendNumber(out, micros / 1000);
    const unsigned fraction = static_cast<unsigned>(micros % 1000);
    const char decimals[] = {'.', static_cast<char>('0' + fraction / 100),
                             static_cast<char>('0' + fraction / 10 % 10),
                             static_cast<char>('0' + fraction % 10)};
    out.append(decimals, sizeof decimals);
}

// The texts the service itself puts in a line, which need no escaping.
void AppendWord(std::string& out, const char* word) {
    if (word == nullptr) {
        out += "null";
        return;
    }
    out += '"';
    out += word;
    out += '"';
}

}  // namespace

const char* LevelOf(unsigned status) { return status >= 500 ? "error" : "info"; }

void AppendLogLine(std::string& out, const LogRecord& record, std::chrono::system_clock::time_point time) {
    out += "{\"time\":\"";
    AppendTime(out, time);
    out += "\",\"level\":\"";
    out += LevelOf(record.status);
    out += "\",\"method\":";
    AppendQuoted(out, record.method);
    out += ",\"path\":";
    AppendQuoted(out, record.path);
    out += ",\"status\":";
    AppendNumber(out, record.status);
    out += ",\"backend\":";
    AppendWord(out, record.backend);
    out += ",\"kind\":";
    AppendWord(out, record.kind);
    if (record.sealed) out += *record.sealed ? ",\"sealed\":true" : ",\"sealed\":false";
    out += ",\"duration_ms\":";
    AppendMilliseconds(out, record.durationMs);
    out += ",\"request_hash\":";
    if (record.requestHash.empty()) {
        out += "null";
    } else {
        AppendQuoted(out, record.requestHash);
    }
    if (!record.note.empty()) {
        out += ",\"forward_error\":";
        AppendQuoted(out, record.note);
    }
    out += "}\n";
}

std::string EventLine(std::string_view level, std::string_view event, std::string_view message,
                      std::chrono::system_clock::time_point time) {
    std::string line = "{\"time\":\"";
    AppendTime(line, time);
    line += "\",\"level\":";
    AppendQuoted(line, level);
    line += ",\"event\":";
    AppendQuoted(line, event);
    line += ",\"message\":";
    AppendQuoted(line, message);
    line += "}\n";
    return line;
}

void WriteLogLine(const LogRecord& record) {
    // One buffer per thread, kept: a line costs no allocation.
    thread_local std::string line;
    line.clear();
    AppendLogLine(line, record, std::chrono::system_clock::now());
    WriteLog(line);
}

void WriteLog(std::string_view lines) {
    const char* data = lines.data();
    std::size_t left = lines.size();
    while (left > 0) {
        const ssize_t written = ::write(STDERR_FILENO, data, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        data += written;
        left -= static_cast<std::size_t>(written);
    }
}

std::string RequestHash(std::string_view requestData) {
    std::uint64_t hash = 0x6A09E667F3BCC908ULL ^ requestData.size();
    std::size_t at = 0;
    while (at < requestData.size()) {
        const std::size_t take = std::min<std::size_t>(8, requestData.size() - at);
        std::uint64_t word = 0;
        if (take == 8) {
            std::memcpy(&word, requestData.data() + at, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
            word = __builtin_bswap64(word);
#endif
        } else {
            for (std::size_t i = take; i-- > 0;)
                word = (word << 8) | static_cast<unsigned char>(requestData[at + i]);
        }
        hash = (hash ^ word) * 0x9E3779B97F4A7C15ULL;
        hash ^= hash >> 32;
        at += take;
    }
    hash ^= hash >> 29;
    hash *= 0xBF58476D1CE4E5B9ULL;
    hash ^= hash >> 32;
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return std::string(text, 12);
}

}  // namespace divovivazezo::service
