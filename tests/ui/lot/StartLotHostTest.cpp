// The QM host starts lots over the wire: the tester simulator as the host behind tester link 2
// sends "NP", "RR" and "PB"; the tester form hands them to the lot start form as the program
// binds it, and the host reads the codes in the replies.
#include "core/GlobalVariable.h"
#include "hostlink/HostFileLink.h"
#include "app/bindings/TesterProgramBindings.h"
#include "model/BinSorter.h"
#include "model/LotID.h"
#include "model/LotManagement.h"
#include "model/TapeStation.h"
#include "platform/db/Table.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "plc/PCPLC.h"
#include "tests/links/QMHostLinksFixture.h"
#include "tests/ui/lot/LotStartFixture.h"
#include "tests/support/EventLoop.h"
#include "platform/rtl/Files.h"
#include "model/DMChip.h"
#include "ui/lot/EndLot.h"
#include "ui/lot/StartLot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

const std::string E = "\x1b";
const std::string Z(1, '\0');
const std::string CRLF = "\r\n";

class StartLotHost : public kvtest::QMHostLinksFixture {
protected:
    StartLotHost()
    {
        clsDMChip = dm_.get();
        kvtest::AddProduct("CHIP1");
        OpenQMLinks();
        frmTester = form_.get();
        form_->OrvoNet1->AllowMachineToRun = false;  // no lot runs yet
        startLot_->Plc = &link_;
        startLot_->Settings = &settings_;
        startLot_->UserSettings = db52_.get();
        frmStartLot = startLot_.get();
        BindStartLotHostLinks(*form_);
    }
    ~StartLotHost() override
    {
        frmStartLot = nullptr;
        frmTester = nullptr;
        clsDMChip = nullptr;
    }
    // The host's frame on link 2 and the reply it reads back.
    std::string Exchange(const std::string& frame)
    {
        sim2_->ClearReceived();
        EXPECT_TRUE(sim2_->Send(frame));
        EXPECT_TRUE(
            kvtest::SpinUntil([&] { return sim2_->Received().find(CRLF) != std::string::npos; }));
        return testersim::TesterSim::Printable(sim2_->Received());
    }

    vcl::ScriptedDialogs dialogs_;
    std::unique_ptr<TclsDMChip> dm_ = std::make_unique<TclsDMChip>(nullptr);
    TGlobalVariable settings_;
    TPCPLC link_;
    std::unique_ptr<TfrmStartLot> startLot_ = std::make_unique<TfrmStartLot>(nullptr);
};

TEST_F(StartLotHost, TheHostReadsEachCodeInItsReply)
{
    ASSERT_TRUE(CLotID().Create("USED1"));
    struct Row {
        const char* name;
        std::string frame, reply;
    } rows[] = {
        {"unknown chip type", E + "LNP,LOT1,NOCHIP,A" + Z, "<ESC>LNP4<CR><LF>"},
        {"number already used", E + "LNP,USED1,CHIP1,A" + Z, "<ESC>LNP12<CR><LF>"},
        {"number naming another folder", E + "LNP,..\\x,CHIP1,A" + Z, "<ESC>LNP14<CR><LF>"},
        {"started", E + "LNP,LOT1,CHIP1,A" + Z, "<ESC>LNP,LOT1,CHIP1,A<CR><LF>"},
        {"a lot runs", E + "LNP,LOT2,CHIP1,A" + Z, "<ESC>LNP2<CR><LF>"},
        {"new chip type", E + "LRR,LOT1,CHIP1,A" + Z, "<ESC>LRR,LOT1,CHIP1,A<CR><LF>"},
        {"re-registration of an unknown chip", E + "LRR,LOT1,NOCHIP,A" + Z, "<ESC>LRR4<CR><LF>"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(Exchange(r.frame), r.reply);
    }
    EXPECT_EQ(settings_.StartLotNo, "LOT1") << "the refused second lot left the first running";
    EXPECT_TRUE(FileExists("LotID.DB/LOT1.dat"));
    EXPECT_FALSE(FileExists("LotID.DB/LOT2.dat"));
}

TEST_F(StartLotHost, PreRunBeginAnswersWithTheChipType)
{
    EXPECT_EQ(Exchange(E + "LPB1CHIP1" + Z), "<ESC>LPB00,CHIP1<CR><LF>");
    EXPECT_EQ(settings_.StartLotNo, "PreRun");
    EXPECT_EQ(Exchange(E + "LPB1NOCHIP" + Z), "<ESC>LPB02<CR><LF>");
}

// With lot management on, its state says whether a lot runs: the host starts the first lot of a
// machine fresh from installation, and its later pre-run request, refused while that lot runs,
// leaves the lot's counts, tape stations and lot-running bit as they were.
TEST_F(StartLotHost, WithLotManagementTheHostStartsTheFirstLotAndARefusedPreRunKeepsIt)
{
    BindTesterProgramLinks(*form_);  // the pre-run mark and lot data on host-link side 1
    CLotManagement& lots = *form_->LotManagement;
    lots.SetActivateLotManagement(true);
    ASSERT_FALSE(lots.IsLotRunning) << "a machine fresh from installation has no lot";
    Set("DB52.DBX151.3", 0);
    ASSERT_TRUE(db52_->ReadUserSettings());

    EXPECT_EQ(Exchange(E + "LNP,LOT1,CHIP1,A" + Z), "<ESC>LNP,LOT1,CHIP1,A<CR><LF>");
    EXPECT_TRUE(lots.IsLotRunning);
    EXPECT_EQ(lots.LotID, "LOT1");
    EXPECT_EQ(Get("DB52.DBX151.3"), 1);

    // The lot runs: the machine is referenced and units are counted.
    form_->BinSorter->SetAllFrozen(false);
    form_->BinSorter->GetBin(3)->SetCurrentCounter(500);
    form_->TapeStations[0]->SetCounterCurrent(40);
    EXPECT_EQ(Exchange(E + "LNP,LOT2,CHIP1,A" + Z), "<ESC>LNP2<CR><LF>");
    EXPECT_EQ(Exchange(E + "LPB1CHIP1" + Z), "<ESC>LPB02<CR><LF>");
    EXPECT_EQ(form_->BinSorter->GetBin(3)->GetTotal(), 500);
    EXPECT_EQ(form_->TapeStations[0]->GetTotal(), 40u);
    EXPECT_FALSE(form_->OrvoNet1->LotPrerunActive);
    Scans();
    EXPECT_EQ(Get("DB52.DBX151.3"), 1) << "the running lot's bit stays";
    EXPECT_EQ(Get("DB52.DBX150.0"), 0);
    EXPECT_EQ(settings_.StartLotNo, "LOT1");
    EXPECT_TRUE(lots.IsLotRunning);
}

}  // namespace
