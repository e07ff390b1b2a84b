#include "core/PasswordHash.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PasswordHash, AHashVerifiesItsPasswordOnly)
{
    AnsiString hash;
    ASSERT_TRUE(CPasswordHash::Hash("abc123456789", hash));
    EXPECT_TRUE(CPasswordHash::IsHash(hash));
    EXPECT_EQ(hash.find("abc123456789"), std::string::npos);
    EXPECT_TRUE(CPasswordHash::Verify(hash, "abc123456789"));
    EXPECT_FALSE(CPasswordHash::Verify(hash, "abc12345678"));
    EXPECT_FALSE(CPasswordHash::Verify(hash, "ABC123456789"));
    EXPECT_FALSE(CPasswordHash::Verify(hash, ""));

    AnsiString again;
    ASSERT_TRUE(CPasswordHash::Hash("abc123456789", again));
    EXPECT_NE(again, hash) << "each hash has its own salt";
    EXPECT_TRUE(CPasswordHash::Verify(again, "abc123456789"));
}

TEST(PasswordHash, TextsThatAreNoHash)
{
    const std::string texts[] = {
        "", "qrt518704932", "$argon2id$", "$argon2id$v=19$m=65536,t=2,p=1$broken",
        std::string("$argon2id$v=19$m=65536,t=2,p=1$VjGbpO2i7D15eafBsKXv+A$\0x", 56)};
    for (const std::string& text : texts) {
        EXPECT_FALSE(CPasswordHash::IsHash(text)) << text;
        EXPECT_FALSE(CPasswordHash::Verify(text, text)) << "a text in the clear never verifies";
    }
}

}  // namespace
