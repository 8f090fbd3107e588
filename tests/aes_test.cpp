#include <gtest/gtest.h>

#include "crypto/AesEncrypt.h"

TEST(Aes, Placeholder) { SUCCEED(); }
