/*
 * Captures ranges of the soft PLC's inputs, outputs and flags with CPLCSnapShot, saves them and
 * checks the file byte by byte, then checks how a failed capture and a failed save are told. A
 * failed capture raises, while a failed save answers false.
 */
#include "plc/PLCSnapShot.h"

#include "core/Exception.h"
#include "platform/rtl/Files.h"
#include "tests/plc/SoftPlcFixture.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using SnapShot = SoftPlcFixture;

uint32_t Le32(const std::string& s, size_t at)
{
    // Each char goes through uint8_t first; otherwise a byte of 0x80 or more could be
    // sign-extended and spoil the higher bytes.
    return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 |
           uint32_t(uint8_t(s[at + 2])) << 16 | uint32_t(uint8_t(s[at + 3])) << 24;
}

TEST_F(SnapShot, FileHoldsTheLengthsAndTheBytes)
{
    Scans();
    Set("MB0", 0xA1);
    Set("MB2", 0xA3);
    CPLCSnapShot snap(2, 0, 3);
    EXPECT_FALSE(snap.Blocks[1]) << "no block for a range of length 0";
    snap.Capture();
    const std::string path = kvtest::Home() + "/capture.vpd";
    ASSERT_TRUE(snap.SaveToFile(path));
    const std::string file = rtl::ReadWholeFile(path);
    // 2 bytes of "PS", three 4-byte lengths and 2 + 0 + 3 data bytes make 19; the data starts at
    // offset 14.
    ASSERT_EQ(file.size(), 19u);
    EXPECT_EQ(file.substr(0, 2), "PS");
    EXPECT_EQ(Le32(file, 2), 2u);
    EXPECT_EQ(Le32(file, 6), 0u);
    EXPECT_EQ(Le32(file, 10), 3u);
    EXPECT_EQ(uint8_t(file[14]), Get("EB0"));
    EXPECT_EQ(uint8_t(file[15]), Get("EB1"));
    EXPECT_EQ(uint8_t(file[16]), 0xA1);
    EXPECT_EQ(uint8_t(file[17]), 0);
    EXPECT_EQ(uint8_t(file[18]), 0xA3);

    CPLCSnapShot whole(256, 256, 1024);
    whole.Capture();
    ASSERT_TRUE(whole.SaveToFile(path)) << "an existing file is replaced";
    EXPECT_EQ(rtl::ReadWholeFile(path).size(), 14u + 256 + 256 + 1024);

    CPLCSnapShot beyond(257, 0, 0);
    EXPECT_THROW(beyond.Capture(), EException) << "past the soft PLC's inputs";
}

TEST_F(SnapShot, FailedCaptureRaisesWithTheRangesIndex)
{
    for (int index = 0; index < 3; ++index) {
        SCOPED_TRACE(index);
        Sim("FAULT CLEAR");
        // Indexing the literal picks the area's letter: 0 gives E, 1 gives A and 2 gives M.
        Sim(std::string("FAULT ") + "EAM"[index] + " UNREADABLE");
        CPLCSnapShot snap(4, 4, 4);
        try {
            snap.Capture();
            ADD_FAILURE() << "no exception";
        } catch (const EException& e) {
            EXPECT_EQ(e.Code(), 100);
            EXPECT_EQ(e.Value(), index);
            EXPECT_EQ(e.Message(), "CPLCDataBlock.Capture.ReadFailed");
            EXPECT_EQ(e.Function(), "CPLCSnapShot::Capture");
        }
    }
}

TEST_F(SnapShot, UnwritableFileAnswersFalse)
{
    CPLCSnapShot snap(1, 1, 1);
    snap.Capture();
    EXPECT_FALSE(snap.SaveToFile(kvtest::Home() + "/no-such-folder/capture.vpd"));
    // The path is an existing folder, which cannot be written as a file.
    EXPECT_FALSE(snap.SaveToFile(kvtest::Home()));
}

}  // namespace
