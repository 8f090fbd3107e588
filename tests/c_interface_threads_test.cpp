// The C interface from many threads at once: each builds requests of its own
// values and opens them again, and every request opens to the values it was built of.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "divovivazezo.h"
#include "support/CInterfaceTestSupport.h"

namespace {

TEST(CInterfaceThreads, BuildAndOpenAtOnce) {
    constexpr int kThreads = 8;
    constexpr int kRequests = 40;
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &wrong] {
            for (int i = 0; i < kRequests; ++i) {
                const std::string code = "RC-" + std::to_string(t) + "-" + std::to_string(i);
                const BuiltAddress fno = BuildFno(code, "LIC", "machine", "product", i % 2);
                const OpenResult opened = Open(fno.address);
                if (fno.status != DVZ_OK || opened.status != DVZ_OK ||
                    FieldOf(opened.request.get(), DVZ_FIELD_REQUEST_CODE) != code ||
                    dvz_request_kind(opened.request.get()) != i % 2) {
                    ++wrong;
                }
                const BuiltAddress bitanswer = BuildBitanswer(code, DVZ_RETURN);
                if (bitanswer.status != DVZ_OK ||
                    FieldOf(Open(bitanswer.address).request.get(), DVZ_FIELD_REQUEST_TEXT) != code) {
                    ++wrong;
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
