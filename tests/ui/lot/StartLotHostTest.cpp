// The QM host starts lots over the wire: the tester simulator as the host behind tester link 2
// sends "NP", "RR" and "PB"; the tester form hands them to the lot start form as the program
// binds it, and the host reads the codes in the replies.
#include "core/GlobalVariable.h"
#include "hostlink/HostFileLink.h"
#include "model/LotID.h"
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

}  // namespace
