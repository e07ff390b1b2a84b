// A new lot's retries of the scanner window's failed uploads and its reel scan info files, in a
// fresh home with a local folder standing in for the server.
#include "core/GlobalVariable.h"
#include "links/scan/Scanner.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "ui/lot/StartLotScanFiles.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// The stream is a temporary, so the one-byte file is closed before this returns. A failed open
// goes unnoticed, so the folder must already exist.
void Put(const AnsiString& path) { std::ofstream(rtl::NativePath(path), std::ios::binary) << "x"; }

class StartLotScanFiles : public ::testing::Test {
protected:
    StartLotScanFiles()
    {
        scanner_.Settings = &settings_;
        ForceDirectories("server");
        ForceDirectories("ReelScanInfo\\FailUpload");
        ForceDirectories("ScannerLog\\FailUpload");
    }
    // Resets both ends before each case: server copies left by an earlier case would pass for a
    // fresh upload, and a file already sent must be put back to wait.
    static void Waiting()
    {
        DeleteFile("server/R1.txt");
        DeleteFile("server/S1.txt");
        Put("ReelScanInfo\\FailUpload\\R1.txt");
        Put("ScannerLog\\FailUpload\\S1.txt");
    }
    // Captions keep the order in which the boxes came, so a comparison also checks that the reel
    // report precedes the scanner log report.
    std::vector<std::string> Captions() const
    {
        std::vector<std::string> out;
        for (const auto& b : dialogs_.boxes()) out.push_back(b.caption);
        return out;
    }

    vcl::ScriptedDialogs dialogs_;
    TGlobalVariable settings_;
    // Holds a pointer to settings_, so it is declared after it and destroyed before it.
    TfrmScanner scanner_{nullptr};
};

TEST_F(StartLotScanFiles, WaitingUploadsGoOnlyOverALanAndOnlyForFeaturesThatAreOn)
{
    struct Case {
        bool reelOn, logOn;
        const char* path;
        // What the network callback answers: the rows send at 0 and refuse at 1. With "missing/"
        // the answer is 0 too, but no such folder is made, so both files stay and both reports
        // come.
        std::int16_t network;
        bool reelSent, logSent;
        std::vector<std::string> captions;
    } cases[] = {
        {false, false, "server/", 0, false, false, {}},
        {true, true, "", 0, false, false, {}},  // no server path
        {true, false, "server/", 0, true, false, {}},
        {true,
         true,
         "server/",
         1,
         false,
         false,
         {"Reel Scan Info Report", "Tape Scanner Log Report"}},  // WAN only
        {true,
         true,
         "missing/",
         0,
         false,
         false,
         {"Reel Scan Info Report", "Tape Scanner Log Report"}},  // the server refuses
        {true, true, "server/", 0, true, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.network));
        dialogs_.clear();
        Waiting();
        settings_.ReelScanInfoActivated = c.reelOn;
        settings_.ActivateTapeScannerLogUpload = c.logOn;
        settings_.ReelScanInfoServerPath = settings_.TapeScannerLogServerPath = c.path;
        int asked = 0;
        lotstart::RetryScanUploads(settings_, scanner_, [&] {
            ++asked;
            return c.network;
        });
        EXPECT_EQ(FileExists("server/R1.txt"), c.reelSent);
        EXPECT_EQ(FileExists("server/S1.txt"), c.logSent);
        EXPECT_EQ(FileExists("ReelScanInfo\\FailUpload\\R1.txt"), !c.reelSent);
        EXPECT_EQ(Captions(), c.captions);
        // The one row with reelOn false has logOn false as well, so neither feature has a reason
        // to ask.
        if (!c.reelOn || !*c.path) EXPECT_EQ(asked, 0) << "nothing to retry asks no network";
    }
    // Nothing left waiting: nothing is retried and nothing is told.
    dialogs_.clear();
    // Relies on the table's last row, which sends both files and leaves both features on with a
    // valid path: only the emptied folders can explain the silence, even for -1.
    lotstart::RetryScanUploads(settings_, scanner_, [] { return std::int16_t(0); });
    lotstart::RetryScanUploads(settings_, scanner_, [] { return std::int16_t(-1); });
    EXPECT_TRUE(dialogs_.boxes().empty());
}

}  // namespace
