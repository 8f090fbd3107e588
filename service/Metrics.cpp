#include "Metrics.h"

#include <cstdio>

namespace divovivazezo::service {

namespace {

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

}  // namespace

void Metrics::Record(const std::string& route, const char* kind, unsigned status, double seconds) {
    const std::lock_guard<std::mutex> lock(mutex_);
    ++requests_[{route, kind, status}];
    Histogram& histogram = latency_[route];
    std::size_t bucket = 0;
    while (bucket < kBuckets.size() && seconds > kBuckets[bucket]) ++bucket;
    if (bucket < kBuckets.size()) ++histogram.buckets[bucket];
    histogram.sum += seconds;
    ++histogram.count;
}

std::string Metrics::Text() const {
    std::string text;
    text += "# HELP shortcode_requests_total Requests answered, by route, request kind and status.\n";
    text += "# TYPE shortcode_requests_total counter\n";
    const std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [key, count] : requests_) {
        const auto& [route, kind, status] = key;
        text += "shortcode_requests_total{route=\"" + route + "\",kind=\"" + kind + "\",status=\"" +
                std::to_string(status) + "\"} " + std::to_string(count) + "\n";
    }
    text += "# HELP shortcode_request_duration_seconds Time from a whole request to its answer, by route.\n";
    text += "# TYPE shortcode_request_duration_seconds histogram\n";
    for (const auto& [route, histogram] : latency_) {
        std::uint64_t cumulative = 0;
        for (std::size_t bucket = 0; bucket < kBuckets.size(); ++bucket) {
            cumulative += histogram.buckets[bucket];
            text += "shortcode_request_duration_seconds_bucket{route=\"" + route + "\",le=\"" +
                    Number(kBuckets[bucket]) + "\"} " + std::to_string(cumulative) + "\n";
        }
        text += "shortcode_request_duration_seconds_bucket{route=\"" + route + "\",le=\"+Inf\"} " +
                std::to_string(histogram.count) + "\n";
        text +=
            "shortcode_request_duration_seconds_sum{route=\"" + route + "\"} " + Number(histogram.sum) + "\n";
        text += "shortcode_request_duration_seconds_count{route=\"" + route + "\"} " +
                std::to_string(histogram.count) + "\n";
    }
    text += "# HELP shortcode_open_connections Client connections open now.\n";
    text += "# TYPE shortcode_open_connections gauge\n";
    text +=
        "shortcode_open_connections " + std::to_string(connections_.load(std::memory_order_relaxed)) + "\n";
    return text;
}

}  // namespace divovivazezo::service
