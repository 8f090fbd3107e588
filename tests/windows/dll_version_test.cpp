// The version resource of DIvOvivaZezo.dll, read as Windows reads it (Explorer's
// properties, installers): file and product version are the project's.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct VersionInfo {
    VS_FIXEDFILEINFO fixed{};
    std::vector<char> block;
};

VersionInfo ReadVersionInfo() {
    VersionInfo info;
    const HMODULE dll = LoadLibraryA("DIvOvivaZezo.dll");
    if (dll == nullptr) return info;
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(dll, path, MAX_PATH);
    FreeLibrary(dll);
    if (length == 0 || length == MAX_PATH) return info;
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path, &ignored);
    if (size == 0) return info;
    info.block.resize(size);
    if (!GetFileVersionInfoA(path, 0, size, info.block.data())) {
        info.block.clear();
        return info;
    }
    void* fixed = nullptr;
    UINT fixedSize = 0;
    if (VerQueryValueA(info.block.data(), "\\", &fixed, &fixedSize) &&
        fixedSize >= sizeof(VS_FIXEDFILEINFO)) {
        info.fixed = *static_cast<VS_FIXEDFILEINFO*>(fixed);
    }
    return info;
}

std::string StringValue(VersionInfo& info, const std::string& name) {
    void* value = nullptr;
    UINT length = 0;
    const std::string key = "\\StringFileInfo\\040904B0\\" + name;
    if (!VerQueryValueA(info.block.data(), key.c_str(), &value, &length) || length == 0) return "(none)";
    return static_cast<const char*>(value);
}

TEST(DllVersion, FileAndProductVersionAreTheProjects) {
    VersionInfo info = ReadVersionInfo();
    ASSERT_FALSE(info.block.empty()) << "DIvOvivaZezo.dll has no version resource";
    EXPECT_EQ(info.fixed.dwSignature, 0xFEEF04BDu);
    const DWORD high = MAKELONG(DIVOVIVAZEZO_TEST_VERSION_MINOR, DIVOVIVAZEZO_TEST_VERSION_MAJOR);
    const DWORD low = MAKELONG(0, DIVOVIVAZEZO_TEST_VERSION_PATCH);
    EXPECT_EQ(info.fixed.dwFileVersionMS, high);
    EXPECT_EQ(info.fixed.dwFileVersionLS, low);
    EXPECT_EQ(info.fixed.dwProductVersionMS, high);
    EXPECT_EQ(info.fixed.dwProductVersionLS, low);
    EXPECT_EQ(info.fixed.dwFileType, static_cast<DWORD>(VFT_DLL));

    EXPECT_EQ(StringValue(info, "FileVersion"), DIVOVIVAZEZO_TEST_VERSION);
    EXPECT_EQ(StringValue(info, "ProductVersion"), DIVOVIVAZEZO_TEST_VERSION);
    EXPECT_EQ(StringValue(info, "ProductName"), "DIvOvivaZezo");
    EXPECT_EQ(StringValue(info, "OriginalFilename"), "DIvOvivaZezo.dll");
}

}  // namespace
