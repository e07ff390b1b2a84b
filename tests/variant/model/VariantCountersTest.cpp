// The variant's sorter bins, other-reject bins, tape stations and lot input quantities put their
// stored counters back into DB12 of the soft PLC laid out as the variant's (softplc --variant)
// when they are made, so a restart mid-lot neither loses nor doubles a count.
#include "model/BinSorter.h"
#include "model/CounterRestore.h"
#include "model/LotInfo.h"
#include "model/OtherRejectBinSorter.h"
#include "model/TapeStation.h"
#include "platform/plc32/Image.h"
#include "platform/plc32/Plc32.h"
#include "platform/plc32/TestHooks.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "plc/PLCManager.h"
#include "sequence/CounterMap.h"
#include "sim/softplc/Config.h"
#include "sim/softplc/SoftPlc.h"
#include "tests/model/ModelTestSupport.h"
#include "tests/support/PrimaryOnly.h"
#include "variant/sequence/RefreshTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace {

const std::string kBins = CBin::RegistryKey;
const std::string kOthers = COtherRejectBin::RegistryKey;
const std::string kTapes = CTapeStation::RegistryKey;
std::string BinKey(int n) { return kBins + "\\Bin" + std::to_string(n); }
std::string OtherKey(int n) { return kOthers + "\\Bin R" + std::to_string(n); }
std::string TapeKey(int n) { return kTapes + "\\Tape" + std::to_string(n); }

// The soft PLC in this process, which a test may restart with empty blocks, and the block list
// with DB12 registered unless a test says otherwise.
class VariantCounters : public ::testing::Test {
protected:
    VariantCounters()
    {
        config_.UseVariantLayout();
        StartPlc();
        kvtest::DeleteKey("\\Software\\Velmarke\\Kavron");
        CPLCManager::DestroyInstance();
        // With no block list the first start lists DB12 itself, as the variant's start reads it.
        EXPECT_NE(CPLCManager::GetInstance()->GetDataBlock(12), nullptr);
    }
    ~VariantCounters() override
    {
        CPLCManager::DestroyInstance();
        StopPlc();
    }

    void StartPlc()
    {
        image_ = plc32::Image::CreatePrivate(config_.layout);
        scoped_.emplace(image_);
        plc_ = std::make_unique<softplc::SoftPlc>(image_, config_);
    }
    void StopPlc()
    {
        plc_.reset();
        scoped_.reset();
        image_.reset();
    }
    // The soft PLC comes back with empty blocks, as after a power cycle.
    void RestartPlc()
    {
        StopPlc();
        StartPlc();
    }

    int Word(int a)
    {
        plc32::Image::Lock lock(*image_);
        auto bytes = image_->Bytes('D', 12);
        return bytes[size_t(a)] << 8 | bytes[size_t(a) + 1];
    }
    long Dword(int a) { return long(Word(a)) << 16 | Word(a + 2); }
    void SetWord(int a, int v)
    {
        plc32::Image::Lock lock(*image_);
        auto bytes = image_->Bytes('D', 12);
        bytes[size_t(a)] = uint8_t(v >> 8);
        bytes[size_t(a) + 1] = uint8_t(v);
    }
    void Fill(uint8_t v)
    {
        plc32::Image::Lock lock(*image_);
        auto bytes = image_->Bytes('D', 12);
        std::fill(bytes.begin(), bytes.end(), v);
    }
    size_t Boxes(const std::string& text, const std::string& caption) const
    {
        size_t n = 0;
        for (const vcl::DialogBox& b : dialogs_.boxes())
            n += b.text == text && b.caption == caption;
        return n;
    }

    softplc::Config config_ = softplc::Config::Defaults();
    std::shared_ptr<plc32::Image> image_;
    std::optional<plc32::test::ScopedImage> scoped_;
    std::unique_ptr<softplc::SoftPlc> plc_;
    vcl::ScriptedDialogs dialogs_;
};

TEST_F(VariantCounters, SortAndRejectBinsPutTheirStoredCountersAtTheirWords)
{
    // Bin -> its DB12 word, as the block's layout gives it.
    const std::map<int, int> sorter = {{1, 0},    {20, 38},   {21, 96},  {64, 182},
                                       {65, 200}, {100, 270}, {128, 326}};
    const std::map<int, int> others = {{10, 900},   {104, 1088}, {190, 1788}, {192, 1792},
                                       {210, 1300}, {304, 1488}, {390, 1794}, {392, 1798}};
    for (const auto& [n, address] : sorter)
        kvtest::PutInteger(BinKey(n), "CounterCurrent", 1000 + n);
    for (const auto& [n, address] : others)
        kvtest::PutInteger(OtherKey(n), "CounterCurrent", 2000 + n);
    for (int n : {9, 105, 189, 209, 305, 389, 393, 400})
        kvtest::PutInteger(OtherKey(n), "CounterCurrent", 7);
    // Every word lower than the stored counters, as after the soft PLC's restart, but not
    // cleared, so a word written where none belongs shows.
    Fill(0x01);
    // Bins 2 and R11 counted on in the soft PLC past their stored counters: the live counts stay.
    kvtest::PutInteger(BinKey(2), "CounterCurrent", 30);
    kvtest::PutInteger(OtherKey(11), "CounterCurrent", 30);
    SetWord(2, 31);
    SetWord(902, 30);

    CBinSorter bins(256);
    COtherRejectBinSorter rejects(400);
    EXPECT_EQ(dialogs_.count(), 0u);
    for (const auto& [n, address] : sorter) EXPECT_EQ(Word(address), 1000 + n) << "bin " << n;
    for (const auto& [n, address] : others) EXPECT_EQ(Word(address), 2000 + n) << "bin R" << n;
    EXPECT_EQ(Word(2), 31);
    EXPECT_EQ(Word(902), 30);
    // Bins 129 to 256 have no word; the block beyond the sorter area is as the PLC had it.
    EXPECT_EQ(Word(490), 0x0101);
    EXPECT_EQ(Word(744), 0x0101);
    // Bins without a word (9, 105, 189, ...) wrote nothing: the words between stay.
    EXPECT_EQ(Word(898), 0x0101);
    EXPECT_EQ(Word(1090), 0x0101);
    EXPECT_EQ(Word(1298), 0x0101);
    EXPECT_EQ(Word(1786), 0x0101);
    EXPECT_EQ(Word(1798), 2000 + 392);
}

TEST_F(VariantCounters, TapeStationsAndLotInfoTouchNoSorterWord)
{
    for (int s = 1; s <= 12; ++s) {
        kvtest::PutInteger(TapeKey(s), "CounterCurrent", 300 + s);
        kvtest::PutInteger(TapeKey(s), "EmptyPocketCounter", 400 + s);
    }
    // Side A's input count the soft PLC holds higher (0x01010101) stays; side B's goes back.
    kvtest::PutInteger(CLotInfo::RegistryKey, "LotInputQtyA", 70001);
    kvtest::PutInteger(CLotInfo::RegistryKey, "LotInputQtyB", 0x02000001);
    Fill(0x01);

    std::vector<std::unique_ptr<CTapeStation>> tapes;
    for (int s = 1; s <= 12; ++s) tapes.push_back(std::make_unique<CTapeStation>(s));
    CLotInfo lot;
    EXPECT_EQ(dialogs_.count(), 0u);

    const int counter[6] = {46, 54, 62, 70, 78, 86};
    const int pockets[6] = {184, 186, 188, 190, 752, 756};
    for (int s = 1; s <= 6; ++s) {
        EXPECT_EQ(Word(counter[s - 1]), 300 + s) << "station " << s;
        EXPECT_EQ(Word(pockets[s - 1]), 400 + s) << "station " << s;
    }
    EXPECT_EQ(Dword(348), 0x01010101);
    EXPECT_EQ(Dword(408), 0x02000001);

    // Not one word of the 128 sorter bins changed: 8n+38 would have put stations 8 to 12 on
    // bins 24, 28, 32, 36 and 40.
    for (int n = 1; n <= 128; ++n) {
        const int address = n <= 20 ? 2 * (n - 1) : n <= 64 ? 2 * (n - 1) + 56 : 2 * (n - 1) + 72;
        EXPECT_EQ(Word(address), 0x0101) << "sorter bin " << n;
    }
    // Stations 7 to 10 went where the worker thread reads them back; 11 and 12 have no word.
    for (int s = 7; s <= 10; ++s)
        EXPECT_EQ(Word(counter_map::kTapeCounterAddress[s - 7]), 300 + s) << "station " << s;
}

// The restore's word table, checked against the block map the worker thread reads the counters
// back from: each element's words are the ones read back for it, and no word serves two.
TEST_F(VariantCounters, TheRestoreWordTableIsTheBlockMapTheWorkerReads)
{
    std::map<int, std::string> owner;
    auto claim = [&](const std::vector<int>& words, const std::string& who) {
        for (int a : words) {
            EXPECT_TRUE(owner.emplace(a, who).second)
                << who << " writes DBW" << a << ", which " << owner[a] << " also writes";
            EXPECT_LT(a + 1, 2 * db12::kWords) << who;
        }
    };
    for (int n = 1; n <= 256; ++n) {
        const std::vector<int> words = db12::SortBinAddress(n);
        if (n <= 128) {
            EXPECT_EQ(words, std::vector<int>{int(counter_map::SortBinOffset(n))}) << "bin " << n;
        } else {
            EXPECT_TRUE(words.empty()) << "bin " << n;
        }
        claim(words, "sorter bin " + std::to_string(n));
    }
    // Every word the sorter block carries a sorter bin in, also of bins 129 to 256.
    std::set<int> sorterWords;
    for (int n = 1; n <= 256; ++n) sorterWords.insert(int(counter_map::SortBinOffset(n)));
    for (int s = 1; s <= 12; ++s) {
        const std::vector<int> tape = db12::TapeCounterAddress(s);
        const std::vector<int> pocket = db12::EmptyPocketAddress(s);
        if (s <= 6) {
            EXPECT_EQ(tape, std::vector<int>{counter_map::kTapeCountAddress[s - 1]});
            EXPECT_EQ(pocket, std::vector<int>{counter_map::kEmptyPocketLabelAddress[s - 1]});
        } else if (s <= 10) {
            EXPECT_EQ(tape, std::vector<int>{counter_map::kTapeCounterAddress[s - 7]});
        }
        for (int a : tape) EXPECT_FALSE(sorterWords.count(a)) << "station " << s;
        for (int a : pocket) EXPECT_FALSE(sorterWords.count(a)) << "station " << s;
        claim(tape, "tape station " + std::to_string(s));
        claim(pocket, "empty pockets " + std::to_string(s));
    }
    for (int side = 0; side < 2; ++side) {
        EXPECT_EQ(db12::kLotInputAddress[side], counter_map::kInsertionAddress[side]);
        claim({db12::kLotInputAddress[side], db12::kLotInputAddress[side] + 2}, "input side");
    }
    std::map<int, int> readBack;  // other-reject bin -> the per-class word read for it
    for (const auto& row : variant_refresh::kClassCounters) readBack[row.Bin] = row.Address;
    for (int i = 0; i < 3; ++i)
        readBack[variant_refresh::kVarianceCounterBin[i]] =
            variant_refresh::kVarianceCounterAddress[i];
    for (int n = 1; n <= 400; ++n) {
        const std::vector<int> words = db12::OtherRejectBinAddress(n);
        if (readBack.count(n)) {
            EXPECT_EQ(words, std::vector<int>{readBack[n]}) << "bin R" << n;
        }
        for (int a : words) EXPECT_FALSE(sorterWords.count(a)) << "bin R" << n;
        claim(words, "other-reject bin " + std::to_string(n));
    }
}

// A restart of the program while the soft PLC runs on, and a restart of both mid-lot: the
// totals go on from where they were, with no unit lost or counted twice.
TEST_F(VariantCounters, ARestartMidLotLosesAndDoublesNoCount)
{
    const int bin = 30;     // sorter bin 30: DB12.DBW114
    const int reject = 20;  // top vision all reject A: DB12.DBW920
    auto handOver = [&](CBinSorter& bins, COtherRejectBinSorter& rejects) {
        // What the worker thread hands on of the two words.
        bins.GetBin(bin)->SetCurrentCounter(std::uint32_t(Word(114)));
        rejects.GetBin(reject)->SetCurrentCounter(std::uint32_t(Word(920)));
    };
    {
        CBinSorter bins(128);
        COtherRejectBinSorter rejects(400);
        SetWord(114, 40);
        SetWord(920, 9);
        handOver(bins, rejects);
        EXPECT_EQ(bins.GetBin(bin)->GetTotal(), 40);
    }
    {
        // The program alone restarts; the soft PLC counted on while it was down, and the
        // registry's older copy lowers none of its words.
        SetWord(114, 43);
        SetWord(920, 10);
        CBinSorter bins(128);
        COtherRejectBinSorter rejects(400);
        EXPECT_EQ(Word(114), 43);
        EXPECT_EQ(Word(920), 10);
        SetWord(114, 45);
        handOver(bins, rejects);
        EXPECT_EQ(bins.GetBin(bin)->GetTotal(), 45);
        EXPECT_EQ(rejects.GetBin(reject)->GetTotal(), 10);
    }
    RestartPlc();
    {
        // Both restart: the PLC's words come back from the registry, and it counts on from them.
        CBinSorter bins(128);
        COtherRejectBinSorter rejects(400);
        EXPECT_EQ(Word(114), 45);
        EXPECT_EQ(Word(920), 10);
        SetWord(114, 47);
        SetWord(920, 11);
        handOver(bins, rejects);
        EXPECT_EQ(bins.GetBin(bin)->GetTotal(), 47);
        EXPECT_EQ(rejects.GetBin(reject)->GetTotal(), 11);
    }
    EXPECT_EQ(dialogs_.count(), 0u);
}

// The start's round gives DB12 every sorter and other-reject bin's stored counter in a read and
// one write for each run of neighbouring words (the sort bins' three runs, DBW0-38, DBW96-182,
// DBW200-326; the other rejects' DBW900-1088, DBW1300-1488 and DBW1788-1798), and leaves the
// block as each bin's own read and write would.
TEST_F(VariantCounters, TheStartsRoundGivesTheBlockInAReadAndOneWriteForEachRun)
{
    for (int n = 1; n <= 128; ++n) kvtest::PutInteger(BinKey(n), "CounterCurrent", 5);
    for (int n = 1; n <= 400; ++n)
        if (!db12::OtherRejectBinAddress(n).empty())
            kvtest::PutInteger(OtherKey(n), "CounterCurrent", 3);
    const auto block = [&] {
        plc32::Image::Lock lock(*image_);
        auto bytes = image_->Bytes('D', 12);
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    };
    Fill(0);
    {
        CBinSorter bins(128);
        COtherRejectBinSorter rejects(400);
    }
    const std::vector<uint8_t> byEachBin = block();
    EXPECT_EQ(Word(326), 5);
    EXPECT_EQ(Word(1798), 3);
    Fill(0);
    image_->ClearCalls();
    {
        db12::COneBoxPerKind round(this);
        CBinSorter bins(128);
        COtherRejectBinSorter rejects(400);
    }
    EXPECT_EQ(block(), byEachBin);
    // The block list's read and the restore's own, then the runs.
    EXPECT_LE(image_->Calls('D', 12), 2 + 3 + 3);
    EXPECT_EQ(dialogs_.count(), 0u);
}

TEST_F(VariantCounters, AMissingBlockIsToldOncePerKindAndAFailedWriteSaysSo)
{
    kvtest::ForgetListedBlocks();  // DB12 not in the block list
    CPLCManager::DestroyInstance();
    kvtest::PutInteger(BinKey(3), "CounterCurrent", 5);
    {
        db12::COneBoxPerKind round(this);
        CBinSorter bins(128);
        COtherRejectBinSorter rejects(400);
        EXPECT_EQ(bins.GetBin(3)->CounterCurrent, 5u);
    }
    const char* read = "Unable to read DB12. Size must > 900 Word !";
    EXPECT_EQ(Boxes(read, "Sorter Bin Counter"), 1u);
    EXPECT_EQ(Boxes(read, "Other Reject Bin Counter"), 1u);
    EXPECT_EQ(dialogs_.count(), 2u);
    // Outside a round each element tells its own.
    dialogs_.clear();
    CTapeStation one(1), two(2);
    CLotInfo lot;
    EXPECT_EQ(Boxes(read, "Tape Counter"), 2u);
    EXPECT_EQ(Boxes(read, "Input Counter"), 1u);

    // Counters above the block's, which the restore must write.
    kvtest::PutInteger(CLotInfo::RegistryKey, "LotInputQtyA", 5);
    kvtest::PutInteger(OtherKey(10), "CounterCurrent", 5);
    ASSERT_TRUE(CPLCManager::GetInstance()->AddDataBlock(12));
    image_->SetFault('D', 12, plc32::BlockFault{false, true, -1});
    dialogs_.clear();
    CBin bin(3);
    EXPECT_FALSE(bin.WriteCounterToPLC(3));
    const char* write = "Unable to write counter to DB 12 !";
    EXPECT_EQ(Boxes(write, "DB12 Bin Counter - Write Counter"), 2u);  // construction, then call
    EXPECT_FALSE(CLotInfo().WriteInputQtyToPLC());
    EXPECT_EQ(Boxes(write, "Insertion Counter"), 2u);
    EXPECT_FALSE(COtherRejectBin(10).WriteCounterToPLC(10));
    EXPECT_EQ(Boxes(write, "Other Reject Bin Counter"), 2u);
    EXPECT_TRUE(COtherRejectBin(9).WriteCounterToPLC(9));  // no word: nothing to fail
}

}  // namespace
