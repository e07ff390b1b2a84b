// The lot start form's control codes reach the soft PLC: the boxes the codes tick, the DB1 bits
// the worker's next exchange sends, and the day's pusher-down log.
#include "ui/lot/StartLot.h"

#include "core/GlobalVariable.h"
#include "model/ControlFile.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "plc/PCPLC.h"
#include "tests/plc/SoftPlcFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace controlfile;

class StartLotCodes : public SoftPlcFixture {
protected:
    StartLotCodes()
    {
        for (auto* f :
             {&link_.TestStation1Fitted, &link_.TestStation2Fitted, &link_.TestStation3Fitted,
              &link_.TestStation4Fitted, &link_.TestStation5Fitted, &link_.TestStation6Fitted})
            *f = true;
        form_->Plc = &link_;
        form_->Settings = &settings_;
    }
    // The DB1 bit as the soft PLC holds it after one exchange.
    long Db1(int byte, int bit)
    {
        EXPECT_EQ(link_.ExchangeHandshake(), 0);
        Scans();
        return Get("DB1.DBX" + std::to_string(byte) + "." + std::to_string(bit));
    }
    TPCPLC link_;
    TGlobalVariable settings_;
    std::unique_ptr<TfrmStartLot> form_ = std::make_unique<TfrmStartLot>(nullptr);
};

// Every box sent in DB1, alone in the control file: its box ticked and its bit set, then cleared
// by an empty file (stations 5 and 6 have no code of their own: only "#TA" changes them).
TEST_F(StartLotCodes, EachBoxReachesItsDb1Bit)
{
    for (const BoxRow& row : Boxes()) {
        if (row.db1Byte < 0 || *row.code == '\0') continue;
        form_->ParseControlFile(row.code);
        EXPECT_TRUE(form_->OptionBoxes[row.box]->Checked()) << row.name;
        EXPECT_EQ(Db1(row.db1Byte, row.db1Bit), 1) << row.name;
        form_->ParseControlFile("");
        const bool kept = row.box == EnableTest5 || row.box == EnableTest6;
        EXPECT_EQ(Db1(row.db1Byte, row.db1Bit), kept ? 1 : 0) << row.name;
    }
}

TEST_F(StartLotCodes, OptionsBeyondTheBoxesAndTheFormsOwnFields)
{
    form_->ParseControlFile("#RP#OC#P3#VA#VSALL#VIS01#R7#SC");
    EXPECT_EQ(Db1(12, 0), 0) << "reverse polarity and #OC exclude each other";
    EXPECT_EQ(Db1(21, 2), 0);
    EXPECT_EQ(Db1(18, 3), 1) << "pitch 3";
    EXPECT_EQ(Db1(18, 1), 0);
    EXPECT_EQ(Db1(23, 4), 1) << "#VA";
    EXPECT_EQ(Db1(34, 0), 1) << "#VSALL";
    EXPECT_EQ(Db1(34, 1), 0) << "vision station 1 is not fitted";
    EXPECT_EQ(form_->txtPackageType->Text(), "PKG7");
    EXPECT_EQ(form_->SplitTestMarker, "+#SC");

    form_->ParseControlFile("#PA");
    EXPECT_EQ(form_->ParallelTestMarker, "+#PA");
    EXPECT_EQ(Db1(18, 3), 1) << "no pitch code: the pitch stays";
}

// The worker's exchange runs while the operator's lot flows parse: every DB1 it sends holds one
// parse's options whole, never the pitch of one beside the orientation of the other.
TEST_F(StartLotCodes, ExchangeDuringParsesSendsWholeOptionSets)
{
    form_->ParseControlFile("#P1#RP");
    std::atomic<bool> stop{false};
    std::atomic<int> mixed{0}, exchanges{0};
    std::thread worker([&] {
        while (!stop) {
            if (link_.ExchangeHandshake() != 0) continue;
            const std::vector<uint8_t> db1 = S7Bytes(1);
            const bool first = (db1[18] & 0x02) && (db1[12] & 0x01);   // "#P1#RP"
            const bool second = (db1[18] & 0x10) && (db1[21] & 0x04);  // "#P4#OC"
            if (first == second) ++mixed;
            ++exchanges;
        }
    });
    for (int i = 0; i < 40 || exchanges < 20; ++i)
        form_->ParseControlFile(i % 2 ? "#P1#RP" : "#P4#OC");
    stop = true;
    worker.join();
    EXPECT_EQ(mixed, 0) << "of " << exchanges << " exchanges";
}

TEST_F(StartLotCodes, CommandCodesSetTheTesterActivationsInTheSettings)
{
    settings_.ActivateTesterNo1 = false;
    settings_.ActivateTesterNo2 = true;
    form_->ParseControlFile("#A1");
    EXPECT_FALSE(settings_.ActivateTesterNo1) << "without #C1/#C2 the activations stay";
    form_->ParseControlFile("#C1#A1");
    EXPECT_TRUE(settings_.ActivateTesterNo1);
    EXPECT_FALSE(settings_.ActivateTesterNo2);
}

TEST_F(StartLotCodes, EveryParseAddsOnePusherDownLine)
{
    form_->ParseControlFile("#PD");
    form_->ParseControlFile("");
    std::vector<std::string> logs;
    for (const auto& entry : std::filesystem::recursive_directory_iterator("."))
        if (entry.path().extension() == ".RTF") logs.push_back(entry.path().string());
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find("PusherDownDeg"), std::string::npos) << logs[0];
    const std::string text = rtl::ReadWholeFile(logs[0]);
    const auto first = text.find("@# : Control file #PD, PusherDownDeg is set to true.\r\n");
    const auto second = text.find("@# : Control file #PD, PusherDownDeg is set to false.\r\n");
    ASSERT_NE(first, std::string::npos) << text;
    ASSERT_NE(second, std::string::npos) << text;
    EXPECT_LT(first, second);
}

// A log that cannot be written is told once, not at every parse, and told again after it mended.
TEST_F(StartLotCodes, UnwritablePusherDownLogIsToldOnce)
{
    vcl::ScriptedDialogs dialogs;
    dialogs.setDefaultAnswer(vcl::mrOk);
    std::filesystem::create_directories("MachineLog");
    std::ofstream("MachineLog/PusherDownDeg") << "a file where the folder belongs";
    form_->ParseControlFile("#PD");
    form_->ParseControlFile("");
    ASSERT_EQ(dialogs.boxes().size(), 1u);
    EXPECT_NE(dialogs.boxes()[0].text.find("not written"), std::string::npos);
    std::filesystem::remove("MachineLog/PusherDownDeg");
    form_->ParseControlFile("");
    EXPECT_EQ(dialogs.boxes().size(), 1u);
    std::filesystem::remove_all("MachineLog/PusherDownDeg");
    std::ofstream("MachineLog/PusherDownDeg") << "broken again";
    form_->ParseControlFile("");
    EXPECT_EQ(dialogs.boxes().size(), 2u);
}

}  // namespace
