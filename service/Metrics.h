// Counters for Prometheus: requests by route, kind and status, a latency
// histogram by route, and the open connections.
#ifndef SHORTCODE_SERVICE_METRICS_H
#define SHORTCODE_SERVICE_METRICS_H

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

namespace divovivazezo::service {

class Metrics {
public:
    // route: a fixed label ("/Activation/FnoActive", "/healthz", "other"...), never
    // the path a client sent, so that the number of series stays bounded.
    void Record(const std::string& route, const char* kind, unsigned status, double seconds);
    void ConnectionOpened() { connections_.fetch_add(1, std::memory_order_relaxed); }
    void ConnectionClosed() { connections_.fetch_sub(1, std::memory_order_relaxed); }

    // The text exposition format, version 0.0.4.
    std::string Text() const;

private:
    static constexpr std::array<double, 14> kBuckets = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05,
                                                        0.1,    0.25,  0.5,    1,     2.5,  5,     10};
    struct Histogram {
        std::array<std::uint64_t, kBuckets.size()> buckets{};  // not cumulative; summed when written
        double sum = 0;
        std::uint64_t count = 0;
    };

    mutable std::mutex mutex_;
    std::map<std::tuple<std::string, std::string, unsigned>, std::uint64_t> requests_;
    std::map<std::string, Histogram> latency_;
    std::atomic<long> connections_{0};
};

}  // namespace divovivazezo::service

#endif  // SHORTCODE_SERVICE_METRICS_H
