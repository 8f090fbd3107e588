// Which key files the service reads: the file's own mode bits, or its access
// list where it has one (as systemd's credentials for a dynamic user do).
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "KeyFile.h"

namespace divovivazezo::service {
namespace {

const std::string kKeyText = "kC3E8uvB2HFcBj8vxqHN4IYPpBSZsNdOKdVkqhJnxEY\n";

class KeyFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/key-file-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        directory_ = pattern;
    }
    void TearDown() override {
        for (const std::string& path : made_) ::unlink(path.c_str());
        ::rmdir(directory_.c_str());
    }

    std::string Make(const std::string& name, const std::string& content, mode_t mode) {
        const std::string path = directory_ + "/" + name;
        std::ofstream(path, std::ios::binary) << content;
        made_.push_back(path);
        EXPECT_EQ(::chmod(path.c_str(), mode), 0);
        return path;
    }

    std::string directory_;
    std::vector<std::string> made_;
};

struct AclEntry {
    std::uint16_t tag;
    std::uint16_t permissions;
    std::uint32_t id;
};

// Sets an access list as setfacl would; false where the file system has none.
bool SetAcl(const std::string& path, const std::vector<AclEntry>& entries) {
    std::vector<unsigned char> value = {2, 0, 0, 0};
    for (const AclEntry& entry : entries) {
        for (int i = 0; i < 2; ++i) value.push_back(static_cast<unsigned char>(entry.tag >> (8 * i)));
        for (int i = 0; i < 2; ++i) value.push_back(static_cast<unsigned char>(entry.permissions >> (8 * i)));
        for (int i = 0; i < 4; ++i) value.push_back(static_cast<unsigned char>(entry.id >> (8 * i)));
    }
    return ::setxattr(path.c_str(), "system.posix_acl_access", value.data(), value.size(), 0) == 0;
}

TEST_F(KeyFileTest, ReadsWhatItsOwnerAloneCanRead) {
    for (const mode_t mode : {0400, 0600, 0700}) {
        KeyFileText text;
        ReadKeyFile(Make("key-" + std::to_string(mode), kKeyText, mode), text);
        EXPECT_EQ(std::string(text.c_str(), text.size()), kKeyText);
    }
    for (const mode_t mode : {0640, 0604, 0440, 0404, 0644}) {
        KeyFileText text;
        EXPECT_THROW(ReadKeyFile(Make("open-" + std::to_string(mode), kKeyText, mode), text), KeyFileError)
            << std::oct << mode;
    }
}

TEST_F(KeyFileTest, AnAccessListCountsInsteadOfTheGroupBits) {
    constexpr std::uint16_t kUserObject = 1, kUser = 2, kGroupObject = 4, kGroup = 8, kMask = 0x10,
                            kOther = 0x20;
    constexpr std::uint32_t kNone = 0xFFFFFFFF;
    const std::uint32_t self = ::geteuid();
    const std::uint32_t stranger = self + 4242;
    struct Case {
        const char* name;
        std::vector<AclEntry> acl;
        bool read;
    };
    const Case cases[] = {
        // What systemd makes of a credential for another user: root's file, mode 0400, read by that user.
        {"this process named",
         {{kUserObject, 4, kNone},
          {kUser, 4, self},
          {kGroupObject, 0, kNone},
          {kMask, 4, kNone},
          {kOther, 0, kNone}},
         true},
        {"another user named",
         {{kUserObject, 4, kNone},
          {kUser, 4, stranger},
          {kGroupObject, 0, kNone},
          {kMask, 4, kNone},
          {kOther, 0, kNone}},
         false},
        {"a group named",
         {{kUserObject, 4, kNone},
          {kGroupObject, 0, kNone},
          {kGroup, 4, 4242},
          {kMask, 4, kNone},
          {kOther, 0, kNone}},
         false},
        {"another user masked out",
         {{kUserObject, 6, kNone},
          {kUser, 4, stranger},
          {kGroupObject, 4, kNone},
          {kMask, 0, kNone},
          {kOther, 0, kNone}},
         true},
    };
    for (const Case& each : cases) {
        const std::string path = Make(std::string("acl-") + std::to_string(&each - cases), kKeyText, 0400);
        if (!SetAcl(path, each.acl)) GTEST_SKIP() << "no access lists here: " << std::strerror(errno);
        KeyFileText text;
        if (each.read) {
            EXPECT_NO_THROW(ReadKeyFile(path, text)) << each.name;
        } else {
            EXPECT_THROW(ReadKeyFile(path, text), KeyFileError) << each.name;
        }
    }
}

TEST_F(KeyFileTest, WhatIsNoKeyFile) {
    const std::string fifo = directory_ + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    made_.push_back(fifo);
    const std::string paths[] = {
        fifo,  // refused without waiting for a writer
        directory_,
        directory_ + "/missing",
        Make("nul", std::string("kC3E8uvB2HFcBj8vxqHN4IYPpBSZsNdOKdVkqhJnxEY\0more", 48), 0600),
        Make("long", std::string(KeyFileText::kMaxSize + 1, 'A'), 0600),
    };
    for (const std::string& path : paths) {
        KeyFileText text;
        EXPECT_THROW(ReadKeyFile(path, text), KeyFileError) << path;
    }
    KeyFileText longest;
    EXPECT_NO_THROW(ReadKeyFile(Make("longest", std::string(KeyFileText::kMaxSize, 'A'), 0600), longest));
    EXPECT_EQ(longest.size(), KeyFileText::kMaxSize);
}

TEST(QuotedPath, ControlBytesDoNotReachTheMessage) {
    EXPECT_EQ(QuotedPath("/etc/key\x1b[2J\n"), "\"/etc/key?[2J?\"");
}

}  // namespace
}  // namespace divovivazezo::service
