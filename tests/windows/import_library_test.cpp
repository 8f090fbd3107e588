// A client linked with the import library of DIvOvivaZezo.dll, not with the
// library's static build: std::string crosses the DLL's boundary by value both
// ways, and the buffer of DecryptionAES_Export is released with free.
#include <gtest/gtest.h>

#include <string>

#include "QRCodeHelper.h"
#include "support/RequestTestSupport.h"

namespace {

// Longer than any short-string buffer, so that each argument and result lives on
// the heap and is released on the other side of the boundary.
const std::string kLong(64, 'x');

struct BuilderCase {
    const char* name;
    std::string address;
    const char* path;
    std::string payloadStart;
};

TEST(ImportLibrary, BuildsAddressesThatOpenAgain) {
    QRCodeHelper original;
    original.SetLoggerPath(kLong + ".log");
    const QRCodeHelper copied(original);
    QRCodeHelper helper(copied);

    const BuilderCase cases[] = {
        {"Bitanswer activation", helper.CreateBitanswerQRCodeData(kLong, QrCodeActive),
         "/Activation/linuxActive?request=", "requestInfo:" + kLong + ",identifyCode:"},
        {"Bitanswer return", helper.CreateBitanswerQRCodeData(kLong, QrCodeReturn),
         "/Activation/linuxReturn?request=", "requestInfo:" + kLong + ",identifyCode:"},
        {"FNO activation", helper.CreateFnoQRCodeData(kLong, "lc-" + kLong, "m", "p", QrCodeActive),
         "/Activation/FnoActive?request=", "{\"requestCode\": \"" + kLong + "\","},
        {"FNO return", helper.CreateFnoQRCodeData(kLong, "", "m", "p", QrCodeReturn),
         "/Activation/FnoReturn?request=", "{\"requestCode\": \"" + kLong + "\","},
    };
    for (const BuilderCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<AddressParts> parts = SplitAddress(c.address);
        ASSERT_TRUE(parts.has_value()) << c.address;
        EXPECT_EQ(parts->base, DIVOVIVAZEZO_TEST_SERVICE_URL);
        EXPECT_EQ(parts->path, c.path);
        const std::optional<std::string> payload = OpenWithExport(parts->seed, parts->body);
        ASSERT_TRUE(payload.has_value());
        EXPECT_EQ(payload->rfind(c.payloadStart, 0), 0u) << *payload;
    }
}

}  // namespace
