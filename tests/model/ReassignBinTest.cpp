// The re-assignment windows by themselves: their design per machine type and what showing one
// does to the PLC link, the bin barcode list and the sorter. (The whole road from the QM host
// through the tester form is tests/links/ReassignRoadTest.cpp.)
#include "model/ReassignBin.h"

#include "model/Bin.h"
#include "model/BinSorter.h"
#include "model/ReassignBinR61AB.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "plc/PCPLC.h"
#include "tests/model/ModelTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ReassignBin, EachDrawersWindowIsNamedAndPlacedForTheMachineType)
{
    const struct {
        int machineType;
        const char* captionA;
        const char* physicalA;
        vcl::TPosition positionA;
    } cases[] = {
        {0, "Flexi Bin Reassignment", "         Location Bin", vcl::poScreenCenter},
        {1, "Flexi Bin Reassignment Drawer A", "Location Bin @Drawer A", vcl::poDesigned},
        {2, "Flexi Bin Reassignment Drawer A", "Location Bin @Drawer A", vcl::poDesigned},
        {5, "Flexi Bin Reassignment", "         Location Bin", vcl::poScreenCenter},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.machineType);
        kvtest::PutInteger("\\Software\\Velmarke\\Kavron\\", "MachineType", c.machineType);
        TfrmReassignBin a(nullptr);
        TfrmReassignBinR61AB b(nullptr);
        EXPECT_EQ(a.Name(), "frmReassignBin");
        EXPECT_EQ(a.Caption(), c.captionA);
        EXPECT_EQ(a.lblPhysicalBin->Caption(), c.physicalA);
        EXPECT_EQ(a.Position(), c.positionA);
        EXPECT_EQ(b.Name(), "frmReassignBinR61AB");
        EXPECT_EQ(b.Caption(), "Flexi Bin Reassignment Drawer B");
        EXPECT_EQ(b.lblPhysicalBin->Caption(), "Location Bin  @Drawer B");
        EXPECT_EQ(b.Left(), 175);
        EXPECT_EQ(b.Top(), 325);
        for (const TReassignBinDialog* w : {static_cast<const TReassignBinDialog*>(&a),
                                            static_cast<const TReassignBinDialog*>(&b)}) {
            EXPECT_EQ(w->ClientWidth(), 544);
            EXPECT_EQ(w->ClientHeight(), 190);
            EXPECT_EQ(w->BorderIcons(), 0u);
            EXPECT_EQ(w->FormStyle(), vcl::fsStayOnTop);
            EXPECT_EQ(w->Label1->Caption(), "Assign Sort");
            EXPECT_EQ(w->Label4->Caption(), "---------->");
            EXPECT_EQ(w->paMessage->Caption(),
                      "Please scanned above \"Location Bin\" and clear bin to re-assigned sort "
                      "bin!");
            EXPECT_FALSE(w->paMessage->Enabled());
            EXPECT_TRUE(w->edPB->ReadOnly());
            EXPECT_TRUE(w->edLB->ReadOnly());
        }
    }
}

TEST(ReassignBin, ShowingStopsARunningMachineAndAsksForTheBinsScan)
{
    // No soft PLC here: the variant program's link says in a box that it cannot reach DB3.
    vcl::ScriptedDialogs boxes;
    CBinSorter sorter(128);
    for (bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "machine stopped" : "machine running");
        TPCPLC plc;
        plc.MachineStopped = stopped;
        TfrmReassignBinR61AB window(nullptr);
        std::vector<std::string> calls;
        window.Links.Sorter = &sorter;
        window.Links.PLCLink = &plc;
        window.Links.StopMachine = [&] { calls.push_back("stop"); };
        window.Links.SetManualScanBin = [&](unsigned bin, bool on) {
            calls.push_back("scan " + std::to_string(bin) + (on ? " on" : " off"));
        };
        sorter.SetReAssignedBinQty(100);
        sorter.GetBin(70)->SetCurrentCounter(25);
        window.LocBin = 6;  // drawer B's bin 6 is sort bin 70
        window.Show();
        EXPECT_EQ(window.SortBin(), 70);
        const std::vector<std::string> expected =
            stopped ? std::vector<std::string>{"scan 70 on"}
                    : std::vector<std::string>{"stop", "scan 70 on"};
        EXPECT_EQ(calls, expected);
        EXPECT_TRUE(plc.AlarmRequest);
        EXPECT_TRUE(plc.AlarmHold);
        EXPECT_EQ(window.LocBinQty, 25);
        EXPECT_EQ(sorter.ReAssignedBinQty, 125);
        EXPECT_FALSE(ReassignmentPending());  // not one of the program's windows
        window.Hide();
    }
}

}  // namespace
