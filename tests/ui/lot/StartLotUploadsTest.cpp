// The lot start's retries of failed report uploads (network check, copy, history, boxes) and the
// per-lot files it opens: the data loggers' lots and the reel-scan information of each station.
#include "core/GlobalVariable.h"
#include "links/vision/BinDataLogger.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "plc/PCPLC.h"
#include "tests/support/KilledAfterWrite.h"
#include "ui/lot/StartLot.h"
#include "ui/lot/StartLotUploads.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Drives the lot start form without its main window: settings and PLC are plain members, the
// network check is a hook, and the folders lie under the working directory. A retry is judged by
// its traces: number of checks, boxes, files moved and history lines.
class StartLotUploads : public ::testing::Test {
protected:
    StartLotUploads()
    {
        form_->Settings = &settings_;
        form_->Plc = &plc_;
        // Both the answer and the count are under the test's control, so a case can tell "checked
        // and refused" from "never checked".
        form_->Reports.CheckNetworkAlive = [this] {
            ++networkChecks_;
            return network_;
        };
        form_->Reports.ShiftMtbaUploadPath = [] { return AnsiString(); };
        settings_.ReelScanInfoActivated = true;
        settings_.ReelScanInfoServerPath = "Server\\ReelScanInfo\\";
        ForceDirectories("ReelScanInfo\\FailUpload");
        ForceDirectories("Server\\ReelScanInfo");
    }
    // Puts a report into the fail folder as if an earlier upload had failed; its content is simply
    // its own name.
    static void Waiting(const char* name)
    {
        rtl::WriteFileAtomic(AnsiString("ReelScanInfo\\FailUpload\\") + name, name);
    }
    // Joins caption and text so that one vector comparison covers the number of boxes, their order
    // and their wording.
    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> out;
        for (const auto& b : dialogs_.boxes()) out.push_back(b.caption + ": " + b.text);
        return out;
    }

    // Declared ahead of form_, so it exists before the form is built and outlives it.
    vcl::ScriptedDialogs dialogs_;
    TGlobalVariable settings_;
    TPCPLC plc_;
    std::unique_ptr<TfrmStartLot> form_ = std::make_unique<TfrmStartLot>(nullptr);
    // In the cases below 0 stands for LAN, 1 for WAN and -1 for no network; only 0 lets the upload
    // go on.
    int network_ = 0, networkChecks_ = 0;
};

TEST_F(StartLotUploads, WaitingReportsGoWhenTheLanIsThere)
{
    const std::string noNetwork =
        "Reel Scan Info Report: No Network Connection Detected ! Please make sure network "
        "connection is available before upload this report !";
    const std::string failed =
        "Reel Scan Info Report: Fail to upload Reel Scan Info report to appointed server "
        "directory ! Please check network connection !";
    const struct Case {
        const char* name;
        bool waiting;
        const char* serverPath;
        int network;
        // Two reports wait, yet 1 is the most expected: the network is checked once per call, not
        // once per report.
        int checks;
        // The missing server folder gives one box for two waiting reports, because the first
        // failed copy ends the retry.
        std::vector<std::string> boxes;
        bool uploaded;
    } cases[] = {
        {"LAN", true, "Server\\ReelScanInfo", 0, 1, {}, true},
        {"WAN counts as no network", true, "Server\\ReelScanInfo\\", 1, 1, {noNetwork}, false},
        {"no network", true, "Server\\ReelScanInfo\\", -1, 1, {noNetwork}, false},
        {"nothing waits: no check", false, "Server\\ReelScanInfo\\", 0, 0, {}, false},
        {"no server path: no retry", true, "", 0, 0, {}, false},
        {"the server folder is missing", true, "Server\\Gone\\", 0, 1, {failed}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs_.clear();
        networkChecks_ = 0;
        // Cases share the folders. The WAN case leaves both reports waiting, so without this the
        // "nothing waits" case would find them and check the network.
        DeleteFile("ReelScanInfo\\FailUpload\\R1_A.txt");
        DeleteFile("ReelScanInfo\\FailUpload\\R1_B.txt");
        DeleteFile("Server\\ReelScanInfo\\R1_A.txt");
        DeleteFile("Server\\ReelScanInfo\\R1_B.txt");
        if (c.waiting) {
            Waiting("R1_A.txt");
            Waiting("R1_B.txt");
        }
        network_ = c.network;
        settings_.ReelScanInfoServerPath = c.serverPath;
        form_->UploadPendingReelScanInfo();
        EXPECT_EQ(networkChecks_, c.checks);
        EXPECT_EQ(Boxes(), c.boxes);
        for (const char* name : {"R1_A.txt", "R1_B.txt"}) {
            EXPECT_EQ(FileExists(AnsiString("Server\\ReelScanInfo\\") + name), c.uploaded);
            // For WAN this is true && !false, so the report must still wait; for LAN, and where
            // nothing waited, it must be absent.
            EXPECT_EQ(FileExists(AnsiString("ReelScanInfo\\FailUpload\\") + name),
                      c.waiting && !c.uploaded)
                << "a report leaves its fail folder only once it is on the server";
        }
    }
    // Read after the loop, as the history gathers lines from several cases. The LAN case alone
    // succeeds here and its path has no closing backslash, yet the line shows one: the path is
    // completed before use.
    const std::string history = rtl::ReadWholeFile("ReelScanInfo\\UploadHistory.txt");
    EXPECT_NE(history.find("@# : Success to upload (R1_A.txt) to Server\\ReelScanInfo\\"),
              std::string::npos)
        << history;
    EXPECT_NE(history.find("@# : Fail to upload (R1_A.txt) to Server\\Gone\\"), std::string::npos)
        << history;
}

// Calls the retry directly, past the form with its network check and boxes, so only the return
// value and the folder tell the outcome.
TEST_F(StartLotUploads, ACopyThatFailsStopsTheRestAndKeepsThem)
{
    Waiting("A.txt");
    Waiting("B.txt");
    EXPECT_FALSE(startlot::ReuploadWaitingReports("ReelScanInfo\\FailUpload\\", "Server\\No\\"));
    EXPECT_EQ(startlot::WaitingReports("ReelScanInfo\\FailUpload\\"),
              (std::vector<AnsiString>{"A.txt", "B.txt"}));
    // This fail folder is not created by the fixture and the answer is again false, so false alone
    // does not prove that a copy failed.
    EXPECT_FALSE(startlot::ReuploadWaitingReports("Nowhere\\FailUpload\\", "Server\\"));
}

// A re-upload stopped dead once the server had the report (after the mark that it has it, after
// the mark that its line is written), beside a server that takes its reports away: the next lot
// start's re-upload sends nothing again, the report's line is written once, nothing is left.
TEST_F(StartLotUploads, AReuploadKilledOnceTheServerHadTheReportSendsItNoMore)
{
    for (const char* writeEnd : {"R1_A.txt.sent", "R1_A.txt.told"}) {
        SCOPED_TRACE(std::string("killed after the write ending ") + writeEnd);
        // Each pass needs an empty history: a line left by the first pass would look like a second
        // telling in the next.
        DeleteFile("ReelScanInfo\\UploadHistory.txt");
        Waiting("R1_A.txt");
        const auto reupload = [] {
            return startlot::ReuploadWaitingReports("ReelScanInfo\\FailUpload\\",
                                                    "Server\\ReelScanInfo\\");
        };
        ASSERT_TRUE(kvtest::KilledAfterWrite([&] { (void)reupload(); }, writeEnd));
        // The killed run must have delivered the report, or its absence after the second run would
        // prove nothing.
        ASSERT_TRUE(FileExists("Server\\ReelScanInfo\\R1_A.txt"));
        // With the copy gone, a second send would show as the file coming back.
        DeleteFile("Server\\ReelScanInfo\\R1_A.txt");  // the server takes its reports away

        // True although nothing is copied: a report marked as sent counts as delivered and only
        // its remaining steps are done.
        EXPECT_TRUE(reupload());
        EXPECT_FALSE(FileExists("Server\\ReelScanInfo\\R1_A.txt")) << "sent a second time";
        EXPECT_TRUE(startlot::WaitingReports("ReelScanInfo\\FailUpload\\").empty());
        for (const char* mark : {".sent", ".told"})
            EXPECT_FALSE(FileExists(std::string("ReelScanInfo\\FailUpload\\R1_A.txt") + mark));
        const std::string history = rtl::ReadWholeFile("ReelScanInfo\\UploadHistory.txt");
        const std::string line = "@# : Success to upload (R1_A.txt) to Server\\ReelScanInfo\\";
        EXPECT_NE(history.find(line), std::string::npos) << history;
        // First and last position agree when the line occurs once; they would also agree at npos,
        // which the check above rules out.
        EXPECT_EQ(history.find(line), history.rfind(line)) << "told twice: " << history;
    }
}

TEST_F(StartLotUploads, LoggersStartForCustomerOneOnTheEnabledStationsOnly)
{
    std::vector<std::unique_ptr<CTestBinDataLogger>> test;
    // All six loggers are activated, so a closed one can only be due to the customer or its
    // station.
    for (short n = 1; n <= 6; ++n) {
        test.push_back(std::make_unique<CTestBinDataLogger>(n, nullptr));
        test.back()->SetActivated(true);
    }
    CVisionBinDataLogger vision(1, nullptr);
    vision.SetActivated(true);
    // Station numbers start at 1 and the vector at 0. The form gets bare pointers; the loggers
    // stay owned by this test.
    form_->Reports.TestBinLogger = [&](int n) { return test[size_t(n - 1)].get(); };
    form_->Reports.VisionBinLogger = [&] { return &vision; };
    std::vector<int> reelFiles;
    form_->Reports.HoneywellPortOpen = [](int station) { return station != 2; };
    form_->Reports.CreateReelScanInfoFile = [&](int station, const AnsiString& lot, TDateTime,
                                                const AnsiString& device, const AnsiString& part) {
        EXPECT_EQ(lot + "/" + device + "/" + part, "L5/BP/PRG");
        reelFiles.push_back(station);
    };
    plc_.TestStation1Fitted = true;
    plc_.TestStation3Fitted = true;
    plc_.VisionStation1Fitted = true;
    // Station 2 is activated here but not marked as fitted, so activation alone must not open its
    // logger.
    settings_.ActivatedTS1 = settings_.ActivatedTS2 = settings_.ActivatedTS3 = true;
    settings_.StartLotNo = "L5";
    settings_.BasePart = "BP";
    settings_.ProgramName = "PRG";
    const auto start = [&] {
        form_->StartReelScanInfoFiles();
        form_->StartTestBinDataLoggers();
        form_->StartVisionBinDataLogger();
    };

    // The refused customer goes first, while no lot has been opened yet, so the loggers' closed
    // state is plain to see.
    form_->MachineInfo.customerID = 0;
    start();
    for (const auto& logger : test) EXPECT_FALSE(logger->LotOpen());
    EXPECT_FALSE(vision.LotOpen());
    EXPECT_TRUE(reelFiles.empty());

    // The customer comes from the main window, which a test has not: the form keeps it.
    form_->MachineInfo.customerID = 1;
    start();
    std::vector<int> open;
    for (const auto& logger : test)
        if (logger->LotOpen()) open.push_back(logger->TesterNo);
    // Stations 4 to 6 are neither activated nor fitted here, so their loggers stay closed even for
    // customer 1.
    EXPECT_EQ(open, (std::vector<int>{1, 3}));
    EXPECT_TRUE(vision.LotOpen());
    EXPECT_EQ(reelFiles, (std::vector<int>{1, 3})) << "station 2's reader port is closed";
}

}  // namespace
