// The re-assignment windows answering the QM host (requester "Tester1Tcp", the variant program's
// single-bin map over the QM host TCP link): the reply frame, the error codes of each drawer, the
// two drawers answered once, and the requester that hears nothing.
#include "model/Bin.h"
#include "model/BinSorter.h"
#include "model/ReassignBin.h"
#include "model/ReassignBinR61AB.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "plc/PCPLC.h"
#include "tests/support/MovingClock.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Sent = std::pair<std::string, std::string>;

class ReassignQmHost : public ::testing::Test {
protected:
    ReassignQmHost()
    {
        frmReassignBin = &drawerA;
        frmReassignBinR61AB = &drawerB;
        for (TReassignBinDialog* w : {static_cast<TReassignBinDialog*>(&drawerA),
                                      static_cast<TReassignBinDialog*>(&drawerB)}) {
            w->Links.Sorter = &sorter;
            w->Links.PLCLink = &plc;
            w->Links.MachineType = [this] { return machineType; };
            w->Links.SendQmCommand = [this](const AnsiString& cmd, const AnsiString& text) {
                sent.emplace_back(cmd, text);
                return true;
            };
            w->Links.AckRemoteControl = [this](const AnsiString&, const AnsiString&) {
                ++tester2Answers;
                return true;
            };
            w->Links.InsertLogLine = [this](const AnsiString& line) { log.push_back(line); };
            w->RequestingTester = "Tester1Tcp";
            w->RemoteData = "RMS;SB";
            w->DiagnosticsMode = true;
        }
        plc.MachineStopped = true;
    }
    ~ReassignQmHost() override
    {
        frmReassignBin = nullptr;
        frmReassignBinR61AB = nullptr;
    }
    static void Close(TReassignBinDialog& w)
    {
        MovingClock clock;  // the window's settle pause passes at once
        w.Close();
    }

    vcl::ScriptedDialogs boxes;  // the PLC link's box without a soft PLC
    CBinSorter sorter{128};
    TPCPLC plc;
    TfrmReassignBin drawerA{nullptr};
    TfrmReassignBinR61AB drawerB{nullptr};
    int machineType = 0;
    std::vector<Sent> sent;
    std::vector<AnsiString> log;
    int tester2Answers = 0;
};

}  // namespace

TEST_F(ReassignQmHost, ASingleDrawerAnswersOnePlainFrameWithFourDigitFields)
{
    for (const auto& [qty, text] : {std::pair{345, "RMS;SB,PR0012,QT0345,QT0000"},
                                    std::pair{10050, "RMS;SB,PR0012,QT10050,QT0000"}}) {
        sent.clear();
        sorter.GetBin(9)->SetCurrentCounter(qty);
        drawerA.LocBin = 9;
        drawerA.PrevPgmBin = 12;
        drawerA.PgmBin = 30;
        drawerA.RequestingTester = "Tester1Tcp";
        drawerA.RemoteData = "RMS;SB";
        drawerA.Show();
        Close(drawerA);
        EXPECT_EQ(sent, (std::vector<Sent>{{"", text}}));
        EXPECT_EQ(tester2Answers, 0);
    }
    EXPECT_EQ(sorter.GetBin(9)->GetTotal(), 0);  // the bin starts again for its new program bin
    EXPECT_FALSE(plc.AlarmRequest);
}

TEST_F(ReassignQmHost, ALocationBinTheSorterLacksIsErrorFortyOrFortyOne)
{
    machineType = 1;
    CBinSorter small(64);  // drawer B's bins are not there, nor bin 100 of drawer A
    drawerA.Links.Sorter = &small;
    drawerB.Links.Sorter = &small;
    drawerA.LocBin = 100;
    drawerA.Show();
    Close(drawerA);
    drawerB.LocBin = 3;
    drawerB.Show();
    Close(drawerB);
    EXPECT_EQ(sent, (std::vector<Sent>{{"RMS", "40"}, {"RMS", "41"}}));
    const std::vector<AnsiString> expected = {
        "Tester1: TCP Remote Control - RMS extract bin pointer error 40!",
        "Tester1: TCP Remote Control - fail to retrieve bin67 qty !",  // drawer B's show only
        "Tester1: TCP Remote Control - RMS extract bin pointer error 41!"};
    EXPECT_EQ(log, expected);
}

TEST_F(ReassignQmHost, BothDrawersOpenAnswerOnceWithDrawerAsQuantityFirst)
{
    machineType = 1;
    sorter.GetBin(5)->SetCurrentCounter(5);
    sorter.GetBin(64 + 8)->SetCurrentCounter(7);
    drawerA.LocBin = 5;
    drawerA.PrevPgmBin = 2;
    drawerB.LocBin = 8;
    drawerB.PrevPgmBin = 2;
    drawerA.Show();
    drawerB.Show();
    Close(drawerB);
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(plc.AlarmRequest);  // drawer A still waits
    Close(drawerA);
    EXPECT_EQ(sent, (std::vector<Sent>{{"", "RMS;SB,PR0002,QT0005,QT0007"}}));
    EXPECT_FALSE(plc.AlarmRequest);
    EXPECT_FALSE(plc.AlarmHold);
}

TEST_F(ReassignQmHost, TesterOneHearsNothing)
{
    drawerA.RequestingTester = "Tester1";
    drawerA.LocBin = 4;
    drawerA.Show();
    Close(drawerA);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(tester2Answers, 0);
}
