#include <gtest/gtest.h>

#include "crypto/AesEncrypt.h"
#include "support/RijndaelVectors.h"

TEST(Aes, Placeholder) { SUCCEED(); }
