// dvz_open: the strict reader of request addresses and bare request data.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "crypto/AesEncrypt.h"
#include "crypto/Base64Url.h"
#include "divovivazezo.h"
#include "shortcode/FnoLayout.h"
#include "shortcode/IdentifyCode.h"
#include "shortcode/PayloadReader.h"
#include "shortcode/RequestAddress.h"
#include "shortcode/RequestKeys.h"
#include "support/CInterfaceTestSupport.h"
#include "support/ExpectedRequests.h"
#include "support/RequestTestSupport.h"

namespace {

using divovivazezo::crypto::AesEncrypt;
using divovivazezo::crypto::Base64UrlEncode;
using divovivazezo::request::CountFittingFnoReadings;
using divovivazezo::request::Crc32Shift;
using divovivazezo::request::IdentifyCode;
using divovivazezo::request::IdentifyCodeSum;
using divovivazezo::request::RequestKeys;
using divovivazezo::request::RequestKeysForSeed;
using divovivazezo::request::SealRequestData;

const std::string kSeed = "QfTz";
const std::string kHost = "https://example.test";

std::string Seal(const std::string& payload, const std::string& seed = kSeed) {
    return SealRequestData(seed, payload);
}

// Request data whose body deciphers to exactly `plain` (whole blocks, no padding added).
std::string SealBlocks(const std::string& plain, const std::string& seed = kSeed) {
    const RequestKeys keys = RequestKeysForSeed(seed);
    AesEncrypt cipher;
    cipher.MakeKey(reinterpret_cast<const unsigned char*>(keys.keyText.data()),
                   reinterpret_cast<const unsigned char*>(keys.ivText.data()), 16, 16);
    std::vector<unsigned char> sealed(plain.size());
    cipher.Encrypt(reinterpret_cast<const unsigned char*>(plain.data()), sealed.data(), plain.size(),
                   AesEncrypt::CBC);
    return seed + Base64UrlEncode(sealed.data(), static_cast<std::uint32_t>(sealed.size()));
}

std::string FnoPayload(const std::string& c, const std::string& l, const std::string& m,
                       const std::string& p) {
    return divovivazezo::request::WriteFnoPayload(c, l, IdentifyCode(c + l), m, p);
}

std::string Address(const char* path, const std::string& data) { return kHost + path + "?request=" + data; }

const std::string kBitanswer = ExpectedBitanswerPayload("REQ-1");
const std::string kFno = FnoPayload("RC", "LIC", "MID", "Prod");

TEST(RequestReader, OpensEveryPathAndBareDataToBackEndKindSeedPayloadAndFields) {
    const std::string bitanswerData = Seal(kBitanswer);
    const std::string fnoData = Seal(kFno);
    const struct {
        std::string text;
        int backend;
        int kind;
    } rows[] = {
        {Address("/Activation/linuxActive", bitanswerData), DVZ_BITANSWER, DVZ_ACTIVATION},
        {Address("/Activation/linuxReturn", bitanswerData), DVZ_BITANSWER, DVZ_RETURN},
        {Address("/Activation/FnoActive", fnoData), DVZ_FNO, DVZ_ACTIVATION},
        {Address("/Activation/FnoReturn", fnoData), DVZ_FNO, DVZ_RETURN},
        {bitanswerData, DVZ_BITANSWER, -1},
        {fnoData, DVZ_FNO, -1},
        {"/Activation/FnoReturn?request=" + fnoData, DVZ_FNO, DVZ_RETURN},  // a service's request target
        {kHost + ":8443/Activation/FnoActive?lang=de&request=" + fnoData + "&x=1#top", DVZ_FNO,
         DVZ_ACTIVATION},
    };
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
    const std::string fnoData = Seal(kFno);
    const std::string body = fnoData.substr(4);
    std::string flippedIdentify = kFno;
    flippedIdentify[flippedIdentify.find("\"identifyCode\": \"") + 17] ^= 1;  // still a digit
    // Bytes that DecryptionAES_Export lets through: a NUL-padded block, last byte 0.
    std::string nulPadded = kBitanswer;
    nulPadded.resize((nulPadded.size() / 16 + 1) * 16, '\0');
    const struct {
        const char* name;
        std::string text;
        dvz_status status;
    } rows[] = {
        {"no query", kHost + "/Activation/FnoActive", DVZ_E_NOT_REQUEST},
        {"no request key", kHost + "/Activation/FnoActive?req=" + fnoData, DVZ_E_NOT_REQUEST},
        {"request key twice", Address("/Activation/FnoActive", fnoData) + "&request=" + fnoData,
         DVZ_E_NOT_REQUEST},
        {"no scheme", "example.test/Activation/FnoActive?request=" + fnoData, DVZ_E_NOT_REQUEST},
        {"seed of three letters", "abc", DVZ_E_NOT_REQUEST},
        {"seed holding a digit", "Qf1z" + body, DVZ_E_NOT_REQUEST},
        {"percent-escaped padding", "QfTz" + body.substr(0, body.size() - 1) + "%3D", DVZ_E_NOT_REQUEST},
        {"standard base64 alphabet", "QfTz" + std::string(22, '+') + "==", DVZ_E_NOT_REQUEST},
        {"characters after the padding", fnoData + "AAAA", DVZ_E_NOT_REQUEST},
        {"padding left off", fnoData.substr(0, fnoData.find('=')), DVZ_E_NOT_REQUEST},
        {"body of 15 bytes", "QfTz" + std::string(20, 'A'), DVZ_E_NOT_REQUEST},
        {"unused bits set", "QfTz" + std::string(21, 'A') + "B==", DVZ_E_NOT_REQUEST},
        {"trailing line end", fnoData + "\n", DVZ_E_NOT_REQUEST},
        {"unknown path", Address("/Activation/Other", fnoData), DVZ_E_PATH},
        {"path in other case", Address("/activation/fnoactive", fnoData), DVZ_E_PATH},
        {"FNO payload under a Bitanswer path", Address("/Activation/linuxActive", fnoData), DVZ_E_PATH},
        {"Bitanswer payload under an FNO path", Address("/Activation/FnoReturn", Seal(kBitanswer)),
         DVZ_E_PATH},
        {"another seed", "ZZZZ" + body, DVZ_E_DOES_NOT_OPEN},
        {"NUL-padded body", SealBlocks(nulPadded), DVZ_E_DOES_NOT_OPEN},
        {"last byte 17", SealBlocks(std::string(15, 'x') + "\x11"), DVZ_E_DOES_NOT_OPEN},
        {"broken run of padding", SealBlocks(std::string(13, 'x') + "\x02\x03\x03"), DVZ_E_DOES_NOT_OPEN},
        {"neither layout", Seal("hello"), DVZ_E_LAYOUT},
        {"NUL inside the payload", Seal(std::string("requestInfo:a\0b,identifyCode:1", 31).substr(0, 31)),
         DVZ_E_LAYOUT},
        {"identifyCode not digits", Seal("requestInfo:x,identifyCode:12a"), DVZ_E_LAYOUT},
        {"FNO key missing",
         Seal("{\"requestCode\": \"r\",\"identifyCode\": \"1\",\"machineId\": \"\",\"productName\": \"\"}"),
         DVZ_E_LAYOUT},
        {"Bitanswer identifyCode off", Seal("requestInfo:REQ-1,identifyCode:1"), DVZ_E_IDENTIFY_CODE},
        {"Bitanswer identifyCode with a leading zero",
         Seal("requestInfo:a,identifyCode:0" + std::to_string(IdentifyCode("a"))), DVZ_E_IDENTIFY_CODE},
        {"FNO identifyCode off", Seal(flippedIdentify), DVZ_E_IDENTIFY_CODE},
        {"FNO machine id holding a separator", Seal(FnoPayload("RC", "LIC", "m\",\"productName\": \"x", "p")),
         DVZ_E_AMBIGUOUS},
        {"empty request text", Seal(ExpectedBitanswerPayload("")), DVZ_E_EMPTY},
        {"empty request code", Address("/Activation/FnoReturn", Seal(FnoPayload("", "L", "m", "p"))),
         DVZ_E_EMPTY},
        {"activation without licence", Address("/Activation/FnoActive", Seal(FnoPayload("R", "", "m", "p"))),
         DVZ_E_EMPTY},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const OpenResult opened = Open(row.text);
        EXPECT_EQ(opened.status, row.status) << dvz_status_text(opened.status);
        EXPECT_EQ(opened.request, nullptr);
    }
    // The lenient export opens the NUL-padded body that dvz_open refuses.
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
    const std::string product = "\",\"productName\": \"";
    const std::string license = "\",\"licenseCode\": \"";
    // A licence code that opens with a second licence code whose identifyCode fits too.
    const std::string forgedStart = "L1";
    const std::string forged = forgedStart + "\",\"identifyCode\": \"" +
                               std::to_string(IdentifyCode("RC" + forgedStart)) + "\",\"machineId\": \"" +
                               "fake";
    const struct {
        const char* name;
        std::string c, l, m, p;
        dvz_status status;
    } rows[] = {
        {"plain values", "RC", "LIC", "MID", "Prod", DVZ_OK},
        {"each value ending in \",", "R\",", "L\",", "m\",", "p\",", DVZ_OK},
        {"quotes and braces", "\"", "\"\"", "\"}", "p\"}", DVZ_OK},
        {"a licence separator inside the request code: the identifyCode settles it", "a" + license + "b", "c",
         "m", "p", DVZ_OK},
        {"an identify separator inside the licence code with digits that do not fit", "RC",
         "L\",\"identifyCode\": \"1\",\"machineId\": \"x", "m", "p", DVZ_OK},
        {"an identify separator inside the machine id", "RC", "L",
         "m\",\"identifyCode\": \"7\",\"machineId\": \"n", "p", DVZ_OK},
        {"a product separator without its blank", "RC", "L", "m\",\"productName\":\"", "p", DVZ_OK},
        {"the product separator inside the machine id", "RC", "L", "m" + product + "x", "p", DVZ_E_AMBIGUOUS},
        {"the product separator inside the product name", "RC", "L", "m", "p" + product + "x",
         DVZ_E_AMBIGUOUS},
        {"a machine id ending in the separator less its quote", "RC", "L", "m" + product.substr(0, 17), "p",
         DVZ_E_AMBIGUOUS},
        {"a product name starting with the separator less its quote", "RC", "L", "m", product.substr(1) + "p",
         DVZ_E_AMBIGUOUS},
        {"a licence code starting with a licence separator: one request text, two cuts", "RC", license + "x",
         "m", "p", DVZ_E_AMBIGUOUS},
        {"a forged second identifyCode that fits", "RC", forged, "m", "p", DVZ_E_AMBIGUOUS},
    };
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

}  // namespace
