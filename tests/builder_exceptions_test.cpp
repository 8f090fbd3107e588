// Allocation failures injected at every allocation of a request, one at a time:
// a builder either returns a whole address that opens, or the empty text.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>

#include "support/ExpectedRequests.h"
#include "support/RequestTestSupport.h"

namespace {

// Allocations left before the next one fails; negative: none fails.
std::atomic<long> allocationsBeforeFailure{-1};
std::atomic<bool> failureInjected{false};

void* Allocate(std::size_t size) {
    if (allocationsBeforeFailure.load() >= 0 && allocationsBeforeFailure.fetch_sub(1) == 0) {
        failureInjected = true;
        throw std::bad_alloc();
    }
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

namespace {

// Runs `build` with the n-th allocation failing, for n = 0, 1, ... until a run
// passes without reaching the failure. Returns the number of runs that failed.
// `build` makes its argument copies first (the caller's work, outside the
// builder), then calls the arming function it is given, then the builder.
template <typename Build>
int EveryAllocationFailingInTurn(Build build, const std::string& path, const std::string& payload) {
    for (long n = 0;; ++n) {
        failureInjected = false;
        const std::string address = build([n] { allocationsBeforeFailure = n; });
        allocationsBeforeFailure = -1;
        if (failureInjected) {
            EXPECT_EQ(address, "") << "allocation " << n;
            continue;
        }
        const std::optional<AddressParts> parts = SplitAddress(address);
        EXPECT_TRUE(parts.has_value()) << address;
        if (parts) {
            EXPECT_EQ(parts->path, path);
            EXPECT_EQ(OpenWithExport(parts->seed, parts->body), payload);
        }
        return static_cast<int>(n);
    }
}

TEST(BuilderExceptions, AnAllocationFailureAnywhereGivesTheEmptyText) {
    QRCodeHelper helper;
    const std::string request(300, 'r');  // long enough to leave the small-string buffer
    const int bitanswerRuns = EveryAllocationFailingInTurn(
        [&](auto arm) {
            std::string argument = request;
            arm();
            return helper.CreateBitanswerQRCodeData(std::move(argument), QrCodeReturn);
        },
        "/Activation/linuxReturn?request=", ExpectedBitanswerPayload(request));
    EXPECT_GT(bitanswerRuns, 5);

    const std::string code(200, 'c');
    const int fnoRuns = EveryAllocationFailingInTurn(
        [&](auto arm) {
            std::string requestCode = code, licenseCode = code, machineId = code, productName = code;
            arm();
            return helper.CreateFnoQRCodeData(std::move(requestCode), std::move(licenseCode),
                                              std::move(machineId), std::move(productName), QrCodeActive);
        },
        "/Activation/FnoActive?request=", ExpectedFnoPayload(code, code, code, code));
    EXPECT_GT(fnoRuns, 5);
}

TEST(BuilderExceptions, OpeningReturnsANullPointerWhenMemoryRunsOut) {
    const std::string body(64, 'A');  // decodes to three whole blocks
    for (long n = 0; n < 3; ++n) {
        char* opened = nullptr;
        {
            CapturedStdout quiet;  // the blocks open to noise, maybe with a damaged padding
            failureInjected = false;
            allocationsBeforeFailure = n;
            opened = DecryptionAES_Export("seed", body.c_str());
            allocationsBeforeFailure = -1;
        }
        if (failureInjected) {
            EXPECT_EQ(opened, nullptr);
        }
        std::free(opened);
    }
}

}  // namespace
