// The machine key of the sealed secrets: made readable by this account only, refused when others
// may read or write it, never made anew to open a sealed value.
#include "core/SealedSecret.h"
#include "platform/rtl/Files.h"
#include "tests/support/KeyFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

namespace {

const char* KeyFile = "C:\\ProgramData\\Kavron\\MachineKey.bin";

unsigned ModeOf(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return 0xFFFF;
    return unsigned(st.st_mode & 07777);
}

TEST(SealedSecret, TheFirstSealMakesAKeyOnlyThisAccountCanReadEvenUnderAnOpenUmask)
{
    const mode_t old = ::umask(0);
    AnsiString text;
    const bool sealedOk = sealed::Seal("pa55", text);
    ::umask(old);
    ASSERT_TRUE(sealedOk) << sealed::LastError();
    EXPECT_EQ(ModeOf(rtl::NativePath(KeyFile)), 0600u);
}

TEST(SealedSecret, AKeyOthersMayReadOrWriteIsRefusedWithAReason)
{
    AnsiString text, clear;
    ASSERT_TRUE(sealed::Seal("pa55", text));
    for (unsigned mode : {0644u, 0620u, 0604u, 0660u}) {
        ASSERT_EQ(::chmod(rtl::NativePath(KeyFile).c_str(), mode), 0);
        AnsiString other;
        EXPECT_FALSE(sealed::Seal("pa55", other)) << std::oct << mode;
        EXPECT_NE(sealed::LastError().find("other users"), std::string::npos)
            << sealed::LastError();
        EXPECT_FALSE(sealed::Unseal(text, clear)) << std::oct << mode;
        EXPECT_EQ(clear, "");
        EXPECT_NE(sealed::LastError().find("0600"), std::string::npos) << sealed::LastError();
    }
    ASSERT_EQ(::chmod(rtl::NativePath(KeyFile).c_str(), 0600), 0);
    ASSERT_TRUE(sealed::Unseal(text, clear)) << sealed::LastError();
    EXPECT_EQ(clear, "pa55");
    EXPECT_EQ(sealed::LastError(), "");
}

TEST(SealedSecret, ADeletedKeyIsNotMadeAnewToOpenAValueAndADamagedOneIsNeverReplaced)
{
    AnsiString text, clear;
    ASSERT_TRUE(sealed::Seal("pa55", text));
    ASSERT_TRUE(DeleteFile(KeyFile));
    EXPECT_FALSE(sealed::Unseal(text, clear));
    EXPECT_NE(sealed::LastError().find("missing"), std::string::npos) << sealed::LastError();
    EXPECT_FALSE(sealed::KeyPresent()) << "an unseal never makes a key";

    kvtest::WriteKeyFile(KeyFile, "short");
    AnsiString other;
    EXPECT_FALSE(sealed::Seal("pa55", other));
    EXPECT_NE(sealed::LastError().find("damaged"), std::string::npos) << sealed::LastError();
    EXPECT_EQ(rtl::ReadWholeFile(KeyFile), "short");
}

}  // namespace
