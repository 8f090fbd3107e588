// The service's counters: what threads count apart is summed exactly when scraped.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Metrics.h"
#include "divovivazezo.h"

namespace divovivazezo::service {
namespace {

// The value of the one sample line that starts with this series name and labels.
std::string Sample(const std::string& text, const std::string& series) {
    const std::string start = "\n" + series + " ";
    const std::size_t at = text.find(start);
    if (at == std::string::npos || text.find(start, at + 1) != std::string::npos) return "(none or several)";
    const std::size_t value = at + start.size();
    return text.substr(value, text.find('\n', value) - value);
}

TEST(Metrics, CountsOfManyThreadsAreSummedWhenScraped) {
    Metrics metrics;
    constexpr int kThreads = 6;
    constexpr int kEach = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&metrics, t] {
            for (int i = 0; i < kEach; ++i) {
                metrics.ConnectionOpened();
                metrics.Record("/Activation/FnoActive", "activation", 200, 0.002);
                metrics.Record("other", nullptr, 404, 0.0001);
                metrics.RecordForward(i % 2 == 0 ? ForwardResult::Answered : ForwardResult::Timeout, 0.3);
                // A scrape while the others count.
                if (t == 0 && i % 100 == 0) {
                    EXPECT_FALSE(metrics.Text().empty());
                }
            }
            // Connections close on other threads than they opened on.
            if (t % 2 == 0) {
                for (int i = 0; i < 2 * kEach; ++i) metrics.ConnectionClosed();
            }
        });
    }
    for (std::thread& thread : threads) thread.join();

    const std::string text = metrics.Text();
    const std::string all = std::to_string(kThreads * kEach);
    const std::string half = std::to_string(kThreads * kEach / 2);
    EXPECT_EQ(Sample(text,
                     "shortcode_requests_total{route=\"/Activation/FnoActive\",kind=\"activation\","
                     "status=\"200\"}"),
              all);
    EXPECT_EQ(Sample(text, "shortcode_requests_total{route=\"other\",kind=\"none\",status=\"404\"}"), all);
    EXPECT_EQ(Sample(text, "shortcode_request_duration_seconds_bucket{route=\"other\",le=\"0.0005\"}"), all);
    EXPECT_EQ(Sample(text,
                     "shortcode_request_duration_seconds_bucket{route=\"/Activation/FnoActive\","
                     "le=\"0.001\"}"),
              "0");
    EXPECT_EQ(Sample(text,
                     "shortcode_request_duration_seconds_bucket{route=\"/Activation/FnoActive\","
                     "le=\"0.0025\"}"),
              all);
    EXPECT_EQ(Sample(text, "shortcode_forwards_total{result=\"answered\"}"), half);
    EXPECT_EQ(Sample(text, "shortcode_forwards_total{result=\"timeout\"}"), half);
    EXPECT_EQ(Sample(text, "shortcode_forwards_total{result=\"client_gone\"}"), "0");
    EXPECT_EQ(Sample(text, "shortcode_forward_duration_seconds_bucket{le=\"0.25\"}"), "0");
    EXPECT_EQ(Sample(text, "shortcode_forward_duration_seconds_bucket{le=\"0.5\"}"), all);
    EXPECT_EQ(Sample(text, "shortcode_forward_duration_seconds_bucket{le=\"+Inf\"}"), all);
    EXPECT_EQ(Sample(text, "shortcode_forward_duration_seconds_count"), all);
    EXPECT_NEAR(std::stod(Sample(text, "shortcode_forward_duration_seconds_sum")), kThreads * kEach * 0.3,
                1e-6);
    EXPECT_EQ(Sample(text, "shortcode_open_connections"), "0");
    EXPECT_EQ(Sample(text, "shortcode_build_info{version=\"" + std::string(dvz_version()) + "\"}"), "1");
}

TEST(Metrics, EachObjectCountsApartOnTheSameThread) {
    // A thread remembers its shard; a later object (perhaps at the same address)
    // must not count into a shard of one that is gone.
    for (int round = 0; round < 3; ++round) {
        auto metrics = std::make_unique<Metrics>();
        Metrics other;
        metrics->Record("/healthz", nullptr, 200, 0.001);
        other.Record("/healthz", nullptr, 200, 0.001);
        metrics->Record("/healthz", nullptr, 200, 0.001);
        EXPECT_EQ(Sample(metrics->Text(),
                         "shortcode_requests_total{route=\"/healthz\",kind=\"none\",status=\"200\"}"),
                  "2");
        EXPECT_EQ(
            Sample(other.Text(), "shortcode_requests_total{route=\"/healthz\",kind=\"none\",status=\"200\"}"),
            "1");
    }
}

}  // namespace
}  // namespace divovivazezo::service
