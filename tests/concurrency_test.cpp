// Many threads build and open requests at once, on one shared helper and on
// helpers of their own. The threads share the C library's generator, whose draws
// interleave, so a seed is whatever letters a request happened to draw; each
// address must still open, with the seed it carries, to its own payload.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "QRCodeHelper.h"
#include "crypto/Base64Url.h"
#include "shortcode/IdentifyCode.h"
#include "shortcode/RequestEnvelope.h"
#include "shortcode/RequestKeys.h"
#include "support/ExpectedRequests.h"
#include "support/QRCodeHelperInternals.h"
#include "support/RequestTestSupport.h"

using divovivazezo::crypto::Base64UrlDecode;
using divovivazezo::crypto::Base64UrlEncode;
using divovivazezo::request::EncryptionAES;
using divovivazezo::request::IdentifyCode;
using divovivazezo::request::RequestKeys;
using divovivazezo::request::RequestKeysForSeed;

namespace {

constexpr int kThreads = 16;
const std::string kServiceUrl = DIVOVIVAZEZO_TEST_SERVICE_URL;

// How long the threads run: DIVOVIVAZEZO_CONCURRENCY_MS milliseconds, 2000 when unset.
std::chrono::milliseconds RunTime() {
    const char* setting = std::getenv("DIVOVIVAZEZO_CONCURRENCY_MS");
    const long milliseconds = setting != nullptr ? std::strtol(setting, nullptr, 10) : 0;
    return std::chrono::milliseconds(milliseconds > 0 ? milliseconds : 2000);
}

// An envelope whose padding opens damaged: the last cipher block of a 16-byte
// payload is pure padding, and changing the block before it changes one of
// those padding bytes.
struct DamagedEnvelope {
    std::string seed = "Dmgd";
    std::string body;

    DamagedEnvelope() {
        const RequestKeys keys = RequestKeysForSeed(seed);
        std::string cipherBytes =
            Base64UrlDecode(EncryptionAES(keys.keyText, keys.ivText, "0123456789abcdef"));
        cipherBytes[cipherBytes.size() - 16 - 2] ^= 0x01;
        body = Base64UrlEncode(reinterpret_cast<const unsigned char*>(cipherBytes.data()),
                               static_cast<std::uint32_t>(cipherBytes.size()));
    }
};

// What one thread found: how many requests it checked, and its failures.
struct ThreadReport {
    long requests = 0;
    long failures = 0;
    std::string firstFailure;

    void Check(bool ok, const std::string& what) {
        ++requests;
        if (ok) return;
        if (failures++ == 0) firstFailure = what;
    }
};

// The address has the expected service address and path, a seed of four letters,
// and opens with that seed to the payload.
bool OpensTo(const std::string& address, const std::string& path, const std::string& payload) {
    const std::optional<AddressParts> parts = SplitAddress(address);
    if (!parts || parts->base != kServiceUrl || parts->path != path) return false;
    for (const char c : parts->seed) {
        if (!IsSeedLetter(c)) return false;
    }
    return OpenWithExport(parts->seed, parts->body) == payload;
}

void BuildAndOpen(QRCodeHelper& shared, int thread, std::chrono::steady_clock::time_point deadline,
                  const DamagedEnvelope& damaged, ThreadReport& report) {
    QRCodeHelper own;
    QRCodeHelper payloads;
    const std::string tag = std::to_string(thread);
    for (long round = 0; round == 0 || std::chrono::steady_clock::now() < deadline; ++round) {
        const auto kind = static_cast<QrCodeRequestType>(round % 3);  // 2 asks for an activation too
        const std::string serial = tag + "-" + std::to_string(round);

        const std::string requestInfo = "T" + serial + ",info:\xe4\xb8\xad";
        const std::string bitanswerPath =
            kind == QrCodeReturn ? "/Activation/linuxReturn?request=" : "/Activation/linuxActive?request=";
        const std::string bitanswerPayload =
            QRCodeHelperInternals::BitanswerPayload(payloads, requestInfo, IdentifyCode(requestInfo));

        const std::string requestCode = "RQ-" + serial;
        const std::string licenseCode = kind == QrCodeReturn && round % 2 == 0 ? "" : "LC-" + serial;
        const std::string machineId = "PC-" + tag;
        const std::string productName = "Lathe " + serial + "\"";
        const std::string fnoPath =
            kind == QrCodeReturn ? "/Activation/FnoReturn?request=" : "/Activation/FnoActive?request=";
        const std::string fnoPayload = QRCodeHelperInternals::FnoPayload(
            payloads, requestCode, licenseCode, IdentifyCode(requestCode + licenseCode), machineId,
            productName);

        for (QRCodeHelper* helper : {&shared, &own}) {
            const char* which = helper == &shared ? "shared" : "own";
            report.Check(OpensTo(helper->CreateBitanswerQRCodeData(requestInfo, kind), bitanswerPath,
                                 bitanswerPayload),
                         std::string("Bitanswer on the ") + which + " helper, " + serial);
            report.Check(
                OpensTo(helper->CreateFnoQRCodeData(requestCode, licenseCode, machineId, productName, kind),
                        fnoPath, fnoPayload),
                std::string("FNO on the ") + which + " helper, " + serial);
        }
        report.Check(OpenWithExport(damaged.seed, damaged.body) == std::string(),
                     "damaged padding, " + serial);
    }
}

TEST(Concurrency, EveryRequestOpensToItsOwnPayload) {
    const DamagedEnvelope damaged;
    const DiscardedStdout quiet;
    QRCodeHelper shared;
    std::vector<ThreadReport> reports(kThreads);
    const auto deadline = std::chrono::steady_clock::now() + RunTime();

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back(BuildAndOpen, std::ref(shared), t, deadline, std::cref(damaged),
                             std::ref(reports[t]));
    }
    for (std::thread& thread : threads) thread.join();

    for (int t = 0; t < kThreads; ++t) {
        EXPECT_GT(reports[t].requests, 0) << "thread " << t;
        EXPECT_EQ(reports[t].failures, 0) << "thread " << t << " of " << reports[t].requests
                                          << " requests; first: " << reports[t].firstFailure;
    }
}

}  // namespace
