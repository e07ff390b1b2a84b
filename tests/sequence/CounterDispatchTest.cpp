#include <string>
#include <vector>

#include "model/LotInfo.h"
#include "plc/PLCManager.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "tests/sequence/CycleFixture.h"

namespace {

class CounterDispatch : public CycleFixture {};

}  // namespace

TEST_F(CounterDispatch, ChangedBinReachesModelAndCountEngine)
{
    Set("DB12.DBW0", 0x0102);
    Set("DB1.DBB4", 0x01);
    Cycle();
    EXPECT_EQ(Bin(1).CounterCurrent, 258u);
    EXPECT_EQ(Bin(1).GetTotal(), 258);
    EXPECT_EQ(counts_->GetSortBinOutput(0, 0), 258);
    EXPECT_EQ(display_.txtMEditSortBinQty[0], "258");
    EXPECT_EQ(display_.lblBinQty[0], "258");
    // The change bit taken is cleared in the soft PLC.
    EXPECT_EQ(Get("DB1.DBX4.0"), 0);
}

TEST_F(CounterDispatch, NoChangeBitNoUpdate)
{
    Cycle();  // the start's take-over of the sorter words
    Set("DB12.DBW0", 0x0102);
    Set("DB12.DBW326", 9);  // bin 128
    Cycle();
    EXPECT_EQ(Bin(1).CounterCurrent, 0u);
    EXPECT_EQ(Bin(128).CounterCurrent, 0u);
    EXPECT_EQ(display_.txtMEditSortBinQty[0], "0");

    Set("DB1.DBX7.7", 1);  // the second sort-bin change bit releases the group too
    Cycle();
    EXPECT_EQ(Bin(1).CounterCurrent, 258u);
    EXPECT_EQ(Bin(128).CounterCurrent, 9u);
}

// The soft PLC sorted on while the program was down: its words stand without a change bit. The
// first cycle whose read succeeds takes them over (a failed read waits for the next), so the bins
// do not lag the soft PLC until their next unit; from then on only a change bit hands them over.
TEST_F(CounterDispatch, TheFirstGoodReadAfterTheStartTakesTheSorterWordsOver)
{
    Set("DB12.DBW8", 40);   // bin 5
    Set("DB12.DBW326", 9);  // bin 128
    vcl::ScriptedDialogs dialogs;
    Sim("FAULT DB12 READS 1 FROM 0");
    Cycle();
    EXPECT_EQ(Bin(5).CounterCurrent, 0u);
    EXPECT_EQ(dialogs.count(), 1u);
    Cycle();
    EXPECT_EQ(Bin(5).CounterCurrent, 40u);
    EXPECT_EQ(Bin(5).GetTotal(), 40);
    EXPECT_EQ(Bin(128).CounterCurrent, 9u);
    EXPECT_EQ(display_.txtMEditSortBinQty[4], "40");
    Set("DB12.DBW8", 41);
    Cycle();
    EXPECT_EQ(Bin(5).CounterCurrent, 40u) << "no change bit after the take-over";
}

// A soft PLC started again under the program posts no change bit for what it starts at 0 or is
// given back. A bag whose clear was posted to the one before, gone before its scan took it,
// stands at 0 in the new one: the bins follow the new soft PLC's words at its first read, not at
// their next unit, and a bag not cleared is given back once.
TEST_F(CounterDispatch, ASoftPlcStartedAgainHasItsSorterWordsHandedAtItsFirstRead)
{
    Sim("BIN 12 5");
    Sim("BIN 3 2");
    Cycle();
    Cycle();  // the change bit is taken
    ASSERT_EQ(Bin(12).CounterCurrent, 5u);
    ASSERT_EQ(Bin(3).CounterCurrent, 2u);
    Scans(1);                                      // the standing cycle's "UB 0" taken
    ASSERT_TRUE(link_->SendPlcCommand("US", 12));  // the bag's clear, not yet scanned

    auto image = plc32::Image::CreatePrivate(config_.layout);
    plc32::test::ScopedImage restarted(image);
    softplc::SoftPlc plc(image, config_);
    plc.Scan();
    Thread().RunCycle();
    EXPECT_EQ(Bin(12).CounterCurrent, 0u) << "the cleared bag";
    EXPECT_EQ(display_.txtMEditSortBinQty[11], "0");
    EXPECT_EQ(Bin(12).GetTotal(), 5) << "the cleared bag's units stay the lot's";
    EXPECT_EQ(Bin(3).CounterCurrent, 2u);
    EXPECT_EQ(plc.Execute("GET DB12.DBW22"), "OK 0") << "none of the cleared bag given back";
    EXPECT_EQ(plc.Execute("GET DB12.DBW4"), "OK 2") << "the bag not cleared given back";
    plc.Scan();
    Thread().RunCycle();
    EXPECT_EQ(Bin(3).CounterCurrent, 2u) << "given back once";
}

TEST_F(CounterDispatch, PlcCounterResetKeepsTheTotal)
{
    Sim("BIN 5 10");
    Cycle();
    Sim("BIN 5 2");
    Cycle();
    EXPECT_EQ(Bin(5).GetTotal(), 12);
    Sim("COUNTERS RESET");
    Cycle();
    EXPECT_EQ(Bin(5).CounterCurrent, 0u);
    EXPECT_EQ(Bin(5).CounterAccumulated, 12);
    Sim("BIN 5 3");
    Cycle();
    EXPECT_EQ(Bin(5).GetTotal(), 15);
    EXPECT_EQ(counts_->GetSortBinOutput(0, 4), 15);
    EXPECT_EQ(display_.txtMEditSortBinQty[4], "3");  // the soft PLC's present count
}

// A failed read hands nothing on: zeros would look like a restart and count every bin twice.
TEST_F(CounterDispatch, FailedReadLeavesEveryCount)
{
    Sim("BIN 1 40");
    Cycle();
    ASSERT_EQ(Bin(1).CounterCurrent, 40u);

    vcl::ScriptedDialogs dialogs;
    Sim("BIN 1 1");
    Sim("FAULT DB12 UNREADABLE");
    Cycle();
    EXPECT_EQ(Bin(1).CounterCurrent, 40u);
    EXPECT_EQ(Bin(1).CounterAccumulated, 0);
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text, "Error in extracting bins counters! Pls exit program.");
    EXPECT_EQ(dialogs.last().caption, "Main Thread");

    Sim("FAULT CLEAR");
    Sim("BIN 1 1");
    Cycle();
    EXPECT_EQ(Bin(1).GetTotal(), 42);
}

// Units sorted while DB12 cannot be read are counted in the first cycle after it can: the change
// bits the soft PLC posted meanwhile are kept until a read hands the bins on, and no later unit is
// needed to bring the count up.
TEST_F(CounterDispatch, UnitsSortedDuringAReadFailureCountAtRecovery)
{
    Sim("BIN 3 2");
    Cycle();
    ASSERT_EQ(Bin(3).CounterCurrent, 2u);

    vcl::ScriptedDialogs dialogs;
    Sim("FAULT DB12 UNREADABLE");
    for (int unit = 0; unit < 4; ++unit) {
        Sim("BIN 3 1");
        Cycle();
    }
    EXPECT_EQ(Bin(3).CounterCurrent, 2u);
    EXPECT_EQ(dialogs.count(), 4u);  // one box per failing cycle

    Sim("FAULT CLEAR");
    Cycle();
    EXPECT_EQ(Bin(3).CounterCurrent, 6u);
    EXPECT_EQ(Bin(3).GetTotal(), 6);
    EXPECT_EQ(display_.txtMEditSortBinQty[2], "6");
    EXPECT_EQ(counts_->GetSortBinOutput(0, 2), 6);
    EXPECT_EQ(Get("DB1.DBX4.0"), 0);

    // Handed on once: a quiet cycle after it hands nothing again.
    Cycle();
    EXPECT_EQ(Bin(3).GetTotal(), 6);
}

// A cycle that finds the soft PLC's life counter standing still ends early; the change bits its
// exchange took are not lost with it.
TEST_F(CounterDispatch, ChangeBitsTakenInAnIdleCycleAreHandedNext)
{
    Cycle();
    Sim("BIN 4 3");
    Thread().RunCycle();  // no scan: the life counter has not moved
    EXPECT_FALSE(display_.chkPLCActivity);
    EXPECT_EQ(Bin(4).CounterCurrent, 0u);
    Cycle();
    EXPECT_EQ(Bin(4).CounterCurrent, 3u);
}

TEST_F(CounterDispatch, MachineTypeChoosesTheBinsHanded)
{
    sorter_ = std::make_unique<CBinSorter>(256);
    Set("DB12.DBW744", 77);  // bin 256
    Set("DB12.DBW326", 5);   // bin 128
    Set("DB1.DBB4", 1);
    Cycle();
    EXPECT_EQ(Bin(128).CounterCurrent, 5u);
    EXPECT_EQ(Bin(256).CounterCurrent, 0u);  // type 0: 128 bins

    machineType_ = 5;
    Set("DB1.DBB4", 1);
    Cycle();
    EXPECT_EQ(Bin(256).CounterCurrent, 77u);
}

TEST_F(CounterDispatch, TwinMachineSideBBins)
{
    machineType_ = 1;
    Set("DB12.DBW210", 4);  // bin 70
    Set("DB1.DBB4", 1);
    Cycle();
    EXPECT_EQ(Bin(70).CounterCurrent, 4u);
    EXPECT_EQ(counts_->GetSortBinOutput(1, 5), 4);
    EXPECT_EQ(counts_->GetSortBinOutput(0, 69), 0);
}

TEST_F(CounterDispatch, TerminatingProgramHandsNothing)
{
    vcl::Application->Terminate();
    Set("DB12.DBW0", 3);
    Set("DB1.DBB4", 1);
    Cycle();
    EXPECT_EQ(Bin(1).CounterCurrent, 0u);
    EXPECT_TRUE(display_.chkQtyUpdated);  // the cycle's other calls still run
}

TEST_F(CounterDispatch, TapeStationGroupFollowsItsChangeBit)
{
    settings_->TapeLengthTS1 = 100;
    settings_->TapeLengthTS2 = 100;
    settings_->CTapeLengthTS2 = 50;
    settings_->CTConversion = 2;
    Sim("TAPE 2 7");
    Set("DB12.DBW186", 3);  // tape 2 empty pockets
    Cycle();
    EXPECT_EQ(display_.lblTapeQtyTaped[1], "7");
    EXPECT_EQ(display_.lblEmptyPocketTP[1], "3");
    EXPECT_EQ(display_.edtTS[1], "7");
    EXPECT_EQ(settings_->TapeLengthTS2, 99);
    EXPECT_EQ(settings_->CTapeLengthTS2, 48);
    // Station 1 posted no change: the first cycle shows its count once, no unit taped.
    EXPECT_EQ(display_.lblTapeQtyTaped[0], "0");
    EXPECT_EQ(settings_->TapeLengthTS1, 100);

    Cycle();  // no change bit: nothing falls further
    EXPECT_EQ(settings_->TapeLengthTS2, 99);
}

TEST_F(CounterDispatch, VarianceWordsOnlyWhileActivated)
{
    otherReject_ = std::make_unique<COtherRejectBinSorter>(400);
    CLotInfo lot;
    TMainThreadHost host = Host();
    host.LotInfo = &lot;
    std::vector<std::string> machineData;
    host.MachineDataCount = [&](const char* which, int side, int total) {
        machineData.push_back(std::string(which) + " " + std::to_string(side) + " " +
                              std::to_string(total));
    };
    TThreadMain thread(host, display_);

    Set("DB12.DBW348", 1);
    Set("DB12.DBW350", 2);
    Sim("REJECT 1 7");
    Scans(1);
    thread.RunCycle();
    EXPECT_TRUE(display_.edtInsertion[0].empty());
    EXPECT_EQ(otherReject_->GetBin(99)->CounterCurrent, 0u);

    counts_->ActivateCFT = true;
    Scans(1);
    thread.RunCycle();
    EXPECT_EQ(display_.edtInsertion[0], "65538");
    EXPECT_EQ(counts_->GetInsertionQty(0), 65538);
    EXPECT_EQ(lot.GetLotInputQty(0), 65538);
    EXPECT_EQ(display_.RejectPlaceEdit[0], "7");
    EXPECT_EQ(counts_->GetClearBinTurretQty(0), 7);
    EXPECT_EQ(otherReject_->GetBin(99)->CounterCurrent, 7u);
    // The machine data's report count of each place follows its bin's total, the nine places of
    // both sides in every pass.
    ASSERT_EQ(machineData.size(), 18u);
    EXPECT_EQ(machineData.front(), "ClearBinTurret 0 7");
    EXPECT_EQ(machineData[6], "QABin 0 0");
    EXPECT_EQ(machineData.back(), "TurnTableRetest 1 0");
}

TEST_F(CounterDispatch, HandlerBinsOfTheMultiBinModulesOnly)
{
    // The handler bins reach their blocks through the block manager, which must know them.
    struct Manager {
        Manager()
        {
            CPLCManager::DestroyInstance();
            CPLCManager::GetInstance()->AddDataBlock(CHandlerBin::CountBlock);
            CPLCManager::GetInstance()->AddDataBlock(CHandlerBin::ResultBlock);
        }
        ~Manager() { CPLCManager::DestroyInstance(); }
    } manager;
    handlerBins_ = std::make_unique<CHandlerBinSorter>(82);
    handlerBins_->Activated = true;
    Sim("HANDLERBIN 33 5");
    Sim("HANDLERBIN 76 2");
    Sim("HANDLERBIN 32 9");
    Cycle();
    EXPECT_EQ(handlerBins_->GetBin(33)->CounterCurrent, 5u);
    EXPECT_EQ(handlerBins_->GetBin(76)->CounterCurrent, 2u);
    EXPECT_EQ(handlerBins_->GetBin(32)->CounterCurrent, 0u);
    EXPECT_EQ(counts_->GetHandlerBinQty(0, 33), 5);
    EXPECT_EQ(display_.HandlerBinEdit[32], "5");
    thread_.reset();
    handlerBins_.reset();
}

// The debug pass hands every sort bin in every cycle, even with the link lost and no change bit.
TEST_F(CounterDispatch, DebugPassHandsEveryBinWhateverTheExchange)
{
    bool debug = true;
    TMainThreadHost host = Host();
    host.DebugMode = [&] { return debug; };
    TThreadMain thread(host, display_);
    Set("DB12.DBW2", 6);  // bin 2, no change bit
    Sim("FAULT DB1 UNREADABLE");
    Scans(1);
    thread.RunCycle();
    EXPECT_EQ(Bin(2).CounterCurrent, 6u);
    EXPECT_EQ(display_.labelMachineStatus, "STOP");

    debug = false;
    Set("DB12.DBW2", 8);
    Scans(1);
    thread.RunCycle();
    EXPECT_EQ(Bin(2).CounterCurrent, 6u);
}

TEST_F(CounterDispatch, OneCallPerBinHandsTheSameCounts)
{
    Thread().BatchSortBinHandOver = false;
    Sim("BIN 1 3");
    Sim("BIN 128 4");
    Cycle();
    EXPECT_EQ(Bin(1).CounterCurrent, 3u);
    EXPECT_EQ(Bin(128).CounterCurrent, 4u);
    EXPECT_EQ(display_.lblBinQty[127], "4");
}

// A failed variance read hands nothing: zeros from the cleared buffer would read as the soft PLC
// restarting each reject place, and its units would be counted again at the next read.
TEST_F(CounterDispatch, FailedVarianceReadCountsNothingTwice)
{
    otherReject_ = std::make_unique<COtherRejectBinSorter>(400);
    counts_->ActivateCFT = true;
    Sim("REJECT 1 7");
    Cycle();
    ASSERT_EQ(otherReject_->GetBin(99)->GetTotal(), 7);

    Sim("FAULT DB12 SHORT 400");  // the sort-bin area still reads, the variance area does not
    Cycle();
    EXPECT_EQ(otherReject_->GetBin(99)->CounterCurrent, 7u);
    Sim("FAULT CLEAR");
    Sim("REJECT 1 1");
    Cycle();
    EXPECT_EQ(otherReject_->GetBin(99)->GetTotal(), 8);
    EXPECT_EQ(otherReject_->GetBin(99)->CounterAccumulated, 0);
}
