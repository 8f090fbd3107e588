// dvz_open: the strict reader of request addresses and bare request data.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "divovivazezo.h"
#include "shortcode/IdentifyCode.h"
#include "shortcode/PayloadReader.h"
#include "support/CInterfaceTestSupport.h"
#include "support/ExpectedRequests.h"
#include "support/ReaderCases.h"
#include "support/RequestTestSupport.h"

namespace {

using divovivazezo::request::CountFittingFnoReadings;
using divovivazezo::request::Crc32Shift;
using divovivazezo::request::IdentifyCode;
using divovivazezo::request::IdentifyCodeSum;

using readercases::Address;
using readercases::FnoPayload;
using readercases::kSeed;
using readercases::Seal;
using readercases::SealBlocks;

const std::string& kBitanswer = readercases::BitanswerPayload();
const std::string& kFno = readercases::FnoValuesPayload();

TEST(RequestReader, OpensEveryPathAndBareDataToBackEndKindSeedPayloadAndFields) {
    const std::vector<readercases::OpeningCase> rows = readercases::OpeningCases();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        const OpenResult opened = Open(row.text);
        ASSERT_EQ(opened.status, DVZ_OK) << dvz_status_text(opened.status);
        const dvz_request* r = opened.request.get();
        EXPECT_EQ(dvz_request_backend(r), row.backend);
        EXPECT_EQ(dvz_request_kind(r), row.kind);
        EXPECT_STREQ(dvz_request_seed(r), kSeed.c_str());
        if (row.backend == DVZ_BITANSWER) {
            EXPECT_EQ(dvz_request_payload(r), kBitanswer);
            EXPECT_EQ(FieldOf(r, DVZ_FIELD_REQUEST_TEXT), "REQ-1");
            EXPECT_EQ(FieldOf(r, DVZ_FIELD_IDENTIFY_CODE), std::to_string(IdentifyCode("REQ-1")));
            EXPECT_EQ(FieldOf(r, DVZ_FIELD_REQUEST_CODE), "(absent)");
            EXPECT_EQ(FieldOf(r, DVZ_FIELD_PRODUCT_NAME), "(absent)");
        } else {
            EXPECT_EQ(dvz_request_payload(r), kFno);
            EXPECT_EQ(FieldOf(r, DVZ_FIELD_REQUEST_TEXT), "(absent)");
            EXPECT_EQ(FieldOf(r, DVZ_FIELD_REQUEST_CODE), "RC");
            EXPECT_EQ(FieldOf(r, DVZ_FIELD_LICENSE_CODE), "LIC");
            EXPECT_EQ(FieldOf(r, DVZ_FIELD_IDENTIFY_CODE), std::to_string(IdentifyCode("RCLIC")));
            EXPECT_EQ(FieldOf(r, DVZ_FIELD_MACHINE_ID), "MID");
            EXPECT_EQ(FieldOf(r, DVZ_FIELD_PRODUCT_NAME), "Prod");
        }
        EXPECT_EQ(dvz_request_field(r, static_cast<dvz_field>(6)), nullptr);
    }
}

TEST(RequestReader, RefusesEachFaultWithItsStatus) {
    const std::vector<readercases::RefusalCase> rows = readercases::RefusalCases();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const OpenResult opened = Open(row.text);
        EXPECT_EQ(opened.status, row.status) << dvz_status_text(opened.status);
        EXPECT_EQ(opened.request, nullptr);
    }
    // The lenient export opens the NUL-padded body that dvz_open refuses.
    std::string nulPadded = kBitanswer;
    nulPadded.resize((nulPadded.size() / 16 + 1) * 16, '\0');
    const std::string nulData = SealBlocks(nulPadded);
    EXPECT_EQ(OpenWithExport(kSeed, nulData.substr(4)), kBitanswer);

    // Bare data without a path may be a return: an empty licence code is fine there.
    EXPECT_EQ(Open(Seal(FnoPayload("R", "", "m", "p"))).status, DVZ_OK);

    dvz_request* request = reinterpret_cast<dvz_request*>(&request);
    EXPECT_EQ(dvz_open(nullptr, &request), DVZ_E_ARGUMENT);
    EXPECT_EQ(request, nullptr);
    EXPECT_EQ(dvz_open("x", nullptr), DVZ_E_ARGUMENT);
    EXPECT_EQ(dvz_request_backend(nullptr), 0);
    EXPECT_EQ(dvz_request_kind(nullptr), -1);
    EXPECT_EQ(dvz_request_seed(nullptr), nullptr);
    EXPECT_EQ(dvz_request_payload(nullptr), nullptr);
    EXPECT_EQ(dvz_request_field(nullptr, DVZ_FIELD_REQUEST_CODE), nullptr);
}

// The FNO values are copied unescaped; the reader accepts a payload only when
// exactly one way of cutting it into the layout's values has a fitting
// identifyCode, and the C builder refuses exactly the values that it would refuse.
TEST(RequestReader, TheAmbiguityRuleOverFnoValues) {
    const std::vector<readercases::AmbiguityCase> rows = readercases::AmbiguityCases();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const BuiltAddress built = BuildFno(row.c, row.l, row.m, row.p, DVZ_ACTIVATION);
        EXPECT_EQ(built.status, row.status) << dvz_status_text(built.status);
        const OpenResult opened =
            Open(Address("/Activation/FnoActive", Seal(FnoPayload(row.c, row.l, row.m, row.p))));
        ASSERT_EQ(opened.status, row.status) << dvz_status_text(opened.status);
        if (row.status != DVZ_OK) continue;
        EXPECT_EQ(FieldOf(opened.request.get(), DVZ_FIELD_REQUEST_CODE), row.c);
        EXPECT_EQ(FieldOf(opened.request.get(), DVZ_FIELD_LICENSE_CODE), row.l);
        EXPECT_EQ(FieldOf(opened.request.get(), DVZ_FIELD_MACHINE_ID), row.m);
        EXPECT_EQ(FieldOf(opened.request.get(), DVZ_FIELD_PRODUCT_NAME), row.p);
        EXPECT_EQ(Open(built.address).status, DVZ_OK);
    }
}

// Every way to cut an FNO payload into the layout's values, and how many of them
// fit, tried one by one: the oracle of the reader's quicker count.
std::size_t CountFittingReadingsOneByOne(const std::string& payload) {
    const std::string opening = "{\"requestCode\": \"", license = "\",\"licenseCode\": \"",
                      identify = "\",\"identifyCode\": \"", machine = "\",\"machineId\": \"",
                      product = "\",\"productName\": \"", closing = "\"}";
    const std::size_t size = payload.size();
    if (payload.rfind(opening, 0) != 0 || size < opening.size() + closing.size() ||
        payload.compare(size - closing.size(), closing.size(), closing) != 0) {
        return 0;
    }
    std::size_t count = 0;
    for (std::size_t a = opening.size(); a < size; ++a) {
        if (payload.compare(a, license.size(), license) != 0) continue;
        for (std::size_t b = a + license.size(); b < size; ++b) {
            if (payload.compare(b, identify.size(), identify) != 0) continue;
            std::size_t c = b + identify.size();
            while (c < size && payload[c] >= '0' && payload[c] <= '9') ++c;
            if (c == b + identify.size() || payload.compare(c, machine.size(), machine) != 0) continue;
            const std::string text = payload.substr(opening.size(), a - opening.size()) +
                                     payload.substr(a + license.size(), b - a - license.size());
            if (payload.substr(b + identify.size(), c - b - identify.size()) !=
                std::to_string(IdentifyCode(text))) {
                continue;
            }
            for (std::size_t d = c + machine.size(); d + product.size() + closing.size() <= size; ++d) {
                if (payload.compare(d, product.size(), product) == 0) ++count;
            }
        }
    }
    return count;
}

TEST(IdentifyCodeAlgebra, TheShiftCombinesTheCrcsOfTwoPieces) {
    const auto crc = [](const std::string& text) {
        IdentifyCodeSum sum;
        sum.Add(text.data(), text.size());
        return sum.Crc32();
    };
    EXPECT_EQ(crc("123456789"), 0xCBF43926u);  // the CRC-32 check value
    const std::string pieces[] = {"", "a", "\",\"licenseCode\": \"", std::string(1000, 'z'),
                                  "RC-12345LIC-XYZ"};
    for (const std::string& first : pieces) {
        for (const std::string& second : pieces) {
            EXPECT_EQ(Crc32Shift(crc(first), second.size()) ^ crc(second), crc(first + second))
                << first.size() << " + " << second.size();
        }
    }
}

// Values built from the pieces of the layout: whatever the C builder accepts
// opens to the same values, and values without "\"," are never refused unless the
// product name starts with the rest of its own separator.
TEST(RequestReader, BuiltRequestsOpenToTheirValues) {
    const std::vector<std::string> pieces = {"\"",
                                             ",",
                                             "x",
                                             "1",
                                             ": ",
                                             "\"}",
                                             ",\"licenseCode\": \"",
                                             ",\"identifyCode\": \"",
                                             ",\"machineId\": \"",
                                             ",\"productName\": \"",
                                             "\",",
                                             "\",\"productName\": \""};
    std::mt19937 random(10);
    const auto value = [&] {
        std::string text;
        for (int n = std::uniform_int_distribution<int>(0, 4)(random); n > 0; --n) {
            text += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(random)];
        }
        return text;
    };
    const std::string product = "\",\"productName\": \"";
    int refused = 0;
    for (int i = 0; i < 3000; ++i) {
        const std::string c = "R" + value(), m = value(), p = value();
        std::string l = value();
        if (i % 4 == 0) {  // a second identifyCode that fits the text before it
            l += "\",\"identifyCode\": \"" + std::to_string(IdentifyCode(c + l)) + "\",\"machineId\": \"" +
                 value();
        }
        SCOPED_TRACE(FnoPayload(c, l, m, p));
        EXPECT_EQ(CountFittingFnoReadings(FnoPayload(c, l, m, p), 1000),
                  CountFittingReadingsOneByOne(FnoPayload(c, l, m, p)));
        const BuiltAddress built = BuildFno(c, l, m, p, DVZ_RETURN);
        if (built.status == DVZ_E_AMBIGUOUS) {
            ++refused;
            EXPECT_TRUE((c + l + m + p).find("\",") != std::string::npos ||
                        p.rfind(product.substr(1), 0) == 0);
            EXPECT_EQ(Open(Seal(FnoPayload(c, l, m, p))).status, DVZ_E_AMBIGUOUS);
            continue;
        }
        ASSERT_EQ(built.status, DVZ_OK);
        const OpenResult opened = Open(built.address);
        ASSERT_EQ(opened.status, DVZ_OK) << dvz_status_text(opened.status);
        EXPECT_EQ(FieldOf(opened.request.get(), DVZ_FIELD_REQUEST_CODE), c);
        EXPECT_EQ(FieldOf(opened.request.get(), DVZ_FIELD_LICENSE_CODE), l);
        EXPECT_EQ(FieldOf(opened.request.get(), DVZ_FIELD_MACHINE_ID), m);
        EXPECT_EQ(FieldOf(opened.request.get(), DVZ_FIELD_PRODUCT_NAME), p);
    }
    EXPECT_GT(refused, 0);  // the pieces do reach the ambiguous cases
}

// Values that repeat the separators many times over, so that the reader meets
// more cuts than it keeps on the stack, and many licence cuts share one key.
TEST(RequestReader, ManySeparatorsCountAsOneByOne) {
    const std::string license = "\",\"licenseCode\": \"",
                      identify = "\",\"identifyCode\": \"1\",\"machineId\": \"";
    const auto times = [](int n, const std::string& text) {
        std::string repeated;
        for (int i = 0; i < n; ++i) repeated += text;
        return repeated;
    };
    const struct {
        const char* name;
        std::string c, l;
        std::size_t fitting;
    } rows[] = {
        {"licence separators in the request code: one cut fits", "R" + times(12, license + "x"), "L", 1},
        {"a licence code of licence separators: every cut is the same request text", "RC",
         times(12, license) + "x", 13},
        {"licence and identify separators over and over", "R" + times(10, license + "x" + identify), "L", 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string payload = FnoPayload(row.c, row.l, "m", "p");
        EXPECT_EQ(CountFittingReadingsOneByOne(payload), row.fitting);
        EXPECT_EQ(CountFittingFnoReadings(payload, 1000), row.fitting);
        EXPECT_EQ(Open(Seal(payload)).status, row.fitting == 1 ? DVZ_OK : DVZ_E_AMBIGUOUS);
    }
}

}  // namespace
