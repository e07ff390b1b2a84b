// A bag's bin slip: the print file made from the summary template and sent to the printer
// simulator, its reprint record, its row in "BinSlipInfo" on the test PostgreSQL server, the
// re-upload file of the rows that did not go in and its pass, and the purge.
#include "dblink/BinSlip.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "sim/printer/PrintServer.h"
#include "tests/dbaccess/Fixture.h"
#include "tests/dblink/TestServerLogin.h"
#include "tests/support/TestHome.h"
#include "tests/support/TextFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The placeholder names must match the entries of PrnTemplate letter for letter, since printing
// swaps them by text. The bag number's name is "<no" without a closing bracket, so "<no>" here
// prints as the value followed by ">", and the expected job below reads "BAG 3>".
constexpr const char* kTemplate =
    "N\r\nA10,10,0,2,1,1,N,\"<lot_no> <grouping_1>/<grouping_2>\"\r\n"
    "A10,40,0,2,1,1,N,\"<base_part> <machine_id> BIN <num> QTY <bin_qty> BAG <no>\"\r\n"
    "B10,70,0,1,2,4,60,N,\"<BS.LotNoGrouping;BasePart;Qty;Bag>\"\r\n"
    "A10,140,0,1,1,1,N,\"<curr_datetime>|<sql_datetime>|<bag_qty>\"\r\nP1\r\n";

// Runs a real CBinSlip against a printer simulator and recorded message boxes, so that a test can
// compare the exact bytes printed and the exact boxes shown.
class BinSlipPrint : public ::testing::Test {
protected:
    void SetUp() override
    {
        kvtest::WriteTextFile("BinSlip\\Template\\BinSlipSummaryTemplate.prn", kTemplate);
        slip_ = std::make_unique<CBinSlip>();
        // Sends the slip's print jobs to the simulator, where Jobs() reads them back.
        slip_->BinSlipBarcodePrinterName = printer_.PrinterName();
    }
    // One bag of sorter bin 12 as the main window's scan fills the values.
    void Values(const std::string& qty = "250", const std::string& bag = "3")
    {
        auto& v = slip_->PrnTemplateInfo;
        // Values() fills slots 0 to 10 only. Clearing first leaves slot 11, the template's
        // <bag_qty>, empty whatever an earlier call or test step had put there.
        slip_->ClearPlaceholderValues();
        v[0] = "LOT7";
        v[1] = "G12";
        // The reject units are left empty on purpose: the printed line keeps the slash before
        // them, and the files must keep an empty column in their place.
        v[2] = "";
        v[3] = "BP-1";
        v[4] = "2026-12-27 10:30";
        // This time is only printed on the label. The reprint file, the re-upload file and the
        // database row take theirs from slot 10.
        v[5] = "MC01";
        v[6] = "12";
        v[7] = qty;
        // The quantity is passed as text, so a test can hand in something that is not a number,
        // such as "1O" with a letter O.
        v[8] = bag;
        // The lot, grouping, base part, quantity and bag have to be set before slot 9, because the
        // barcode text is built from them. With the default values it becomes
        // "BS.LOT7G12;BP-1;250;3".
        v[9] = slip_->BuildBinSlipBarcodeText();
        v[10] = "27/12/2026 10:30:05 AM";
    }
    std::vector<std::string> Jobs()
    {
        printer_.WaitForConnections(int(printer_.Jobs().size()) + printer_.Refused());
        return printer_.Jobs();
    }
    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> out;
        // Caption and text are joined with " | ", so one comparison covers both, in the order the
        // boxes were shown.
        for (const auto& d : dialogs_.boxes()) out.push_back(d.caption + " | " + d.text);
        return out;
    }

    // Members are destroyed in reverse order, so the slip goes first, while the dialog recorder
    // and the printer it uses still exist.
    vcl::ScriptedDialogs dialogs_;
    printersim::PrintServer printer_{printersim::PrintServer::Options{}};
    std::unique_ptr<CBinSlip> slip_;
};

TEST_F(BinSlipPrint, TheSlipIsTheTemplateWithItsTwelveValuesInOnePass)
{
    Values();
    // The barcode runs lot and grouping together with no separator. It is already built at this
    // point, so changing the grouping below alters the text line but not the barcode, which keeps
    // G12.
    EXPECT_EQ(slip_->PrnTemplateInfo[9], "BS.LOT7G12;BP-1;250;3");
    // A value holding a later placeholder's name is printed as it is, and a quote is escaped.
    slip_->PrnTemplateInfo[1] = "G\"1<no";
    // The argument is a bare file name. The filled template is written under it in the print
    // folder, and that file is what the printer receives.
    ASSERT_TRUE(slip_->PrintBinSlipSummary("LOT7_TS_Bin.A12_Bag.3_Qty.250.prn"));
    // The grouping's "<no" stays as it is. A second replacement pass would turn it into the bag
    // number and print G\"13. The last text ends in "|" with nothing after it because slot 11 is
    // empty.
    const std::string expected =
        "N\r\nA10,10,0,2,1,1,N,\"LOT7 G\\\"1<no/\"\r\n"
        "A10,40,0,2,1,1,N,\"BP-1 MC01 BIN 12 QTY 250 BAG 3>\"\r\n"
        "B10,70,0,1,2,4,60,N,\"BS.LOT7G12;BP-1;250;3\"\r\n"
        "A10,140,0,1,1,1,N,\"2026-12-27 10:30|27/12/2026 10:30:05 AM|\"\r\nP1\r\n";
    ASSERT_EQ(Jobs(), std::vector<std::string>{expected});
    // The file left in the print folder holds the same bytes as the job, which is what lets the
    // reprint window send a slip again later.
    EXPECT_EQ(kvtest::ReadTextFile("BinSlip\\BinSlipPrnFile\\LOT7_TS_Bin.A12_Bag.3_Qty.250.prn"),
              expected);
    EXPECT_EQ(slip_->BinSlipSummaryFileName, "") << "cleared in memory after a print";
    EXPECT_TRUE(dialogs_.boxes().empty());

    // A name holding a path writes nothing outside the print folder.
    EXPECT_FALSE(slip_->PrintBinSlipSummary("..\\x.prn"));
    // From the print folder, "..\x.prn" would land one level up, at BinSlip\x.prn, so this is the
    // path to look at.
    EXPECT_FALSE(FileExists("BinSlip\\x.prn"));
    // The refused name is reported with the same box as a copy that failed. The caller gets false
    // and the operator sees a message.
    EXPECT_EQ(Boxes().back(),
              "Bin Slip Feature - Copy File | Unable to copy the bin slip summary template !\n"
              "Please check the file read-write permission in the related folder !");
}

TEST_F(BinSlipPrint, TestPrintPrintsTheSampleAndAMissingTemplateGivesTwoBoxes)
{
    // The test print brings its own sample values, so Values() is not called first.
    ASSERT_TRUE(slip_->TestPrintBinSlip());
    ASSERT_EQ(Jobs().size(), 1u);
    // Here the sample's lot and grouping appear run together in the barcode. The next check finds
    // the same text split by a space, as "D22154ES.30" and "7RG5UVB4@120", on the printed line.
    EXPECT_NE(Jobs()[0].find("\"BS.D22154ES.307RG5UVB4@120;DWA-MKR;51200;988\""), std::string::npos)
        << Jobs()[0];
    EXPECT_NE(Jobs()[0].find("\"D22154ES.30 7RG5UVB4@120/REJECT UNITS\""), std::string::npos);
    // Unlike PrintBinSlipSummary, a test print leaves its file name in BinSlipSummaryFileName.
    EXPECT_NE(slip_->BinSlipSummaryFileName.find("TestPrintBinSlip.prn"), std::string::npos);

    // The template is still in place, so the slip gets as far as the printer and the failure comes
    // from the refused connection.
    printer_.SetRefuse(true);
    EXPECT_FALSE(slip_->TestPrintBinSlip());
    EXPECT_EQ(Boxes().back(),
              "Bin Slip Feature - Print Bin Slip Summary | Unable to print bin slip summary !\n"
              "Please make sure the printer is online and ready before start to print !");

    // Drops the box of the refused print, so that the count of two below covers the missing
    // template alone.
    dialogs_.clear();
    fs::remove(rtl::NativePath("BinSlip\\Template\\BinSlipSummaryTemplate.prn"));
    EXPECT_FALSE(slip_->TestPrintBinSlip());
    // The printer still refuses here, yet no print box appears: without a template the run ends at
    // the copy step and does not reach the printer.
    ASSERT_EQ(dialogs_.boxes().size(), 2u);
    EXPECT_EQ(dialogs_.boxes()[0].caption, "File Existence Check");
    EXPECT_EQ(dialogs_.boxes()[1].caption, "Bin Slip Feature - Copy File");
}

TEST_F(BinSlipPrint, EveryStartPutsTheDefaultPlaceholderNamesBack)
{
    {
        // The inner scope closes the registry object before the new slip is constructed, so the
        // edited values are in place when its constructor runs.
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.OpenKey(CBinSlip::RegistryKey, true));
        reg.WriteString("PrnTemplateVariable_8", "<edited>");
        reg.WriteString("PrnTemplateInfo_0", "OLD");
    }
    // The constructor is what puts the names back. It keeps neither the edited name nor the old
    // value.
    CBinSlip again;
    EXPECT_EQ(again.PrnTemplate[8], "<no");
    EXPECT_EQ(again.PrnTemplate[9], "<BS.LotNoGrouping;BasePart;Qty;Bag>");
    // Values start empty as well, so a lot number left from the last run cannot end up on a new
    // slip.
    EXPECT_EQ(again.PrnTemplateInfo[0], "");
}

TEST_F(BinSlipPrint, TheReprintFileKeepsEverySlipAndIsReadBackAfterARestart)
{
    Values("1O");  // not a number
    // AddBinSlipLabel records the values as they stand at the call, together with the print file's
    // name. That is why each Values() comes just before its own label.
    slip_->AddBinSlipLabel("A.prn");
    Values("7", "4");
    slip_->AddBinSlipLabel("B.prn");
    slip_->WriteReprintFile("LOT7_TS.txt");
    // The list is written whole, one line for each slip in the order added, and every line ends
    // with a tab before its line break. The DataMatrix column holds the machine ID and the QRCode
    // column the barcode text. "1O" is kept as typed, because this file stores text.
    EXPECT_EQ(kvtest::ReadTextFile("BinSlip\\BinSlipReprint\\LOT7_TS.txt"),
              "LotNo\tGroupingNo\tRejectUnits\tBasePart\tTimeCreated\tMachineID\tHardBin\t"
              "Quantity\tBagNo\tDataMatrix\tQRCode\tPrnFilename\t\r\n"
              "LOT7\tG12\t\tBP-1\t27/12/2026 10:30:05 AM\tMC01\t12\t1O\t3\tMC01\t"
              "BS.LOT7G12;BP-1;1O;3\tA.prn\t\r\n"
              "LOT7\tG12\t\tBP-1\t27/12/2026 10:30:05 AM\tMC01\t12\t7\t4\tMC01\t"
              "BS.LOT7G12;BP-1;7;4\tB.prn\t\r\n");
    // The database row needs a number: "7" from the latest Values() converts to 7, while the "1O"
    // below cannot be converted and becomes -1.
    EXPECT_EQ(slip_->GetSqlInfo().Quantity, 7);
    Values("1O");
    EXPECT_EQ(slip_->GetSqlInfo().Quantity, -1);

    CBinSlip restarted;
    // The new object was not told this name, so it outlives the object that wrote the file. The
    // slips themselves come back only with LoadReprintFile().
    EXPECT_EQ(restarted.BinSlipReprintFilename, "LOT7_TS.txt");
    restarted.LoadReprintFile();
    ASSERT_EQ(restarted.SlipLabels.size(), 2u);
    EXPECT_EQ(restarted.SlipLabels[1].PrnFilename, "B.prn");
    // The empty field between two tabs must survive the split. If it were dropped, each later
    // column would move one place to the left.
    EXPECT_EQ(restarted.SlipLabels[0].RejectUnits, "");
    EXPECT_EQ(restarted.SlipLabels[0].Quantity, "1O");
    EXPECT_EQ(restarted.ReprintPrnPath("B.prn"), "BinSlip\\BinSlipPrnFile\\B.prn");
    // A name with a backslash or a slash gives an empty path, which the caller has to take as "no
    // file". Only a bare name is joined to the print folder.
    EXPECT_EQ(restarted.ReprintPrnPath("..\\x"), "");
    EXPECT_EQ(restarted.ReprintPrnPath("a/b.prn"), "");
}

TEST_F(BinSlipPrint, PurgeDaysZeroKeepsEveryFile)
{
    kvtest::WriteTextFile("BinSlip\\20260101_000000_rejected_bin_no.txt", "x");
    kvtest::WriteTextFile("BinSlip\\BinSlipReprint\\OLD.txt", "x");
    // Zero switches the purge off. It does not mean "older than zero days", which would take every
    // file.
    slip_->RecordsPurgeDay = 0;
    slip_->PurgeOldRecords();
    EXPECT_TRUE(FileExists("BinSlip\\20260101_000000_rejected_bin_no.txt"));
    EXPECT_TRUE(FileExists("BinSlip\\BinSlipReprint\\OLD.txt"));
    // Files a day old go from the three folders, never from the template folder.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(50);
    // Moves the write time back by 50 hours. That is more than two full days, so the files count
    // as older than the limit of one day however part days are rounded.
    for (const char* f :
         {"BinSlip\\20260101_000000_rejected_bin_no.txt", "BinSlip\\BinSlipReprint\\OLD.txt",
          "BinSlip\\Template\\BinSlipSummaryTemplate.prn"})
        fs::last_write_time(rtl::NativePath(f), old);
    slip_->RecordsPurgeDay = 1;
    slip_->PurgeOldRecords();
    EXPECT_FALSE(FileExists("BinSlip\\20260101_000000_rejected_bin_no.txt"));
    EXPECT_FALSE(FileExists("BinSlip\\BinSlipReprint\\OLD.txt"));
    // The template was aged like the other two files and must still stay, because each slip is
    // made from it.
    EXPECT_TRUE(FileExists("BinSlip\\Template\\BinSlipSummaryTemplate.prn"));
}

// Against the test PostgreSQL server.
class BinSlipUpload : public BinSlipPrint {
protected:
    // The tables come first, because without a server the test is skipped before anything else is
    // set up. The base SetUp() must run before the login is set, since it creates slip_.
    void SetUp() override
    {
        admin_ = kvtest::FreshFactoryTables(kvtest::Server::PostgreSQL);
        if (!admin_) GTEST_SKIP() << "no test PostgreSQL server";
        BinSlipPrint::SetUp();
        // The login is set on this object's link. A test that replaces slip_ to act out a restart
        // has to call this again for the new object.
        kvtest::UseTestServer(slip_->SqlServer());
        // Rows that cannot be stored go to this file. The name is set only here, yet it still
        // holds after a restart in the tests below.
        slip_->SetBinSlipReuploadFilename("LOT7_TS.txt");
    }
    // Reads through the admin's own connection, so it sees what the server really holds and not
    // what the slip's link reports. Each column is followed by ";" and a missing value reads as
    // NULL.
    std::vector<std::string> Stored()
    {
        return kvtest::JoinedRows(*admin_,
                                  "SELECT LotNo, GroupingNo, HardBin, Quantity, BagNo "
                                  "FROM BinSlipInfo ORDER BY BagNo");
    }
    // Both helpers act on the link of the current slip_, so after a restart the server has to be
    // taken away again for the new object.
    void ServerGone() { kvtest::ServerGone(slip_->SqlServer()); }
    void ServerBack() { kvtest::ServerBack(slip_->SqlServer()); }
    // Joins every file in the log folder, so that a test needs no file name. The error code makes
    // a folder that does not exist yet give an empty text instead of an exception.
    std::string LogText()
    {
        std::string all;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(rtl::NativePath("MachineLog\\BinSlip"), ec))
            all += kvtest::ReadTextFile(e.path().string());
        return all;
    }
    std::unique_ptr<kvtest::Admin> admin_;
};

TEST_F(BinSlipUpload, AStoredSlipIsARowAndAFailedOneWaitsInTheReuploadFileAcrossARestart)
{
    Values("250", "1");
    // 200 is the answer for a stored row. Any other value means the row has to wait in the
    // re-upload file.
    EXPECT_EQ(slip_->SaveBinSlipToDatabase(slip_->GetSqlInfo()), 200);
    EXPECT_EQ(Stored(), std::vector<std::string>{"LOT7;G12;12;250;1;"});
    // A row that went in leaves nothing behind, not even a file with only the heading.
    EXPECT_FALSE(FileExists("BinSlip\\BinSlipReupload\\LOT7_TS.txt"));

    ServerGone();
    Values("251", "2");
    EXPECT_NE(slip_->SaveBinSlipToDatabase(slip_->GetSqlInfo()), 200);
    EXPECT_EQ(Boxes(),
              std::vector<std::string>{"Connect Sql Server | Fail To Connect To Sql Server."});
    // The column order is not that of the reprint file: the machine ID comes second, and the
    // matrix, barcode and print file columns are absent. The two headings cannot be exchanged.
    const std::string heading =
        "LotNo\tMachineID\tGroupingNo\tRejectUnits\tBasePart\tTimeCreated\tHardBin\tQuantity\t"
        "BagNo\t\r\n";
    const std::string bag2 = "LOT7\tMC01\tG12\t\tBP-1\t27/12/2026 10:30:05 AM\t12\t251\t2\t\r\n";
    EXPECT_EQ(kvtest::ReadTextFile("BinSlip\\BinSlipReupload\\LOT7_TS.txt"), heading + bag2);
    EXPECT_NE(LogText().find("Fail To Connect Sql Server. Error Code: "), std::string::npos);
    // The failure is logged with its error code, but the password used for the login must not
    // appear in the log.
    EXPECT_EQ(LogText().find(kvtest::TesterPassword), std::string::npos);

    // A restart loses the pending list, not the file: the next failure adds to it.
    slip_ = std::make_unique<CBinSlip>();
    slip_->BinSlipBarcodePrinterName = printer_.PrinterName();
    kvtest::UseTestServer(slip_->SqlServer());
    ServerGone();
    Values("252", "3");
    // The result is not checked here. The line added to the file shows that the row was not
    // stored.
    slip_->SaveBinSlipToDatabase(slip_->GetSqlInfo());
    // Bag 2's line from before the restart is kept, the heading is not written again, and bag 3
    // follows at the end.
    EXPECT_EQ(kvtest::ReadTextFile("BinSlip\\BinSlipReupload\\LOT7_TS.txt"),
              heading + bag2 + "LOT7\tMC01\tG12\t\tBP-1\t27/12/2026 10:30:05 AM\t12\t252\t3\t\r\n");

    // Still away: the pass keeps the file and says so once.
    dialogs_.clear();
    // Two rows are waiting but only one box is expected: the pass reports once, not once for each
    // row.
    slip_->ReuploadPendingRecords();
    EXPECT_EQ(Boxes(), std::vector<std::string>{
                           "Reupload Sql Data | Fail To Reupload Data Into Sql Server."});
    EXPECT_TRUE(FileExists("BinSlip\\BinSlipReupload\\LOT7_TS.txt"));

    // Back: both rows go in, the file goes, and a later failure does not send them twice.
    ServerBack();
    dialogs_.clear();
    slip_->ReuploadPendingRecords();
    EXPECT_TRUE(dialogs_.boxes().empty());
    EXPECT_FALSE(FileExists("BinSlip\\BinSlipReupload\\LOT7_TS.txt"));
    // Bag 1 went in directly at the start and still has a single row. Bags 2 and 3 came from the
    // file, one from before the restart and one from after it.
    EXPECT_EQ(Stored(), (std::vector<std::string>{"LOT7;G12;12;250;1;", "LOT7;G12;12;251;2;",
                                                  "LOT7;G12;12;252;3;"}));
    EXPECT_NE(LogText().find("Reupload Sql Data. File : LOT7_TS.txt"), std::string::npos);
    // The list in memory has to be emptied along with the file. Rows left in it would be written
    // out again at the next failure.
    EXPECT_TRUE(slip_->PendingRecords.empty());
}

TEST_F(BinSlipUpload, TheSlipsTimeIsStoredOnTheTwentyFourHourClock)
{
    // Covers both turns of the twelve hour clock. 02:45 PM gains twelve hours and becomes 14:45,
    // 12:05 AM becomes 00:05, and 12:30 PM stays at 12:30.
    const std::pair<const char*, const char*> times[] = {
        {"27/12/2026 02:45:10 PM", "2026-12-27 14:45:10"},
        {"28/12/2026 12:05:00 AM", "2026-12-28 00:05:00"},
        {"28/12/2026 12:30:00 PM", "2026-12-28 12:30:00"},
    };
    std::vector<std::string> expected;
    int bag = 0;
    for (const auto& [sent, stored] : times) {
        // Each time gets its own bag number, 1 to 3, so ordering by bag returns the rows in the
        // order of the table above.
        Values("250", std::to_string(++bag));
        // Must come after Values(), which puts its own fixed time into slot 10.
        slip_->PrnTemplateInfo[10] = sent;
        EXPECT_EQ(slip_->SaveBinSlipToDatabase(slip_->GetSqlInfo()), 200) << sent;
        expected.push_back(std::to_string(bag) + ";" + stored + ";");
    }
    EXPECT_EQ(
        kvtest::JoinedRows(*admin_, "SELECT BagNo, TimeCreated FROM BinSlipInfo ORDER BY BagNo"),
        expected);
}

TEST_F(BinSlipUpload, TheLinesThatFailStayAndAFileWithOnlyItsHeadingGoesQuietly)
{
    const std::string heading =
        "LotNo\tMachineID\tGroupingNo\tRejectUnits\tBasePart\tTimeCreated\tHardBin\tQuantity\t"
        "BagNo\t\r\n";
    // The second row's date is refused by the server.
    const std::string bad = "L2\tMC01\tG\t\tBP\tnot a date\t1\t5\t2\t\r\n";
    // The first row is good. The third has "x" for its hard bin, which is no number but does not
    // stop the row: it is stored with NULL there. Only the second row is meant to fail.
    kvtest::WriteTextFile("BinSlip\\BinSlipReupload\\L2_TS.txt",
                          heading + "L2\tMC01\tG\t\tBP\t27/12/2026 10:00:00\t1\t5\t1\t\r\n" + bad +
                              "L2\tMC01\tG\tR\tBP\t27/12/2026 10:00:00\tx\t5\t3\t\r\n");
    kvtest::WriteTextFile("BinSlip\\BinSlipReupload\\EMPTY_TS.txt", heading);
    // The pass takes the files it finds in the re-upload folder, not just the one named in
    // SetUp().
    slip_->ReuploadPendingRecords();
    EXPECT_EQ(Boxes(), std::vector<std::string>{
                           "Reupload Sql Data | Fail To Reupload Data Into Sql Server."});
    // A failing row does not end the pass: row 3, after it, was sent too. What remains is the
    // heading and the one line still waiting, so the file can be read again by the next pass.
    EXPECT_EQ(kvtest::ReadTextFile("BinSlip\\BinSlipReupload\\L2_TS.txt"), heading + bad);
    EXPECT_FALSE(FileExists("BinSlip\\BinSlipReupload\\EMPTY_TS.txt"));
    EXPECT_EQ(Stored(), (std::vector<std::string>{"L2;G;1;5;1;", "L2;G;NULL;5;3;"}));
}

// A kill after the server took a slip's row and before its line left the re-upload file (the
// slip's own send, or a pass) leaves the line: the next pass finds the row on the server and
// drops the line without storing it again, and the log says so.
TEST_F(BinSlipUpload, ALineWhoseRowTheServerTookBeforeAKillIsDroppedNotStoredAgain)
{
    Values("10", "1");
    // The line is written to the file before anything is sent. This order is what keeps the row if
    // the program dies in between.
    ASSERT_TRUE(slip_->QueueRecord(slip_->GetSqlInfo()));
    BinSlipDllRecord record{};
    const CBinSlip::BinSlipSqlInfo row = slip_->GetSqlInfo();
    CBinSlip::ToDllRecord(row, record);
    // The sending steps are made by hand up to the server's answer, leaving out the removal of the
    // line. The file and the table are then as a kill at that moment would leave them.
    ASSERT_EQ(slip_->ConnectSqlServer(), 0);
    ASSERT_EQ(slip_->UploadBinSlipRecord(record), 200);
    slip_->DisconnectSqlServer();

    slip_ = std::make_unique<CBinSlip>();  // the restart
    kvtest::UseTestServer(slip_->SqlServer());
    slip_->ReuploadPendingRecords();
    // The box text is read only when the check fails, and then there is at least one box to read.
    EXPECT_TRUE(dialogs_.boxes().empty()) << Boxes()[0];
    // One row, although the pass also handled the line: it found the row on the server and did not
    // insert a second one.
    EXPECT_EQ(Stored(), std::vector<std::string>{"LOT7;G12;12;10;1;"});
    EXPECT_FALSE(FileExists("BinSlip\\BinSlipReupload\\LOT7_TS.txt"));
    // The log names the dropped row by its fields in the re-upload file's order, so it can be
    // traced to a bag.
    EXPECT_NE(LogText().find("Sql Data Already Stored, Not Inserted Again: LOT7\tMC01\tG12\t"),
              std::string::npos)
        << LogText();
}

// A bag's slip printed again after a restart carries a later time; the row sent is the one its
// bag has waiting in the re-upload file, so that a kill after the insert leaves a line whose row
// the next pass finds on the server.
TEST_F(BinSlipUpload, ASlipPrintedAgainSendsTheRowItsBagHasQueued)
{
    Values("10", "1");
    ASSERT_TRUE(slip_->QueueRecord(slip_->GetSqlInfo()));
    slip_ = std::make_unique<CBinSlip>();  // the restart
    kvtest::UseTestServer(slip_->SqlServer());
    Values("10", "1");
    // The same bag and quantity with a later time, 10:41:00 against the queued 10:30:05. Only the
    // time tells the two rows apart.
    slip_->PrnTemplateInfo[10] = "27/12/2026 10:41:00 AM";
    // Queueing a bag that already has a line waiting still succeeds, but the earlier line is the
    // one that counts.
    ASSERT_TRUE(slip_->QueueRecord(slip_->GetSqlInfo()));
    // The fresh values are passed in, yet the queued row is sent. The check below finds 10:30:05
    // in the table, not 10:41:00.
    EXPECT_EQ(slip_->SendQueuedRecord(slip_->GetSqlInfo()), 200);
    EXPECT_EQ(kvtest::JoinedRows(*admin_, "SELECT BagNo, TimeCreated FROM BinSlipInfo ORDER BY Id"),
              std::vector<std::string>{"1;2026-12-27 10:30:05;"});
    EXPECT_FALSE(FileExists("BinSlip\\BinSlipReupload\\LOT7_TS.txt"));
    // The line left the file with the successful send, so this pass has nothing to do and the bag
    // keeps its single row.
    slip_->ReuploadPendingRecords();
    EXPECT_EQ(Stored(), std::vector<std::string>{"LOT7;G12;12;10;1;"});
}

// The pass drops each line as soon as the server has its row: held inside the second line's
// insert (where a kill would cut it), the file holds only the lines still to send.
TEST_F(BinSlipUpload, ThePassDropsEachLineOnceTheServerHasItsRow)
{
    const std::string heading =
        "LotNo\tMachineID\tGroupingNo\tRejectUnits\tBasePart\tTimeCreated\tHardBin\tQuantity\t"
        "BagNo\t\r\n";
    // The rows differ only in their bag number, which the trigger below uses to pick out the
    // second insert.
    const auto line = [](const char* bag) {
        return std::string("L2\tMC01\tG\t\tBP\t27/12/2026 10:00:00\t1\t5\t") + bag + "\t\r\n";
    };
    kvtest::WriteTextFile("BinSlip\\BinSlipReupload\\L2_TS.txt",
                          heading + line("1") + line("2") + line("3"));
    // The test's session holds the lock that bag 2's insert waits on.
    ASSERT_TRUE(admin_->Exec(
        "CREATE FUNCTION HoldBag2() RETURNS trigger AS $$ BEGIN IF NEW.BagNo = '2' THEN "
        "PERFORM pg_advisory_xact_lock(4242); END IF; RETURN NEW; END $$ LANGUAGE plpgsql"))
        << admin_->Error();
    // The trigger runs before the insert, so while it waits the server does not have bag 2's row
    // yet.
    ASSERT_TRUE(
        admin_->Exec("CREATE TRIGGER HoldBag2 BEFORE INSERT ON BinSlipInfo FOR EACH ROW "
                     "EXECUTE FUNCTION HoldBag2()"))
        << admin_->Error();
    // Must be taken before the pass starts. This lock belongs to the session and stays until it is
    // released below, while the trigger asks for the same number within its own transaction and so
    // has to wait.
    ASSERT_TRUE(admin_->Exec("SELECT pg_advisory_lock(4242)")) << admin_->Error();
    // The pass needs its own thread because it will block inside the insert. Until the join, this
    // thread leaves slip_ alone and works through admin_ and the file.
    std::thread pass([this] { slip_->ReuploadPendingRecords(); });
    // Polls the server for up to 20 seconds until a session in this database is waiting on an
    // advisory lock, the sign that bag 2's insert has been reached. A fixed pause could read the
    // file too early.
    bool held = false;
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
         !held && std::chrono::steady_clock::now() < until;)
        held = !admin_
                    ->Query(
                        "SELECT 1 FROM pg_stat_activity WHERE wait_event = 'advisory' AND "
                        "datname = current_database()")
                    .empty();
    // Read while the insert is still blocked. After the unlock the pass goes on and the file
    // changes.
    const std::string during = kvtest::ReadTextFile("BinSlip\\BinSlipReupload\\L2_TS.txt");
    ASSERT_TRUE(admin_->Exec("SELECT pg_advisory_unlock(4242)")) << admin_->Error();
    pass.join();
    // Checked only after the join: a failed ASSERT returns at once, and destroying a thread that
    // has not been joined ends the whole test program.
    ASSERT_TRUE(held) << "the pass never reached bag 2's insert";
    // Bag 1's line is gone because its row is stored. Bag 2's is still there, since the server has
    // not answered for it, so a kill here would lose nothing.
    EXPECT_EQ(during, heading + line("2") + line("3"));
    EXPECT_FALSE(FileExists("BinSlip\\BinSlipReupload\\L2_TS.txt"));
    EXPECT_EQ(Stored(), (std::vector<std::string>{"L2;G;1;5;1;", "L2;G;1;5;2;", "L2;G;1;5;3;"}));
}

TEST_F(BinSlipUpload, WithoutALoginTheRowIsKeptAndTheLogSaysWhy)
{
    // Emptying the user name alone is enough for the link to count as having no login.
    slip_->SqlServer().SetUserName("");
    Values();
    // The link's refusal code comes back unchanged, so a caller can tell a missing login from a
    // server that does not answer.
    EXPECT_EQ(slip_->SaveBinSlipToDatabase(slip_->GetSqlInfo()), CSqlServerManager::NoLogin);
    EXPECT_EQ(slip_->PendingRecords.size(), 1u);
    EXPECT_NE(LogText().find("No SQL Server login is set for the bin slip link"), std::string::npos)
        << LogText();
}

}  // namespace
