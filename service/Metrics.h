// Counters for Prometheus: the build, requests by route, kind and status, the
// requests that opened by format (sealed or not), a latency histogram by route, the forwards to the back end
// by result with their latency, and the open connections.
//
// Each thread counts into a shard of its own, and a scrape sums the shards: a
// request never waits for one on another thread, so the cost of counting stays
// the same however many threads serve.
#ifndef SHORTCODE_SERVICE_METRICS_H
#define SHORTCODE_SERVICE_METRICS_H

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace divovivazezo::service {

// How one forward to the back end ended.
enum class ForwardResult {
    Answered,    // a 2xx answer with a responseCode
    Refused,     // a whole answer, but not that: another status, or no responseCode
    Timeout,     // no whole answer within the forward timeout
    Error,       // the back end could not be resolved, reached or read
    ClientGone,  // the client closed its connection before it could get the answer
};

// The result's label value: "answered", "refused", "timeout", "error", "client_gone".
const char* ForwardResultWord(ForwardResult result);

class Metrics {
public:
    Metrics();
    ~Metrics();
    Metrics(const Metrics&) = delete;
    Metrics& operator=(const Metrics&) = delete;

    // route: a fixed label ("/Activation/FnoActive", "/healthz", "other"...), never
    // the path a client sent, so that the number of series stays bounded.
    // sealed: set when the request data opened, in either format.
    void Record(std::string_view route, const char* kind, unsigned status, double seconds,
                std::optional<bool> sealed = std::nullopt);
    // seconds: from sending the request to the back end until its answer or failure.
    void RecordForward(ForwardResult result, double seconds);
    void ConnectionOpened();
    void ConnectionClosed();

    // The text exposition format, version 0.0.4.
    std::string Text() const;

private:
    struct Shard;
    Shard& Local();

    const std::uint64_t id_;       // tells a thread's cached shard of this object from one of an earlier one
    mutable std::mutex registry_;  // guards shards_ (not their counts); taken once per thread and per scrape
    std::vector<std::unique_ptr<Shard>> shards_;
};

}  // namespace divovivazezo::service

#endif  // SHORTCODE_SERVICE_METRICS_H
