#include "Metrics.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <map>
#include <tuple>

#include "divovivazezo.h"

namespace divovivazezo::service {

namespace {

constexpr std::array<double, 14> kRequestBuckets = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05,
                                                    0.1,    0.25,  0.5,    1,     2.5,  5,     10};
// A back end takes longer than the service itself; forwards give up after 10 s
// unless told otherwise.
constexpr std::array<double, 12> kForwardBuckets = {0.005, 0.01, 0.025, 0.05, 0.1, 0.25,
                                                    0.5,   1,    2.5,   5,    10,  30};

constexpr std::array<ForwardResult, 5> kForwardResults = {ForwardResult::Answered, ForwardResult::Refused,
                                                          ForwardResult::Timeout, ForwardResult::Error,
                                                          ForwardResult::ClientGone};

template <std::size_t N>
struct Histogram {
    std::array<std::uint64_t, N> buckets{};  // not cumulative; summed when written
    double sum = 0;
    std::uint64_t count = 0;

    void Add(const std::array<double, N>& bounds, double seconds) {
        const auto bucket = static_cast<std::size_t>(std::lower_bound(bounds.begin(), bounds.end(), seconds) -
                                                     bounds.begin());
        if (bucket < N) ++buckets[bucket];
        sum += seconds;
        ++count;
    }

    void Merge(const Histogram& other) {
        for (std::size_t i = 0; i < N; ++i) buckets[i] += other.buckets[i];
        sum += other.sum;
        count += other.count;
    }
};

struct RequestSeries {
    std::string route;
    std::string kind;
    unsigned status;
    std::uint64_t count;
};

struct RouteLatency {
    std::string route;
    Histogram<kRequestBuckets.size()> histogram;
};

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

// A label value as the exposition format quotes it.
std::string Label(std::string_view value) {
    std::string quoted = "\"";
    for (const char c : value) {
        if (c == '\\' || c == '"') {
            quoted += '\\';
            quoted += c;
        } else if (c == '\n') {
            quoted += "\\n";
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

std::atomic<std::uint64_t> nextMetricsId{1};

template <std::size_t N>
void WriteHistogram(std::string& text, const std::string& name, const std::string& labels,
                    const std::array<double, N>& bounds, const Histogram<N>& histogram) {
    const std::string open = labels.empty() ? "{" : "{" + labels + ",";
    std::uint64_t cumulative = 0;
    for (std::size_t bucket = 0; bucket < N; ++bucket) {
        cumulative += histogram.buckets[bucket];
        text += name + "_bucket" + open + "le=\"" + Number(bounds[bucket]) + "\"} " +
                std::to_string(cumulative) + "\n";
    }
    text += name + "_bucket" + open + "le=\"+Inf\"} " + std::to_string(histogram.count) + "\n";
    const std::string closed = labels.empty() ? "" : "{" + labels + "}";
    text += name + "_sum" + closed + " " + Number(histogram.sum) + "\n";
    text += name + "_count" + closed + " " + std::to_string(histogram.count) + "\n";
}

}  // namespace

const char* ForwardResultWord(ForwardResult result) {
    switch (result) {
        case ForwardResult::Answered:
            return "answered";
        case ForwardResult::Refused:
            return "refused";
        case ForwardResult::Timeout:
            return "timeout";
        case ForwardResult::Error:
            return "error";
        case ForwardResult::ClientGone:
            return "client_gone";
    }
    return "error";
}

// A cache line of its own, so that threads counting side by side do not share one.
struct alignas(64) Metrics::Shard {
    std::mutex mutex;                     // taken by its own thread for each count, by a scrape to read
    std::vector<RequestSeries> requests;  // a few dozen at most: searched in order
    std::vector<RouteLatency> latency;
    std::array<std::uint64_t, kForwardResults.size()> forwards{};
    std::array<std::uint64_t, 2> opened{};  // unsealed, sealed
    Histogram<kForwardBuckets.size()> forwardLatency;
    std::int64_t connections = 0;  // opened minus closed here: a connection may close on another thread
};

Metrics::Metrics() : id_(nextMetricsId.fetch_add(1, std::memory_order_relaxed)) {}

Metrics::~Metrics() = default;

Metrics::Shard& Metrics::Local() {
    thread_local std::uint64_t owner = 0;
    thread_local Shard* shard = nullptr;
    if (owner != id_) {
        const std::lock_guard<std::mutex> lock(registry_);
        shards_.push_back(std::make_unique<Shard>());
        shard = shards_.back().get();
        owner = id_;
    }
    return *shard;
}

void Metrics::Record(std::string_view route, const char* kind, unsigned status, double seconds,
                     std::optional<bool> sealed) {
    const std::string_view kindWord = kind != nullptr ? kind : "none";
    Shard& shard = Local();
    const std::lock_guard<std::mutex> lock(shard.mutex);
    const auto series = std::find_if(
        shard.requests.begin(), shard.requests.end(),
        [&](const RequestSeries& s) { return s.status == status && s.route == route && s.kind == kindWord; });
    if (series != shard.requests.end()) {
        ++series->count;
    } else {
        shard.requests.push_back({std::string(route), std::string(kindWord), status, 1});
    }
    auto latency = std::find_if(shard.latency.begin(), shard.latency.end(),
                                [&](const RouteLatency& l) { return l.route == route; });
    if (latency == shard.latency.end()) latency = shard.latency.insert(latency, {std::string(route), {}});
    latency->histogram.Add(kRequestBuckets, seconds);
    if (sealed) ++shard.opened[*sealed ? 1 : 0];
}

void Metrics::RecordForward(ForwardResult result, double seconds) {
    Shard& shard = Local();
    const std::lock_guard<std::mutex> lock(shard.mutex);
    const auto index = static_cast<std::size_t>(result);
    if (index < shard.forwards.size()) ++shard.forwards[index];
    shard.forwardLatency.Add(kForwardBuckets, seconds);
}

void Metrics::ConnectionOpened() {
    Shard& shard = Local();
    const std::lock_guard<std::mutex> lock(shard.mutex);
    ++shard.connections;
}

void Metrics::ConnectionClosed() {
    Shard& shard = Local();
    const std::lock_guard<std::mutex> lock(shard.mutex);
    --shard.connections;
}

std::string Metrics::Text() const {
    std::map<std::tuple<std::string, std::string, unsigned>, std::uint64_t> requests;
    std::map<std::string, Histogram<kRequestBuckets.size()>> latency;
    std::array<std::uint64_t, kForwardResults.size()> forwards{};
    std::array<std::uint64_t, 2> opened{};
    Histogram<kForwardBuckets.size()> forwardLatency;
    std::int64_t connections = 0;
    {
        const std::lock_guard<std::mutex> registry(registry_);
        for (const std::unique_ptr<Shard>& shard : shards_) {
            const std::lock_guard<std::mutex> lock(shard->mutex);
            for (const RequestSeries& series : shard->requests)
                requests[{series.route, series.kind, series.status}] += series.count;
            for (const RouteLatency& route : shard->latency) latency[route.route].Merge(route.histogram);
            for (std::size_t i = 0; i < forwards.size(); ++i) forwards[i] += shard->forwards[i];
            for (std::size_t i = 0; i < opened.size(); ++i) opened[i] += shard->opened[i];
            forwardLatency.Merge(shard->forwardLatency);
            connections += shard->connections;
        }
    }

    std::string text;
    text += "# HELP shortcode_build_info The version of shortcode-service and its library, always 1.\n";
    text += "# TYPE shortcode_build_info gauge\n";
    text += "shortcode_build_info{version=" + Label(dvz_version()) + "} 1\n";

    text += "# HELP shortcode_requests_total Requests answered, by route, request kind and status.\n";
    text += "# TYPE shortcode_requests_total counter\n";
    for (const auto& [key, count] : requests) {
        const auto& [route, kind, status] = key;
        text += "shortcode_requests_total{route=" + Label(route) + ",kind=" + Label(kind) + ",status=\"" +
                std::to_string(status) + "\"} " + std::to_string(count) + "\n";
    }
    text += "# HELP shortcode_opened_requests_total Requests whose data opened, by format.\n";
    text += "# TYPE shortcode_opened_requests_total counter\n";
    text += "shortcode_opened_requests_total{format=\"sealed\"} " + std::to_string(opened[1]) + "\n";
    text += "shortcode_opened_requests_total{format=\"unsealed\"} " + std::to_string(opened[0]) + "\n";
    text += "# HELP shortcode_request_duration_seconds Time from a whole request to its answer, by route.\n";
    text += "# TYPE shortcode_request_duration_seconds histogram\n";
    for (const auto& [route, histogram] : latency) {
        WriteHistogram(text, "shortcode_request_duration_seconds", "route=" + Label(route), kRequestBuckets,
                       histogram);
    }

    text += "# HELP shortcode_forwards_total Requests forwarded to the back end, by how the forward ended.\n";
    text += "# TYPE shortcode_forwards_total counter\n";
    for (const ForwardResult result : kForwardResults) {
        text += "shortcode_forwards_total{result=" + Label(ForwardResultWord(result)) + "} " +
                std::to_string(forwards[static_cast<std::size_t>(result)]) + "\n";
    }
    text +=
        "# HELP shortcode_forward_duration_seconds Time from sending a request to the back end to its "
        "answer or failure.\n";
    text += "# TYPE shortcode_forward_duration_seconds histogram\n";
    WriteHistogram(text, "shortcode_forward_duration_seconds", "", kForwardBuckets, forwardLatency);

    text += "# HELP shortcode_open_connections Client connections open now.\n";
    text += "# TYPE shortcode_open_connections gauge\n";
    text += "shortcode_open_connections " + std::to_string(connections) + "\n";
    return text;
}

}  // namespace divovivazezo::service
