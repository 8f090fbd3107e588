// The C builders: the C++ builders' addresses (checked against the documented
// payloads, DecryptionAES_Export and, where it is found, OpenSSL), and a status
// for each refusal.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "QRCodeHelper.h"
#include "divovivazezo.h"
#include "shortcode/CalendarClock.h"
#include "support/CInterfaceTestSupport.h"
#include "support/ExpectedRequests.h"
#include "support/RequestTestSupport.h"
#ifdef DIVOVIVAZEZO_TEST_WITH_OPENSSL
#include "support/OpenSslOracle.h"
#endif

namespace {

using divovivazezo::request::CalendarSeconds;

const std::string kServiceUrl = DIVOVIVAZEZO_TEST_SERVICE_URL;
const std::string kLong(300, 'q');  // several blocks, longer than any short-string buffer

struct BuildRow {
    const char* name;
    std::function<BuiltAddress()> c;
    std::function<std::string()> cxx;
    const char* path;
    std::string payload;
};

TEST(CBuilders, MakeTheAddressesOfTheCxxBuildersThatOpenWithTheExportAndWithOpenSsl) {
    QRCodeHelper helper;
    const BuildRow rows[] = {
        {"Bitanswer activation", [] { return BuildBitanswer("REQ-1,a:b", DVZ_ACTIVATION); },
         [&] { return helper.CreateBitanswerQRCodeData("REQ-1,a:b", QrCodeActive); },
         "/Activation/linuxActive?request=", ExpectedBitanswerPayload("REQ-1,a:b")},
        {"Bitanswer return, long", [] { return BuildBitanswer(kLong, DVZ_RETURN); },
         [&] { return helper.CreateBitanswerQRCodeData(kLong, QrCodeReturn); },
         "/Activation/linuxReturn?request=", ExpectedBitanswerPayload(kLong)},
        {"FNO activation", [] { return BuildFno("RC-1", "LIC-2", "m-3", "27\" p", DVZ_ACTIVATION); },
         [&] { return helper.CreateFnoQRCodeData("RC-1", "LIC-2", "m-3", "27\" p", QrCodeActive); },
         "/Activation/FnoActive?request=", ExpectedFnoPayload("RC-1", "LIC-2", "m-3", "27\" p")},
        {"FNO return without licence code", [] { return BuildFno("RC", "", "", "", DVZ_RETURN); },
         [&] { return helper.CreateFnoQRCodeData("RC", "", "", "", QrCodeReturn); },
         "/Activation/FnoReturn?request=", ExpectedFnoPayload("RC", "", "", "")},
        {"FNO values holding \",", [] { return BuildFno("R\",", "L\",", "m\",", "p\",", DVZ_ACTIVATION); },
         [&] { return helper.CreateFnoQRCodeData("R\",", "L\",", "m\",", "p\",", QrCodeActive); },
         "/Activation/FnoActive?request=", ExpectedFnoPayload("R\",", "L\",", "m\",", "p\",")},
    };
    for (const BuildRow& row : rows) {
        SCOPED_TRACE(row.name);
        BuiltAddress built{};
        std::string cxx;
        for (int attempt = 0; attempt < 5; ++attempt) {  // both within one second draw the same seed
            const std::int64_t before = CalendarSeconds();
            built = row.c();
            cxx = row.cxx();
            if (CalendarSeconds() == before) break;
        }
        ASSERT_EQ(built.status, DVZ_OK) << dvz_status_text(built.status);
        EXPECT_EQ(built.address, cxx);
        const std::optional<AddressParts> parts = SplitAddress(built.address);
        ASSERT_TRUE(parts.has_value()) << built.address;
        EXPECT_EQ(parts->base, kServiceUrl);
        EXPECT_EQ(parts->path, row.path);
        for (const char c : parts->seed) EXPECT_TRUE(IsSeedLetter(c)) << parts->seed;
        EXPECT_EQ(OpenWithExport(parts->seed, parts->body), row.payload);
#ifdef DIVOVIVAZEZO_TEST_WITH_OPENSSL
        EXPECT_EQ(OpenSslOpenPayload(parts->seed, parts->body), row.payload);
#endif
    }
}

TEST(CBuilders, RefuseWithAStatusAndSetTheAddressToNull) {
    const char* ambiguous = "m\",\"productName\": \"p";
    const struct {
        const char* name;
        std::function<dvz_status(char**)> call;
        dvz_status status;
    } rows[] = {
        {"null request text", [](char** a) { return dvz_bitanswer_address(nullptr, 0, a); }, DVZ_E_ARGUMENT},
        {"Bitanswer kind past the kinds", [](char** a) { return dvz_bitanswer_address("r", kNoKind, a); },
         DVZ_E_ARGUMENT},
        {"Bitanswer kind -1", [](char** a) { return dvz_bitanswer_address("r", -1, a); }, DVZ_E_ARGUMENT},
        {"Bitanswer kind INT_MIN", [](char** a) { return dvz_bitanswer_address("r", INT_MIN, a); },
         DVZ_E_ARGUMENT},
        {"empty request text", [](char** a) { return dvz_bitanswer_address("", DVZ_RETURN, a); },
         DVZ_E_EMPTY},
        {"null request code", [](char** a) { return dvz_fno_address(nullptr, "l", "m", "p", 0, a); },
         DVZ_E_ARGUMENT},
        {"null licence code", [](char** a) { return dvz_fno_address("r", nullptr, "m", "p", 1, a); },
         DVZ_E_ARGUMENT},
        {"null machine id", [](char** a) { return dvz_fno_address("r", "l", nullptr, "p", 0, a); },
         DVZ_E_ARGUMENT},
        {"null product name", [](char** a) { return dvz_fno_address("r", "l", "m", nullptr, 0, a); },
         DVZ_E_ARGUMENT},
        {"FNO kind INT_MAX", [](char** a) { return dvz_fno_address("r", "l", "m", "p", INT_MAX, a); },
         DVZ_E_ARGUMENT},
        {"FNO kind past the kinds without licence",
         [](char** a) { return dvz_fno_address("r", "", "m", "p", kNoKind, a); }, DVZ_E_ARGUMENT},
        {"empty request code", [](char** a) { return dvz_fno_address("", "l", "m", "p", 1, a); },
         DVZ_E_EMPTY},
        {"activation without licence", [](char** a) { return dvz_fno_address("r", "", "m", "p", 0, a); },
         DVZ_E_EMPTY},
        {"ambiguous machine id", [&](char** a) { return dvz_fno_address("r", "l", ambiguous, "p", 0, a); },
         DVZ_E_AMBIGUOUS},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        char* address = reinterpret_cast<char*>(&address);  // not null before the call
        EXPECT_EQ(row.call(&address), row.status);
        EXPECT_EQ(address, nullptr);
    }
    EXPECT_EQ(dvz_bitanswer_address("r", 0, nullptr), DVZ_E_ARGUMENT);
    EXPECT_EQ(dvz_fno_address("r", "l", "m", "p", 0, nullptr), DVZ_E_ARGUMENT);
}

extern "C" const char* StatusTextOfRawValue(int status);
extern "C" const char* FieldOfRawValue(const dvz_request* request, int field);

// A value outside the range of the enum's values is undefined behaviour in C++
// once it is loaded as the enum (UBSan reports 16 for dvz_status and 8 for
// dvz_field): the library must check the number itself.
TEST(CInterface, ValuesThatAreNoEnumeratorGetADefinedAnswer) {
    for (const int status : {DVZ_E_RANDOM + 1, 16, 255, -1, INT_MAX, INT_MIN}) {
        EXPECT_STREQ(StatusTextOfRawValue(status), "unknown status") << status;
    }
    EXPECT_STREQ(StatusTextOfRawValue(DVZ_E_AMBIGUOUS), dvz_status_text(DVZ_E_AMBIGUOUS));

    const BuiltAddress built = BuildBitanswer("r", DVZ_RETURN);
    const OpenResult opened = Open(built.address);
    ASSERT_EQ(opened.status, DVZ_OK);
    for (const int field : {6, 7, 8, 64, -1, INT_MAX, INT_MIN}) {
        EXPECT_EQ(FieldOfRawValue(opened.request.get(), field), nullptr) << field;
    }
    EXPECT_STREQ(FieldOfRawValue(opened.request.get(), DVZ_FIELD_REQUEST_TEXT), "r");
    EXPECT_EQ(FieldOfRawValue(nullptr, 8), nullptr);
}

TEST(CInterface, RequestPathsOfTheFourKindsOfRequest) {
    const struct {
        int backend;
        int kind;
        const char* path;
    } rows[] = {
        {DVZ_BITANSWER, DVZ_ACTIVATION, "/Activation/linuxActive"},
        {DVZ_BITANSWER, DVZ_RETURN, "/Activation/linuxReturn"},
        {DVZ_FNO, DVZ_ACTIVATION, "/Activation/FnoActive"},
        {DVZ_FNO, DVZ_RETURN, "/Activation/FnoReturn"},
        {0, DVZ_ACTIVATION, nullptr},
        {3, DVZ_RETURN, nullptr},
        {-1, DVZ_ACTIVATION, nullptr},
        {DVZ_FNO, kNoKind, nullptr},
        {DVZ_BITANSWER, -1, nullptr},
        {INT_MIN, INT_MAX, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.backend) + "/" + std::to_string(row.kind));
        const char* path = dvz_request_path(row.backend, row.kind);
        if (row.path == nullptr) {
            EXPECT_EQ(path, nullptr);
            continue;
        }
        EXPECT_STREQ(path, row.path);
        // The builders write the same path, and the reader knows it.
        const BuiltAddress built =
            row.backend == DVZ_FNO ? BuildFno("r", "l", "m", "p", row.kind) : BuildBitanswer("r", row.kind);
        ASSERT_EQ(built.status, DVZ_OK);
        EXPECT_EQ(built.address.rfind(kServiceUrl + path + "?request=", 0), 0u) << built.address;
        const OpenResult opened = Open(built.address);
        ASSERT_EQ(opened.status, DVZ_OK);
        EXPECT_EQ(dvz_request_backend(opened.request.get()), row.backend);
        EXPECT_EQ(dvz_request_kind(opened.request.get()), row.kind);
    }
}

TEST(CInterface, StatusTextsVersionAndServiceAddress) {
    for (int s = DVZ_OK; s <= DVZ_E_RANDOM; ++s) {
        const char* text = dvz_status_text(static_cast<dvz_status>(s));
        ASSERT_NE(text, nullptr);
        EXPECT_GT(std::string(text).size(), 10u) << s;
    }
    EXPECT_STRNE(dvz_status_text(DVZ_E_LAYOUT), dvz_status_text(DVZ_E_DOES_NOT_OPEN));
    EXPECT_STREQ(dvz_version(), DIVOVIVAZEZO_TEST_VERSION);
    EXPECT_EQ(dvz_service_address(), kServiceUrl);
    dvz_free(nullptr);
    dvz_request_free(nullptr);
}

}  // namespace
