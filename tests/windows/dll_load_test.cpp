// DIvOvivaZezo.dll loaded and unloaded at run time with LoadLibrary, as a client
// that binds late uses it. This program does not link the DLL, so each FreeLibrary
// really unloads it.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "shortcode/RequestAddress.h"

using divovivazezo::request::SealRequestData;

namespace {

constexpr char kDllName[] = "DIvOvivaZezo.dll";

using DecryptionAESExportFunction = char* (*)(const char*, const char*);

// Function pointers of different types convert through void (*)() without a
// cast-function-type warning.
DecryptionAESExportFunction FindDecryptionAESExport(HMODULE dll) {
    const FARPROC found = GetProcAddress(dll, "DecryptionAES_Export");
    return reinterpret_cast<DecryptionAESExportFunction>(reinterpret_cast<void (*)()>(found));
}

TEST(DllLoad, LoadsAndUnloadsWithoutACall) {
    ASSERT_EQ(GetModuleHandleA(kDllName), nullptr) << "loaded before LoadLibrary";
    const HMODULE dll = LoadLibraryA(kDllName);
    ASSERT_NE(dll, nullptr) << "LoadLibrary failed with error " << GetLastError();
    EXPECT_TRUE(FreeLibrary(dll));
    EXPECT_EQ(GetModuleHandleA(kDllName), nullptr) << "still loaded after FreeLibrary";
}

// Twice, so that a second load starts from what the first unload left.
TEST(DllLoad, OpensAnEnvelopeThroughGetProcAddressOnEachLoad) {
    const std::string payload = "requestInfo:late bound,identifyCode:-7";
    const std::string requestData = SealRequestData("qRsT", payload);
    ASSERT_GT(requestData.size(), 4u);
    const std::string seed = requestData.substr(0, 4);
    const std::string body = requestData.substr(4);

    for (int load = 1; load <= 2; ++load) {
        SCOPED_TRACE("load " + std::to_string(load));
        const HMODULE dll = LoadLibraryA(kDllName);
        ASSERT_NE(dll, nullptr) << "LoadLibrary failed with error " << GetLastError();
        const DecryptionAESExportFunction open = FindDecryptionAESExport(dll);
        ASSERT_NE(open, nullptr) << "GetProcAddress failed with error " << GetLastError();

        char* opened = open(seed.c_str(), body.c_str());
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(std::string(opened), payload);
        std::free(opened);  // the DLL and this program share the C runtime's heap
        EXPECT_EQ(open(nullptr, body.c_str()), nullptr);

        EXPECT_TRUE(FreeLibrary(dll));
        EXPECT_EQ(GetModuleHandleA(kDllName), nullptr) << "still loaded after FreeLibrary";
    }
}

}  // namespace
