// Handler bins: their registry values and their words in the soft PLC's DB94 and DB11.
#include "model/CounterBlock.h"
#include "model/HandlerBinSorter.h"
#include "platform/plc32/Image.h"
#include "platform/plc32/Plc32.h"
#include "platform/plc32/TestHooks.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "plc/PLCManager.h"
#include "sim/softplc/Config.h"
#include "sim/softplc/SoftPlc.h"
#include "tests/model/ModelTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

const std::string kKey = CHandlerBin::RegistryKey;
const std::string kSettings = kKey + "\\Settings";
std::string BinKey(int n) { return kKey + "\\HandlerBin" + std::to_string(n); }

softplc::Config WithResultBlock(int db11Words)
{
    softplc::Config c = softplc::Config::Defaults();
    for (auto& b : c.layout.blocks) {
        if (b.number == 11) b.words = db11Words;
    }
    return c;
}

// The soft PLC in this process (DB11 as long as the handler bins need it unless a test says
// otherwise), the block manager with DB94 and DB11 registered, and every box recorded.
class HandlerBinTest : public ::testing::Test {
protected:
    explicit HandlerBinTest(int db11Words = CHandlerBin::ResultBlockWords, bool registered = true)
        : config_(WithResultBlock(db11Words)),
          image_(plc32::Image::CreatePrivate(config_.layout)),
          scoped_(image_),
          plc_(image_, config_)
    {
        kvtest::DeleteKey(kKey);
        kvtest::DeleteKey("\\Software\\Velmarke\\Kavron\\PLC");
        CPLCManager::DestroyInstance();
        if (registered) {
            EXPECT_TRUE(CPLCManager::GetInstance()->AddDataBlock(CHandlerBin::CountBlock));
            EXPECT_TRUE(CPLCManager::GetInstance()->AddDataBlock(CHandlerBin::ResultBlock));
        }
    }
    ~HandlerBinTest() override { CPLCManager::DestroyInstance(); }

    // The S7 word at byte address a of a block, as the soft PLC holds it.
    int Word(int db, int a)
    {
        plc32::Image::Lock lock(*image_);
        auto bytes = image_->Bytes('D', db);
        return bytes[a] << 8 | bytes[a + 1];
    }
    void FillBlock(int db, uint8_t value)
    {
        plc32::Image::Lock lock(*image_);
        auto bytes = image_->Bytes('D', db);
        std::fill(bytes.begin(), bytes.end(), value);
    }
    size_t Boxes(const std::string& text, const std::string& caption, int icon) const
    {
        size_t n = 0;
        for (const vcl::DialogBox& b : dialogs_.boxes()) {
            n += b.text == text && b.caption == caption && (b.flags & vcl::MB_ICONMASK) == icon;
        }
        return n;
    }

    softplc::Config config_;
    std::shared_ptr<plc32::Image> image_;
    plc32::test::ScopedImage scoped_;
    softplc::SoftPlc plc_;
    vcl::ScriptedDialogs dialogs_;
};

TEST_F(HandlerBinTest, ConstructionWritesStoredCountsAndResults)
{
    kvtest::PutInteger(BinKey(1), "CounterCurrent", 5);
    kvtest::PutInteger(BinKey(1), "BinResult", 7);
    kvtest::PutInteger(BinKey(82), "CounterCurrent", 77);
    kvtest::PutInteger(BinKey(82), "BinResult", 70000);
    for (int i = 1; i <= 15; ++i) {
        kvtest::PutInteger(BinKey(33), "MultipleBinResult" + std::to_string(i), 100 + i);
        kvtest::PutInteger(BinKey(78), "MultipleBinResult" + std::to_string(i), 200 + i);
    }
    // A soft PLC restarted with its counts emptied, and result words as it had them.
    FillBlock(94, 0x00);
    FillBlock(11, 0xEE);

    CHandlerBinSorter sorter(82);
    EXPECT_EQ(dialogs_.count(), 0u);

    const std::tuple<int, int, int> words[] = {
        {94, 0, 5},      {94, 2, 0},      {94, 162, 77},    // counts, DBW2(n-1)
        {11, 212, 7},    {11, 214, 1000}, {11, 374, 4464},  // results, DBW2n+210; 70000 -> 4464
        {11, 500, 101},  {11, 528, 115},                    // bin 33, record 0
        {11, 530, 1000},                                    // bin 34, record 1
        {11, 1370, 201}, {11, 1398, 215},                   // bin 78, record 29
    };
    for (auto [db, address, value] : words) {
        EXPECT_EQ(Word(db, address), value) << "DB" << db << ".DBW" << address;
    }
    // Bins 7 to 10 of a module have no record, so record 29 (bin 78) ends the block's use.
    plc32::Image::Lock lock(*image_);
    EXPECT_EQ(image_->Bytes('D', 11).size(), 1400u);
}

// The sorter gives the soft PLC every bin's words at once: a read of each block, one write of
// DB94 for the run of counts it holds lower, one of DB11; the blocks end with each bin's words
// where the soft PLC keeps them (the count of bin n at DB94.DBW(2(n-1)), its result at
// DB11.DBW(2n+210), the merged results i of bins 1 to 6 of module m at DB11.DBW(500 + 30r +
// 2(i-1)), record r = 6(m-1) + (k-1)): every count lower in the PLC but bin 40's, whose PLC count
// is higher and stays; DB11's other words as the PLC had them.
TEST_F(HandlerBinTest, TheSortersStartLeavesEachBinsWordsInItsPlaceInAFewCalls)
{
    for (int n = 1; n <= 82; ++n) {
        kvtest::PutInteger(BinKey(n), "CounterCurrent", 100 + n);
        kvtest::PutInteger(BinKey(n), "BinResult", 300 + n);
        for (int i = 1; i <= 15; ++i)
            kvtest::PutInteger(BinKey(n), "MultipleBinResult" + std::to_string(i), 20 * n + i);
    }
    FillBlock(94, 0x00);
    FillBlock(11, 0xEE);
    const auto blocks = [&] {
        plc32::Image::Lock lock(*image_);
        auto a = image_->Bytes('D', 94), b = image_->Bytes('D', 11);
        return std::make_pair(std::vector<uint8_t>(a.begin(), a.end()),
                              std::vector<uint8_t>(b.begin(), b.end()));
    };
    {
        plc32::Image::Lock lock(*image_);
        image_->Bytes('D', 94)[2 * 39] = 0x7F;  // bin 40: the PLC counted on
    }
    auto expected = blocks();
    const auto put = [](std::vector<uint8_t>& block, int address, int value) {
        block[size_t(address)] = uint8_t(value >> 8);
        block[size_t(address) + 1] = uint8_t(value);
    };
    for (int n = 1; n <= 82; ++n) {
        if (n != 40) put(expected.first, 2 * (n - 1), 100 + n);
        put(expected.second, 2 * n + 210, 300 + n);
        const int m = (n - 33) / 10 + 1, k = (n - 33) % 10 + 1;
        if (n <= 32 || k > 6) continue;
        for (int i = 1; i <= 15; ++i)
            put(expected.second, 500 + 30 * (6 * (m - 1) + (k - 1)) + 2 * (i - 1), 20 * n + i);
    }

    image_->ClearCalls();
    CHandlerBinSorter sorter(82);
    EXPECT_EQ(dialogs_.count(), 0u);
    EXPECT_EQ(blocks(), expected);
    EXPECT_EQ(Word(94, 2 * 39), 0x7F00);
    EXPECT_EQ(Word(94, 0), 101);
    // The counts are two runs, bin 40's word between them.
    EXPECT_LE(image_->Calls('D', 94), 1 + 2);
    EXPECT_LE(image_->Calls('D', 11), 1 + 1);
    EXPECT_FALSE(sorter.PlcWordsOwed());
}

// The link down at the start: nothing is read into the bins, nothing boxed; the words are owed
// and given by the next call once the link answers, and a count handed over meanwhile is not
// taken for the soft PLC's reset.
TEST_F(HandlerBinTest, WithTheLinkDownTheWordsAreOwedWithoutABoxAndGivenOnceItAnswers)
{
    kvtest::PutInteger(BinKey(33), "CounterCurrent", 7);
    image_->SetLinkDown(true);
    CHandlerBinSorter sorter(82);
    EXPECT_TRUE(sorter.PlcWordsOwed());
    EXPECT_FALSE(sorter.SendPlcWords());
    EXPECT_EQ(dialogs_.count(), 0u);
    sorter.GetBin(33)->SetCurrentCounter(0);
    EXPECT_EQ(sorter.GetBin(33)->GetTotal(), 7);
    image_->SetLinkDown(false);
    EXPECT_TRUE(sorter.SendPlcWords());
    EXPECT_FALSE(sorter.PlcWordsOwed());
    EXPECT_EQ(Word(94, 64), 7);
    EXPECT_EQ(Word(11, 2 * 33 + 210), 1000);
    EXPECT_EQ(dialogs_.count(), 0u);
    sorter.GetBin(33)->SetCurrentCounter(8);
    EXPECT_EQ(sorter.GetBin(33)->GetTotal(), 8);
}

TEST_F(HandlerBinTest, ModuleIndicesAndDefaults)
{
    CHandlerBinSorter sorter(82);
    struct Case {
        unsigned n;
        int type, module, position;
        const char* name;
    };
    const Case cases[] = {
        {1, 0, 1, 1, ""},
        {32, 0, 32, 1, ""},
        {33, 1, 1, 1, "Multi Bin A1-Bin 1"},
        {42, 1, 1, 10, "Multi Bin A1-Bin 10"},
        {43, 1, 2, 1, "Multi Bin A2-Bin 1"},
        {82, 1, 5, 10, "Multi Bin A5-Bin 10"},
    };
    for (const Case& c : cases) {
        CHandlerBin* bin = sorter.GetBin(c.n);
        EXPECT_EQ(bin->BinModuleType, c.type) << c.n;
        EXPECT_EQ(bin->BinModuleIndex, c.module) << c.n;
        EXPECT_EQ(bin->BinNumberIndex, c.position) << c.n;
        EXPECT_EQ(bin->BinModuleName, c.name) << c.n;
        EXPECT_EQ(bin->BinCaption, "Handler Bin " + std::to_string(c.n));
    }
    CHandlerBin* bin = sorter.GetBin(5);
    EXPECT_EQ(bin->BinResult, 1000);
    for (unsigned i = 0; i < 15; ++i) EXPECT_EQ(bin->GetMultipleBinResult(i), 1000);
    EXPECT_EQ(bin->GetMultipleBinResult(15), 0);
    EXPECT_EQ(sorter.GetBin(0), nullptr);
    EXPECT_EQ(sorter.GetBin(83), nullptr);
    EXPECT_EQ(sorter.GetTotalCount(), 0);
    EXPECT_EQ(sorter.GetTotalRetestCount(), 0);
    // 41 values per bin and 8 settings, all written on the first start.
    EXPECT_EQ(kvtest::Snapshot(kKey).size(), 82u * 41 + 8);
    EXPECT_EQ(kvtest::Value(BinKey(33), "BinModuleName"), "sz:Multi Bin A1-Bin 1");
    EXPECT_EQ(kvtest::Value(kSettings, "BinQtyLimit"), "dword:3000");

    sorter.NameBins();
    EXPECT_EQ(sorter.GetBin(82)->BinName, "M082");
    EXPECT_EQ(sorter.GetBin(82)->GetBinGrouping(4), "M082");
    EXPECT_EQ(kvtest::Value(BinKey(1), "BinName"), "sz:M001");
}

TEST_F(HandlerBinTest, SecondStartReadsBackUnchanged)
{
    {
        CHandlerBinSorter sorter(82);
        sorter.NameBins();
        sorter.GetBin(40)->SetBinResult(12);
        sorter.GetBin(40)->SetCurrentCounter(9);
    }
    const auto first = kvtest::Snapshot(kKey);
    CHandlerBinSorter sorter(82);
    sorter.NameBins();
    EXPECT_EQ(kvtest::Snapshot(kKey), first);
    EXPECT_EQ(sorter.GetBin(40)->BinResult, 12);
    EXPECT_EQ(Word(94, 78), 9);
    EXPECT_EQ(Word(11, 290), 12);
}

TEST_F(HandlerBinTest, ValueOfWrongTypeStopsTheLoad)
{
    kvtest::PutString(BinKey(3), "BinResult", "12");
    CHandlerBinSorter sorter(82);
    CHandlerBin* bin = sorter.GetBin(3);
    EXPECT_FALSE(bin->Load());
    EXPECT_EQ(bin->BinResult, 1000);
    EXPECT_EQ(kvtest::Value(BinKey(3), "ProductNo"), "sz:");        // before: written
    EXPECT_EQ(kvtest::Value(BinKey(3), "MultipleBinResult1"), "");  // after: not written
}

TEST_F(HandlerBinTest, MultipleResultRecords)
{
    CHandlerBinSorter sorter(82);
    FillBlock(11, 0);
    for (unsigned n : {20u, 39u, 82u}) EXPECT_FALSE(sorter.GetBin(n)->WriteMultipleResultsDB11(n));
    for (int a = 0; a < 1400; a += 2) ASSERT_EQ(Word(11, a), 0) << a;

    sorter.GetBin(33)->SetMultipleBinResult(14, 99);
    sorter.GetBin(33)->SetMultipleBinResult(15, 5);  // no such index
    EXPECT_EQ(Word(11, 528), 0);                     // the setter does not write DB11
    EXPECT_TRUE(sorter.GetBin(33)->WriteMultipleResultsDB11(33));
    EXPECT_EQ(Word(11, 500), 1000);
    EXPECT_EQ(Word(11, 528), 99);
    // The whole image goes back: the other words as the bins last left them.
    EXPECT_EQ(Word(11, 530), 1000);
    EXPECT_TRUE(sorter.GetBin(78)->WriteMultipleResultsDB11(78));
    EXPECT_EQ(Word(11, 1370), 1000);
    EXPECT_EQ(Word(11, 1398), 1000);

    sorter.GetBin(82)->SetBinResult(70000);
    EXPECT_EQ(Word(11, 374), 1000);
    EXPECT_TRUE(sorter.GetBin(82)->WriteResultDB11(82));
    EXPECT_EQ(Word(11, 374), 4464);
    EXPECT_EQ(dialogs_.count(), 0u);
}

TEST_F(HandlerBinTest, SettersClearAndCounters)
{
    CHandlerBinSorter sorter(82);
    CHandlerBin* bin = sorter.GetBin(34);
    bin->SetIsActivated(true);
    bin->SetIsGoodBin(true);
    bin->SetBinResult(3);
    bin->SetBinModuleName("Module X");
    bin->SetCurrentCounter(20);
    bin->AddRetestCount(4);
    EXPECT_EQ(kvtest::Value(BinKey(34), "IsActivated"), "dword:1");
    EXPECT_EQ(kvtest::Value(BinKey(34), "RetestAccumulatedCounter"), "dword:4");
    EXPECT_EQ(Word(94, 66), 0);  // the counter setter does not write DB94

    // An equal value writes nothing.
    kvtest::PutInteger(BinKey(34), "BagNo", 42);
    bin->SetBinResult(3);
    bin->SetIsManualScan(false);
    EXPECT_EQ(kvtest::Value(BinKey(34), "BagNo"), "dword:42");
    bin->SetIsManualScan(true);  // a change rewrites every value
    EXPECT_EQ(kvtest::Value(BinKey(34), "BagNo"), "dword:0");

    EXPECT_TRUE(bin->Clear());
    EXPECT_EQ(bin->GetTotal(), 0);
    EXPECT_EQ(bin->RetestAccumulatedCounter, 0);
    EXPECT_EQ(bin->BinResult, 3);
    EXPECT_TRUE(bin->IsActivated);
    EXPECT_EQ(bin->BinModuleName, "Module X");

    sorter.SetReAssignedBinQty(5);
    sorter.ClearAll();
    EXPECT_EQ(kvtest::Value(kSettings, "ReAssignedBinQty"), "dword:0");
    kvtest::PutInteger(kSettings, "BinQtyLimit", 1);
    sorter.ClearAll();
    EXPECT_EQ(kvtest::Value(kSettings, "BinQtyLimit"), "dword:1");

    sorter.SetAllFrozen(true);
    bin->SetCurrentCounter(8);
    bin->AddRetestCount(1);
    EXPECT_EQ(bin->GetTotal(), 0);
    EXPECT_EQ(bin->RetestAccumulatedCounter, 0);
}

// A failed read of DB94 hands no counts on: the bins keep what they had and count nothing twice.
TEST_F(HandlerBinTest, FailedCounterReadLeavesTheBinsAlone)
{
    CHandlerBinSorter sorter(82);
    CCounterBlock block(164);
    auto read = [](void* buffer) { return ReadVals('D', 0, 94, 82, buffer) != 0; };

    plc_.Execute("HANDLERBIN 33 12");
    ASSERT_TRUE(block.Read(read));
    EXPECT_TRUE(block.HandTo(*sorter.GetBin(33), 64));
    EXPECT_EQ(sorter.GetBin(33)->GetTotal(), 12);

    image_->SetFault('D', 94, plc32::BlockFault{true, false, -1});
    EXPECT_FALSE(block.Read(read));
    EXPECT_FALSE(block.Word(64).has_value());
    EXPECT_FALSE(block.HandTo(*sorter.GetBin(33), 64));
    EXPECT_EQ(sorter.GetBin(33)->CounterCurrent, 12u);
    EXPECT_EQ(sorter.GetBin(33)->CounterAccumulated, 0);

    image_->ClearFaults();
    plc_.Execute("HANDLERBIN 33 3");
    ASSERT_TRUE(block.Read(read));
    block.HandTo(*sorter.GetBin(33), 64);
    EXPECT_EQ(sorter.GetBin(33)->GetTotal(), 15);
    EXPECT_FALSE(block.Word(164).has_value());  // beyond the range
    EXPECT_FALSE(block.Word(63).has_value());   // not a word address
}

class HandlerBinUnregisteredTest : public HandlerBinTest {
protected:
    HandlerBinUnregisteredTest() : HandlerBinTest(CHandlerBin::ResultBlockWords, false) {}
};

TEST_F(HandlerBinUnregisteredTest, MissingBlocksShowTheirBoxOncePerBin)
{
    FillBlock(94, 0xEE);
    CHandlerBinSorter sorter(82);
    EXPECT_EQ(Boxes("Unable to read DB94. Size must > 81 Word !", "Handler Bin Counter",
                    vcl::MB_ICONERROR),
              82u);
    EXPECT_EQ(Boxes("Unable to read DB11. Size must > 699 Word !", "Handler Bin Counter",
                    vcl::MB_ICONERROR),
              82u);
    EXPECT_EQ(dialogs_.count(), 164u);
    EXPECT_EQ(Word(94, 0), 0xEEEE);
    // The bins work without their blocks; their writes fail with a box.
    EXPECT_FALSE(sorter.GetBin(1)->WriteResultDB11(1));
    EXPECT_EQ(Boxes("Unable to write counter to DB 11 !",
                    "DB11 Handler Bin Counter - Write Counter", vcl::MB_ICONWARNING),
              1u);
}

class HandlerBinShortResultBlockTest : public HandlerBinTest {
protected:
    HandlerBinShortResultBlockTest() : HandlerBinTest(103) {}
};

TEST_F(HandlerBinShortResultBlockTest, TooShortBlockCountsAsUnreadable)
{
    kvtest::PutInteger(BinKey(2), "CounterCurrent", 6);
    FillBlock(11, 0xEE);
    CHandlerBinSorter sorter(82);
    EXPECT_EQ(Boxes("Unable to read DB11. Size must > 699 Word !", "Handler Bin Counter",
                    vcl::MB_ICONERROR),
              82u);
    EXPECT_EQ(dialogs_.count(), 82u);
    EXPECT_EQ(Word(94, 2), 6);  // DB94 is long enough and written
    EXPECT_EQ(Word(11, 204), 0xEEEE);
}

TEST_F(HandlerBinTest, UnwritableBlockShowsTheWriteBox)
{
    // Every bin has a stored count the emptied block holds lower, so each must write it.
    for (int n = 1; n <= 82; ++n) kvtest::PutInteger(BinKey(n), "CounterCurrent", n);
    image_->SetFault('D', 94, plc32::BlockFault{false, true, -1});
    CHandlerBinSorter sorter(82);
    EXPECT_EQ(Boxes("Unable to write counter to DB 94 !",
                    "DB94 Handler Bin Counter - Write Counter", vcl::MB_ICONWARNING),
              82u);
    EXPECT_EQ(dialogs_.count(), 82u);
    image_->ClearFaults();
    image_->SetFault('D', 11, plc32::BlockFault{false, true, -1});
    dialogs_.clear();
    EXPECT_FALSE(sorter.GetBin(33)->WriteMultipleResultsDB11(33));
    EXPECT_EQ(Boxes("Unable to write counter to DB 11 !",
                    "DB11 Handler Bin Counter - Write Multiple Results", vcl::MB_ICONWARNING),
              1u);  // the first failed word ends the call
}

// The soft PLC sorted on while the program was down (killed mid-lot): a count it holds as high
// as the stored one or higher is its newer count and stays; one it holds lower (it restarted)
// takes the stored count back. Neither write touches a neighbour's word.
TEST_F(HandlerBinTest, TheStartRaisesOnlyTheCountsTheSoftPlcHoldsLower)
{
    const struct {
        int bin;
        int stored, live, expected;
    } cases[] = {
        {33, 7, 10, 10},          // counted on past the stored count
        {34, 7, 7, 7},            // equal
        {35, 40, 3, 40},          // lower: a restarted soft PLC
        {36, 0, 9, 9},            // nothing stored
        {82, 70000, 4464, 4464},  // the word holds the low 16 bits of the count: equal
        {1, 65535, 0, 65535},
    };
    FillBlock(94, 0x00);
    {
        plc32::Image::Lock lock(*image_);
        auto bytes = image_->Bytes('D', 94);
        for (const auto& c : cases) {
            kvtest::PutInteger(BinKey(c.bin), "CounterCurrent", c.stored);
            bytes[size_t(2 * (c.bin - 1))] = uint8_t(c.live >> 8);
            bytes[size_t(2 * (c.bin - 1) + 1)] = uint8_t(c.live);
        }
    }
    CHandlerBinSorter sorter(82);
    for (const auto& c : cases) EXPECT_EQ(Word(94, 2 * (c.bin - 1)), c.expected) << "bin " << c.bin;
    EXPECT_EQ(Word(94, 2), 0) << "bin 2";
    EXPECT_EQ(dialogs_.count(), 0u);
}

// The soft PLC counts in DB94 while the station holds an old copy of it: writing one bin's
// counter must leave the counts of the others as the PLC has them.
TEST_F(HandlerBinTest, WritingOneCounterKeepsThePlcsCountsOfTheOthers)
{
    CHandlerBinSorter sorter(82);
    {
        plc32::Image::Lock lock(*image_);
        auto bytes = image_->Bytes('D', 94);
        bytes[2] = 0x01;  // bin 2 counted to 300 by the PLC
        bytes[3] = 0x2C;
        bytes[163] = 7;  // bin 82
    }
    sorter.GetBin(1)->CounterCurrent = 41;
    ASSERT_TRUE(sorter.GetBin(1)->WriteCounterDB94(1));
    EXPECT_EQ(Word(94, 0), 41);
    EXPECT_EQ(Word(94, 2), 300);
    EXPECT_EQ(Word(94, 162), 7);
}

}  // namespace
