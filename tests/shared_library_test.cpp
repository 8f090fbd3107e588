// The shared library as clients see it: linked through its public header, and
// loaded and unloaded at run time.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "QRCodeHelper.h"
#include "divovivazezo.h"
#include "support/CInterfaceTestSupport.h"
#include "support/RequestTestSupport.h"

namespace {

std::string OpenAddress(const std::string& address, char* (*open)(const char*, const char*)) {
    const std::optional<AddressParts> parts = SplitAddress(address);
    if (!parts) return "(no request data)";
    char* payload = open(parts->seed.c_str(), parts->body.c_str());
    if (payload == nullptr) return "(null)";
    std::string text(payload);
    std::free(payload);
    return text;
}

TEST(SharedLibrary, BuildsAndOpensRequestsThroughTheExportedInterface) {
    QRCodeHelper helper;
    const std::string bitanswer = helper.CreateBitanswerQRCodeData("linked", QrCodeActive);
    EXPECT_EQ(OpenAddress(bitanswer, &DecryptionAES_Export).rfind("requestInfo:linked,identifyCode:", 0), 0u);
    const std::string fno = helper.CreateFnoQRCodeData("rc", "lc", "m", "p", QrCodeReturn);
    EXPECT_EQ(OpenAddress(fno, &DecryptionAES_Export).rfind("{\"requestCode\": \"rc\",", 0), 0u);
}

TEST(SharedLibrary, LoadsAndUnloadsWithAndWithoutACall) {
    void* unused = dlopen(DIVOVIVAZEZO_SHARED_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(unused, nullptr) << dlerror();
    EXPECT_EQ(dlclose(unused), 0);

    QRCodeHelper helper;
    const std::string address = helper.CreateBitanswerQRCodeData("loaded", QrCodeReturn);
    void* library = dlopen(DIVOVIVAZEZO_SHARED_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    const auto open =
        reinterpret_cast<char* (*)(const char*, const char*)>(dlsym(library, "DecryptionAES_Export"));
    ASSERT_NE(open, nullptr) << dlerror();
    EXPECT_EQ(OpenAddress(address, open).rfind("requestInfo:loaded,", 0), 0u);
    EXPECT_EQ(dlclose(library), 0);
}

TEST(SharedLibrary, TheCInterfaceBuildsAndOpensThroughTheLibrary) {
    const BuiltAddress fno = BuildFno("rc", "lc", "m", "p", DVZ_ACTIVATION);
    ASSERT_EQ(fno.status, DVZ_OK);
    const OpenResult opened = Open(fno.address);
    ASSERT_EQ(opened.status, DVZ_OK);
    EXPECT_EQ(FieldOf(opened.request.get(), DVZ_FIELD_LICENSE_CODE), "lc");
    EXPECT_EQ(OpenAddress(BuildBitanswer("c", DVZ_RETURN).address, &DecryptionAES_Export)
                  .rfind("requestInfo:c,", 0),
              0u);

    // Found by its C name at run time, as a binding finds it.
    void* library = dlopen(DIVOVIVAZEZO_SHARED_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    const auto version = reinterpret_cast<const char* (*)()>(dlsym(library, "dvz_version"));
    ASSERT_NE(version, nullptr) << dlerror();
    EXPECT_STREQ(version(), dvz_version());
    EXPECT_EQ(dlclose(library), 0);
}

}  // namespace
