/*
 * Drives data blocks and memory areas against the soft PLC, and checks the address parser and the
 * number conversions on their own. Set and Get reach the PLC directly, while a block works on an
 * image in memory: Read fills it, getters and setters use it, and Write sends it back. A test
 * therefore calls Read before it looks at PLC values, and Write before Get can show a change. Sim
 * injects the faults.
 */
#include "plc/PLCDataBlock.h"
#include "plc/PLCMemoryBlock.h"

#include "core/Exception.h"
#include "tests/plc/SoftPlcFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Runs `f`, which must raise an EException, and returns it.
EException Raised(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EException& e) {
        return e;
    }
    // ADD_FAILURE lets the test run on, so a value must still be returned; the blank exception
    // then also fails the caller's comparison with a real code such as 103.
    ADD_FAILURE() << "no EException";
    return EException(0, 0, "", "", "", 0);
}

// Besides its text the exception carries a number: for an index error the highest index allowed,
// otherwise the refused value itself. File and line are compared loosely, so that moving code
// inside plc does not break the tests.
void ExpectRaised(const std::function<void()>& f, int code, int value, const std::string& message,
                  const std::string& function)
{
    const EException e = Raised(f);
    EXPECT_EQ(e.Code(), code);
    EXPECT_EQ(e.Value(), value);
    EXPECT_EQ(e.Message(), message);
    EXPECT_EQ(e.Function(), function);
    EXPECT_NE(e.File().find("plc/"), std::string::npos) << e.File();
    EXPECT_GT(e.Line(), 0);
}

using DataBlock = SoftPlcFixture;

TEST_F(DataBlock, LimitsOfATenWordBlock)
{
    // Ten words are 20 bytes, so the last valid start is 19 for a byte, 20 - 2 = 18 for a word and
    // 20 - 4 = 16 for a double word.
    CPLCDataBlock b(12, 10, 10);
    EXPECT_EQ(b.LengthWords, 10);
    EXPECT_EQ(b.Area, 'D');
    ASSERT_TRUE(b.Read());
    EXPECT_NO_THROW(b.GetDataByte(19));
    EXPECT_NO_THROW(b.GetDataWord(18));
    EXPECT_NO_THROW(b.GetDataDword(16));
    EXPECT_NO_THROW(b.GetDataBit(19, PLCBit7));
    ExpectRaised([&] { b.GetDataByte(20); }, 103, 19, "CPLCDataBlock.GetDBB.Index [DB12.DBB20]",
                 "CPLCDataBlock::GetDataByte");
    ExpectRaised([&] { b.SetDataByte(-1, 0); }, 103, 19, "CPLCDataBlock.SetDBB.Index [DB12.DBB-1]",
                 "CPLCDataBlock::SetDataByte");
    ExpectRaised([&] { b.GetDataWord(19); }, 103, 18, "CPLCDataBlock.GetDBW.Index [DB12.DBW19]",
                 "CPLCDataBlock::GetDataWord");
    ExpectRaised([&] { b.SetDataWord(19, 1); }, 103, 18, "CPLCDataBlock.SetDBW.Index [DB12.DBW19]",
                 "CPLCDataBlock::SetDataWord");
    ExpectRaised([&] { b.GetDataDword(17); }, 103, 16, "CPLCDataBlock.GetDBD.Index [DB12.DBD17]",
                 "CPLCDataBlock::GetDataDword");
    ExpectRaised([&] { b.SetDataDword(17, 1); }, 103, 16, "CPLCDataBlock.SetDBD.Index [DB12.DBD17]",
                 "CPLCDataBlock::SetDataDword");
    // The message shows the bit as its decimal mask, not its number: PLCBit5 is 1 << 5 = 32. The
    // memory block's messages show the number, as in E9.3.
    ExpectRaised([&] { b.GetDataBit(20, PLCBit5); }, 103, 19,
                 "CPLCDataBlock.GetDBX.Index [DB12.DBX20,32]", "CPLCDataBlock::GetDataBit");
    ExpectRaised([&] { b.SetDataBit(20, PLCBit0, true); }, 103, 19,
                 "CPLCDataBlock.SetDBX.Index [DB12.DBX20,1]", "CPLCDataBlock::SetDataBit");
}

TEST_F(DataBlock, S7ByteOrderOfWordsAndDoubleWords)
{
    Set("DB12.DBB3", 0x56);
    Set("DB12.DBB4", 0x78);
    CPLCDataBlock b(12, 10, 10);
    ASSERT_TRUE(b.Read());
    // The high byte lies at the lower address, so 0x56 at byte 3 and 0x78 at byte 4 make 0x5678.
    EXPECT_EQ(b.GetDataWord(3), 0x5678) << "an odd address as well";
    EXPECT_EQ(b.GetDataByte(3), 0x56);

    b.SetDataDword(4, 0x11223344);
    EXPECT_EQ(b.GetDataByte(4), 0x11);
    EXPECT_EQ(b.GetDataByte(7), 0x44);
    b.SetDataWord(9, 0xA1B2);
    b.SetDataBit(12, PLCBit6, true);
    b.SetDataBit(12, PLCBit0, true);
    b.SetDataBit(12, PLCBit0, false);
    EXPECT_TRUE(b.GetDataBit(12, PLCBit6));
    EXPECT_FALSE(b.GetDataBit(12, PLCBit0));
    ASSERT_TRUE(b.Write());
    EXPECT_EQ(Get("DB12.DBD4"), 0x11223344);
    EXPECT_EQ(Get("DB12.DBB9"), 0xA1);
    EXPECT_EQ(Get("DB12.DBB10"), 0xB2);
    EXPECT_EQ(Get("DB12.DBB12"), 0x40);
    // The two bytes of a word are swapped in the image, so PLC byte n lies at index n ^ 1, here 5
    // for byte 4. Code that uses Buffer directly has to allow for this.
    EXPECT_EQ(b.Buffer[4 ^ 1], 0x11) << "the image keeps PLC32's word order";
}

TEST_F(DataBlock, LengthIsLearnedAtTheFirstRead)
{
    // A fixed length of 0 leaves the length open until a Read succeeds, while the buffer is sized
    // at once for the maximum: 8096 words, 16192 bytes.
    CPLCDataBlock b(14, 8096, 0);
    EXPECT_EQ(b.LengthWords, 0);
    EXPECT_EQ(b.Buffer.size(), 2u * 8096);
    EXPECT_LT(b.MaxByteIndex, 0);
    EXPECT_THROW(b.GetDataByte(0), EException) << "callers read first";
    EXPECT_FALSE(b.Write());
    ASSERT_TRUE(b.Read());
    EXPECT_EQ(b.LengthWords, 12);
    EXPECT_EQ(b.MaxByteIndex, 23);
    EXPECT_EQ(b.MaxWordIndex, 22);
    EXPECT_EQ(b.MaxDwordIndex, 20);
    EXPECT_NE(b.LastResult, 0);

    // DB12 is longer than 100 words in the soft PLC, so the learned length is cut to what the
    // buffer can hold.
    CPLCDataBlock capped(12, 100, 0);
    ASSERT_TRUE(capped.Read());
    EXPECT_EQ(capped.LengthWords, 100) << "never beyond the image";

    CPLCDataBlock fixed(14, 5, 20);
    EXPECT_EQ(fixed.LengthWords, 5) << "the smaller of the maximum and the fixed length";
}

TEST_F(DataBlock, FailedReadsKeepTheImage)
{
    CPLCDataBlock missing(200, 50, 0);
    EXPECT_FALSE(missing.Read());
    EXPECT_EQ(missing.LengthWords, 0) << "still to be learned";
    EXPECT_EQ(missing.LastResult, 0);
    EXPECT_THROW(missing.GetDataByte(0), EException);

    Set("DB12.DBW0", 0x1234);
    CPLCDataBlock b(12, 10, 0);
    ASSERT_TRUE(b.Read());
    Set("DB12.DBW0", 0x9999);
    // The PLC now holds 0x9999 but cannot be read. The getter goes on answering the last good
    // image, so the result of Read is what tells a caller that the value is old.
    Sim("FAULT DB12 UNREADABLE");
    EXPECT_FALSE(b.Read());
    EXPECT_EQ(b.GetDataWord(0), 0x1234);
    Sim("FAULT CLEAR");
    Sim("FAULT DB12 UNWRITABLE");
    EXPECT_FALSE(b.Write());
    EXPECT_EQ(b.LastResult, 0);
}

TEST_F(DataBlock, NumberZeroIsRefused)
{
    ExpectRaised([] { CPLCDataBlock b(0, 10, 10); }, 101, 0, "CPLCDataBlock.InvalidDBNumber [DB0]",
                 "CPLCDataBlock::CPLCDataBlock");
    CPLCDataBlock empty(12, 0, 0);
    EXPECT_FALSE(empty.Read()) << "no image";
}

TEST(PLCDataBlockAddress, ParsesTheReportTemplatesAddresses)
{
    // Fields left out of a case default to 0. The mask of a bit address is 1 << bit, so
    // DB3.DBX12.5 gives 32 and DB3.DBX0.0 gives 1; the other types give 0.
    struct Case {
        const char* text;
        bool ok;
        char type = 0;
        int db = 0;
        uint8_t mask = 0;
        int address = 0;
    };
    const Case cases[] = {
        {"db52.dbw10", true, 'W', 52, 0, 10},
        {"DB3.DBX12.5", true, 'X', 3, 32, 12},
        {"  DB12.DBD84 ", true, 'D', 12, 0, 84},
        {"DB1.DBB0", true, 'B', 1, 0, 0},
        {"DB3.DBX0.0", true, 'X', 3, 1, 0},
        {"DB3.DBX12", false},
        {"DB0.DBB1", false},
        {"DB.DBB1", false},
        {"DBX.DBB1", false},
        {"D12.DBW2", false},
        {"DB12.DW2", false},
        {"DB12.DBQ2", false},
        {"DB12.DBW2.1", false},
        {"DB12.DBW", false},
        {"DB3.DBX12.8", false},
        {"DB3.DBX12.-1", false},
        {"DB3.DBX12.5.1", false},
        {"DB3.DBX.5", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // None of these start values is an expected result, so the zeros after a refused address
        // prove that the parser cleared its outputs.
        char type = '?';
        int db = -1;
        uint8_t mask = 99;
        int address = -1;
        EXPECT_EQ(CPLCDataBlock::ParseAddress(c.text, type, db, mask, address), c.ok);
        if (c.ok) {
            EXPECT_EQ(type, c.type);
            EXPECT_EQ(db, c.db);
            EXPECT_EQ(mask, c.mask);
            EXPECT_EQ(address, c.address);
        } else {
            EXPECT_EQ(type, 0);
            EXPECT_EQ(db, 0);
            EXPECT_EQ(mask, 0);
            EXPECT_EQ(address, 0);
        }
    }
}

TEST(PLCDataExchange, Conversions)
{
    // An S5 time holds its time base in bits 12 and 13, with three BCD digits below. 0x2246 is
    // base 2, one second, times 246; 0x0999 is base 0, 10 ms, times 999; 0xF001 is base 3, ten
    // seconds, times 1.
    EXPECT_EQ(IPLCDataExchange::S5TimeToMilliseconds(0x2246), 246000u);
    EXPECT_EQ(IPLCDataExchange::S5TimeToMilliseconds(0x0999), 9990u);
    EXPECT_EQ(IPLCDataExchange::S5TimeToMilliseconds(0xF001), 10000u) << "bits 14, 15 ignored";
    // Three BCD digits hold no more than 999, so a count of 1500 is limited to that.
    EXPECT_EQ(IPLCDataExchange::MakeS5Time(1500, 0x1000), 0x1999);
    EXPECT_EQ(IPLCDataExchange::MakeS5Time(25, 0x3000), 0x3025);
    EXPECT_EQ(IPLCDataExchange::DecimalToBCD(246), 0x246u);
    EXPECT_EQ(IPLCDataExchange::DecimalToBCD(99999), 0x99999u);
    EXPECT_EQ(IPLCDataExchange::DecimalToBCD(0), 0u);
    EXPECT_EQ(IPLCDataExchange::BCDToDecimal(0), 0u);
    // A digit above 9 is not refused but weighted as it stands: 1 * 10 + 10 = 20.
    EXPECT_EQ(IPLCDataExchange::BCDToDecimal(0x1A), 20u);
    EXPECT_EQ(IPLCDataExchange::BCDToDecimal(0x99999), 99999u);
    for (unsigned bit = 0; bit < 8; ++bit) {
        EXPECT_EQ(IPLCDataExchange::ConvertUIntToEnumPLCBit(bit), 1u << bit);
        EXPECT_EQ(IPLCDataExchange::ConvertEnumPLCBitToUInt(uint8_t(1u << bit)), bit);
    }
    // A mask must have exactly one bit set: 3 has two, 0 has none.
    ExpectRaised([] { IPLCDataExchange::ConvertEnumPLCBitToUInt(3); }, 105, 3,
                 "Invalid conversion of PLCBit into UInt",
                 "IPLCDataExchange::ConvertEnumPLCBitToUInt");
    ExpectRaised([] { IPLCDataExchange::ConvertEnumPLCBitToUInt(0); }, 105, 0,
                 "Invalid conversion of PLCBit into UInt",
                 "IPLCDataExchange::ConvertEnumPLCBitToUInt");
    ExpectRaised([] { IPLCDataExchange::ConvertUIntToEnumPLCBit(8); }, 105, 8,
                 "Invalid conversion of UInt into PLCBit",
                 "IPLCDataExchange::ConvertUIntToEnumPLCBit");
}

using MemoryBlock = SoftPlcFixture;

TEST_F(MemoryBlock, RangeFromItsStartAddress)
{
    // Addresses count from the start address: start 4 with 2 bytes covers 4 and 5. The last double
    // word start is 4 + 2 - 4 = 2, below the start, so no double word fits and even address 4
    // raises.
    CPLCMemoryBlock e('E', 4, 2);
    EXPECT_EQ(e.MaxByteAddress, 5);
    EXPECT_EQ(e.MaxWordAddress, 4);
    EXPECT_EQ(e.MaxDwordAddress, 2);
    EXPECT_NO_THROW(e.GetDataByte(4));
    EXPECT_NO_THROW(e.GetDataByte(5));
    EXPECT_NO_THROW(e.GetDataWord(4));
    ExpectRaised([&] { e.GetDataByte(3); }, 104, 5, "CPLCMemoryBlock.GetMemoryByte.Index [EB3]",
                 "CPLCMemoryBlock::GetDataByte");
    ExpectRaised([&] { e.SetDataByte(6, 0); }, 104, 5, "CPLCMemoryBlock.SetMemoryByte.Index [EB6]",
                 "CPLCMemoryBlock::SetDataByte");
    ExpectRaised([&] { e.GetDataWord(5); }, 104, 4, "CPLCMemoryBlock.GetMemoryWord.Index [EW5]",
                 "CPLCMemoryBlock::GetDataWord");
    ExpectRaised([&] { e.GetDataDword(4); }, 104, 2, "CPLCMemoryBlock.GetMemoryDword.Index [ED4]",
                 "CPLCMemoryBlock::GetDataDword");
    ExpectRaised([&] { e.SetDataDword(4, 0); }, 104, 2,
                 "CPLCMemoryBlock.SetMemoryDword.Index [ED4]", "CPLCMemoryBlock::SetDataDword");
    CPLCMemoryBlock low('E', 0, 9);
    ExpectRaised([&] { low.GetDataBit(9, PLCBit3); }, 104, 8,
                 "CPLCMemoryBlock.GetMemoryBit.Index [E9.3]", "CPLCMemoryBlock::GetDataBit");
    ExpectRaised([&] { low.SetDataBit(9, PLCBit0, true); }, 104, 8,
                 "CPLCMemoryBlock.SetMemoryBit.Index [E9.0]", "CPLCMemoryBlock::SetDataBit");
    ExpectRaised([] { CPLCMemoryBlock q('Q', 0, 1); }, 102, 'Q', "CPLCMemoryBlock.Type [Q]",
                 "CPLCMemoryBlock::CPLCMemoryBlock");
    ExpectRaised([] { CPLCMemoryBlock d('D', 0, 1); }, 102, 'D', "CPLCMemoryBlock.Type [D]",
                 "CPLCMemoryBlock::CPLCMemoryBlock");
}

TEST_F(MemoryBlock, ReadsAndWritesTheAreaInS7Order)
{
    Scans();
    CPLCMemoryBlock inputs('E', 4, 2);
    ASSERT_TRUE(inputs.Read());
    EXPECT_TRUE(inputs.GetDataBit(4, PLCBit3)) << "E4.3 idles at 1";

    CPLCMemoryBlock outputs('A', 10, 4);
    // No Read comes first, so the setters work on a zero image: setting bit 7 of byte 12 sends
    // exactly 0x80.
    outputs.SetDataWord(10, 0x1234);
    outputs.SetDataByte(13, 0x99);
    outputs.SetDataBit(12, PLCBit7, true);
    ASSERT_TRUE(outputs.Write());
    EXPECT_EQ(Get("AB10"), 0x12);
    EXPECT_EQ(Get("AB11"), 0x34);
    EXPECT_EQ(Get("AB12"), 0x80);
    EXPECT_EQ(Get("AB13"), 0x99);
    CPLCMemoryBlock again('A', 10, 4);
    ASSERT_TRUE(again.Read());
    EXPECT_EQ(again.GetDataDword(10), 0x12348099u);

    const uint8_t* buffer = nullptr;
    int length = 0;
    // Index 0 is the byte at the start address, 10. It is not swapped with its neighbour as in a
    // data block's image.
    again.GetBuffer(buffer, length);
    EXPECT_EQ(length, 4);
    EXPECT_EQ(buffer[0], 0x12);

    CPLCMemoryBlock none('M', 0, 0);
    EXPECT_FALSE(none.Read());
    EXPECT_FALSE(none.Write());
    Sim("FAULT M UNREADABLE");
    CPLCMemoryBlock flags('M', 0, 8);
    EXPECT_FALSE(flags.Read());
    EXPECT_EQ(flags.LastResult, 0);
}

}  // namespace
