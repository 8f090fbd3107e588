// QRCodeHelper.h compiled as a client of another compiler sees it: with
// DIVOVIVAZEZO_CLASS_OVER_C its members are inline over the C interface, and the
// results are those of the exported class.
#ifndef DIVOVIVAZEZO_CLASS_OVER_C
#error "this test is built with DIVOVIVAZEZO_CLASS_OVER_C"
#endif
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "QRCodeHelper.h"
#include "divovivazezo.hpp"

namespace {

const std::string kServiceUrl = DIVOVIVAZEZO_TEST_SERVICE_URL;

// The payload of an address, opened once strictly and once with DecryptionAES_Export.
std::string Payload(const std::string& address) {
    const divovivazezo::OpenedRequest opened = divovivazezo::Open(address);
    const std::string data = address.substr(address.find("request=") + 8);
    char* exported = DecryptionAES_Export(data.substr(0, 4).c_str(), data.substr(4).c_str());
    EXPECT_NE(exported, nullptr);
    EXPECT_EQ(std::string(exported == nullptr ? "" : exported), opened.payload);
    dvz_free(exported);  // the library's C runtime, whichever the client's is
    return opened.payload;
}

TEST(ClassOverC, BuildsRequestsOfBothBackEndsThatOpenAgain) {
    QRCodeHelper original;
    original.SetLoggerPath("ignored.log");
    QRCodeHelper helper(original);
    const struct {
        std::string address;
        const char* path;
        std::string payloadStart;
    } rows[] = {
        {helper.CreateBitanswerQRCodeData("REQ-1", QrCodeActive),
         "/Activation/linuxActive?request=", "requestInfo:REQ-1,identifyCode:"},
        {helper.CreateBitanswerQRCodeData("REQ-1", QrCodeRequestType(INT_MIN)),
         "/Activation/linuxActive?request=", "requestInfo:REQ-1,identifyCode:"},
        {helper.CreateFnoQRCodeData("RC", "LC", "m", "p", QrCodeRequestType(2)),
         "/Activation/FnoActive?request=", "{\"requestCode\": \"RC\",\"licenseCode\": \"LC\","},
        {helper.CreateFnoQRCodeData("RC", "", "m", "p", QrCodeReturn),
         "/Activation/FnoReturn?request=", "{\"requestCode\": \"RC\",\"licenseCode\": \"\","},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.address);
        EXPECT_EQ(row.address.rfind(kServiceUrl + row.path, 0), 0u);
        EXPECT_EQ(Payload(row.address).rfind(row.payloadStart, 0), 0u);
    }
}

TEST(ClassOverC, RefusesWithTheEmptyTextAsTheExportedClassDoes) {
    QRCodeHelper helper;
    EXPECT_EQ(helper.CreateBitanswerQRCodeData("", QrCodeReturn), "");
    EXPECT_EQ(helper.CreateBitanswerQRCodeData(std::string("a\0b", 3), QrCodeActive), "");
    EXPECT_EQ(helper.CreateFnoQRCodeData("", "LC", "m", "p", QrCodeReturn), "");
    EXPECT_EQ(helper.CreateFnoQRCodeData("RC", "", "m", "p", QrCodeRequestType(-1)), "");
    EXPECT_EQ(helper.CreateFnoQRCodeData("RC", "LC", std::string("m\0", 2), "p", QrCodeActive), "");
    // The one difference: values that the C builders refuse as ambiguous.
    EXPECT_EQ(helper.CreateFnoQRCodeData("RC", "LC", "m\",\"productName\": \"x", "p", QrCodeActive), "");
}

}  // namespace
