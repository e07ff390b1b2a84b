// The main window's bin-container scans through the handheld scanner's events: the label each
// scan prints (EPL2, to a print server), the clear it sends the soft PLC and the condition text
// it leaves on the bin display.
#include "core/GlobalVariable.h"
#include "dblink/BinBarcode.h"
#include "dblink/BinSlip.h"
#include "model/HighYieldBinSorter.h"
#include "model/VisionRejectBinSorter.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/StdCtrls.h"
#include "model/BinSorter.h"
#include "model/FlexiBin.h"
#include "model/OtherRejectBinSorter.h"
#include "platform/plc32/Plc32.h"
#include "platform/rtl/Strings.h"
#include "plc/PCPLC.h"
#include "plc/PLCHYBDB.h"
#include "links/scan/CommHandheldScanner.h"
#include "platform/serial/ComDevice.h"
#include "sim/handheld/HandheldSim.h"
#include "sim/printer/PrintServer.h"
#include "tests/support/EventLoop.h"
#include "tests/support/PtyPair.h"
#include "tests/support/RegistryWriteLock.h"
#include "platform/registry/Store.h"
#include "platform/registry/Registry.h"
#include "tests/dbaccess/Fixture.h"
#include "tests/dblink/TestServerLogin.h"
#include "tests/support/TestHome.h"
#include "tests/support/TextFiles.h"
#include "tests/ui/main/MainWindowFixture.h"
#include "station/MotionHold.h"
#include "tests/support/ScopedGlobal.h"
#include "ui/lot/StartLot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string LabelGolden(const std::string& name)
{
    std::ifstream in(kvtest::SourceDir() + "/tests/ui/main/golden/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class BinScans : public kvtest::MainWindowTest {
protected:
    void Make(int machineType, bool flexiOn)
    {
        form_ = Create();
        form_->MachineType = machineType;
        sorter_ = std::make_unique<CBinSorter>(128);
        sorter_->SetBinQtyLimit(100);
        others_ = std::make_unique<COtherRejectBinSorter>(10);
        printer_ = std::make_unique<printersim::PrintServer>(printersim::PrintServer::Options{});
        barcode_ = std::make_unique<CBinBarcode>(printer_->PrinterName(), "");
        barcode_->ActivateScanner = true;
        if (flexiOn) {
            CFlexiBinLinks links;
            links.Sorter = sorter_.get();
            links.MachineType = [machineType] { return machineType; };
            flexi_ = std::make_unique<CFlexiBin>(128, links);
            flexi_->SorterActivated = true;
            flexi_->PrintLocBin = true;
            flexi_->SetLocationBinPgmBin(7, 3);
        } else {
            flexi_.reset();
        }
        for (unsigned b : {7u, 69u, 37u}) sorter_->GetBin(b)->SetBinName("G" + IntToStr(b));
        TBinScanLinks& l = form_->BinScanLinks;
        l.BinBarcode = [this] { return barcode_.get(); };
        l.BinSorter = [this] { return sorter_.get(); };
        l.OtherRejectBinSorter = [this] { return others_.get(); };
        l.FlexiBin = [this] { return flexi_.get(); };
        l.MachineID = [] { return AnsiString("KV-01"); };
        l.HostLotID = [](int side) { return AnsiString(side == 1 ? "LOT\"A\\1" : "LOTB"); };
        l.NoOfBinPerTwinRVSorter = [this] { return perTwinSorter_; };
        l.SetCondition = [this](const AnsiString& t) {
            condition_ = t;
            if (t == kTurn) turnSeen_ = true;
        };
        l.ShowLastScan = [this](const TLastScan& s) {
            panel_ = s.BinNo + "|" + s.Group + "|" + s.Qty;
        };
        l.IssueDadudoCommand = [this](const AnsiString& s) { requeries_.push_back(s); };
        l.ClosePrintBinDialog = [this] { ++dialogClosed_; };
        form_->BindBinScans();
        form_->GlobalVar->ChipType = "CHIP-X";
        form_->PCPLC->MachineStopped = true;
        // Each station made here starts a lot of its own: the bags an earlier one labelled in
        // the same home are not its.
        barcode_->ResetForNewLot();
    }

    // The soft PLC has cleared sorter bin n and the program has read the cleared count back.
    void ClearSeen(unsigned n) { sorter_->GetBin(n)->SetCurrentCounter(0); }

    // The lot's sorted total in the soft PLC (DB3.DBD84, high word first), which a multi-bin
    // scan reads afresh.
    void SortedInLot(uint16_t units)
    {
        const uint16_t total[2] = {0, units};
        WriteVals('D', 42, 3, 2, total);
    }

    // The command the soft PLC's mailbox holds ("US 7"), taken out of it as the soft PLC would.
    std::string TakeCommand()
    {
        uint16_t box[2] = {};
        ReadVals('D', 6, 9, 2, box);  // DBW12 value, DBW14 letters
        const uint16_t zero[2] = {};
        WriteVals('D', 6, 9, 2, zero);
        if (!box[1]) return "";
        return std::string{char(box[1] >> 8), char(box[1] & 0xFF)} + " " + std::to_string(box[0]);
    }

    void Scan(const std::string& barcode) { form_->HandheldScanner->HandleScan(barcode); }

    // The scans ("Bin 7|Bin 7") from the handheld reader's simulator, in one write on its serial
    // line to the main window's scanner port; handled when this returns. A last code no prefix
    // takes tells the turn has arrived.
    void ScanOnTheLine(const std::string& scans)
    {
        if (!reader_) {
            reader_ = std::make_unique<handheldsim::Handheld>(pty_.FarFd());
            const std::string device = pty_.DevicePath();
            serial::SetComDeviceResolver(
                [device](unsigned n) { return n == 5 ? device : std::string(); });
            ASSERT_TRUE(
                form_->HandheldScanner->OpenConnection(5, "9600,n,8,1", CommDeviceRS232::fcKeep));
        }
        condition_.clear();
        turnSeen_ = false;
        std::string bytes;
        for (char c : scans + "|END|") bytes += c == '|' ? std::string("\\r") : std::string(1, c);
        ASSERT_EQ(reader_->Execute("SEND " + bytes).rfind("OK", 0), 0u);
        // The turn has come once the marker was read and no scan still holds a bag (one that
        // served the line's events while its print went out ends after the marker).
        ASSERT_TRUE(kvtest::SpinUntil([&] { return turnSeen_ && !barcode_->AnyBagHeld(); }))
            << condition_;
    }
    void TearDown() override
    {
        if (reader_) {
            form_->HandheldScanner->CloseConnection();
            serial::SetComDeviceResolver({});
        }
        kvtest::MainWindowTest::TearDown();
    }
    std::vector<std::string> Jobs()
    {
        printer_->WaitForConnections(int(printer_->Jobs().size()) + printer_->Refused());
        return printer_->Jobs();
    }

    std::unique_ptr<TfrmMainForm> form_;
    std::unique_ptr<CBinSorter> sorter_;
    std::unique_ptr<COtherRejectBinSorter> others_;
    std::unique_ptr<CFlexiBin> flexi_;
    std::unique_ptr<printersim::PrintServer> printer_;
    std::unique_ptr<CBinBarcode> barcode_;
    kvtest::PtyPair pty_;
    std::unique_ptr<handheldsim::Handheld> reader_;
    int perTwinSorter_ = 64;
    static constexpr const char* kTurn = "Cannot scan: Invalid barcode (END)";
    AnsiString condition_, panel_;
    bool turnSeen_ = false;
    std::vector<AnsiString> requeries_;
    int dialogClosed_ = 0;
};

TEST_F(BinScans, SortBinScansByStateGiveTheirLabelClearAndCondition)
{
    struct Case {
        const char* name;
        int machineType;
        bool flexi;
        bool running;
        unsigned count;  // bin 7's current count; the limit is 100
        bool endLot;
        const char* barcode;
        const char* golden;  // "" for no label
        const char* command;
        const char* condition;
    };
    const Case cases[] = {
        {"full", 0, false, false, 100, false, "Bin 7", "binbag_7.prn", "US 7", "Ready"},
        {"drawer A", 2, false, false, 150, false, "Bin A7", "binbag_A7.prn", "US 7", "Ready"},
        {"program bin", 2, true, false, 100, false, "Bin A7", "binbag_AP3.prn", "US 7", "Ready"},
        {"one below", 0, false, false, 99, false, "Bin 7", "", "",
         "Cannot print: Requested bin qty < bin full limit"},
        {"running full", 0, false, true, 100, false, "Bin 7", "binbag_7.prn", "US 7", "Ready"},
        {"running end lot", 0, false, true, 100, true, "Bin 7", "", "",
         "Cannot scan: Machine not stopped, endlot!"},
        {"end lot below", 0, false, false, 5, true, "Bin 7", "bin_7.prn", "US 7", "Ready"},
        {"unknown", 0, false, false, 0, false, "Bin Axy", "", "", "Cannot scan: Unknown bin (xy)"},
        {"type 0 drawer B", 0, false, false, 100, false, "Bin B5", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(c.machineType, c.flexi);
        form_->PCPLC->MachineStopped = !c.running;
        sorter_->GetBin(7)->CounterCurrent = c.count;
        if (c.endLot) {
            stBinBarcode r;
            r.BinName = "7";
            barcode_->AddPendingBin(false, r);
            barcode_->SetEndLotState();
        }
        condition_.clear();
        Scan(c.barcode);
        const std::vector<std::string> jobs = Jobs();
        if (*c.golden) {
            ASSERT_EQ(jobs.size(), 1u);
            EXPECT_EQ(jobs[0], LabelGolden(c.golden));
        } else {
            EXPECT_TRUE(jobs.empty());
        }
        EXPECT_EQ(TakeCommand(), c.command);
        EXPECT_EQ(condition_, c.condition);
        if (c.endLot && !c.running) {
            EXPECT_TRUE(barcode_->IsScanListEmpty());
            EXPECT_EQ(dialogClosed_, 1);
        }
        dialogs.clear();
    }
}

TEST_F(BinScans, DrawerBFindsItsPhysicalBin)
{
    // Machine type 2: drawer B's bin 5 is bin 69.
    Make(2, false);
    sorter_->GetBin(69)->CounterCurrent = 100;
    Scan("Bin B5");
    EXPECT_EQ(TakeCommand(), "US 69");
    EXPECT_EQ(panel_, "B5|G69|100");
    // The twin machine puts drawer B behind its own sorter's bins in both routes.
    for (bool whileRunning : {false, true}) {
        Make(1, false);
        perTwinSorter_ = 32;
        barcode_->EnableBinScanWhenMCRunning = whileRunning;
        sorter_->GetBin(37)->CounterCurrent = 100;
        Scan("Bin B5");
        EXPECT_EQ(TakeCommand(), "US 37") << (whileRunning ? "while running" : "label");
    }
}

// Each kind of bag read twice in one go from the handheld reader (two scans in one write), the
// machine stopped: the first scan prints the bag's label and sends its clear; the second comes
// before the program's copy of the count has moved, and is not taken: one label, one clear, no
// box, "Ready".
TEST_F(BinScans, EachKindOfBagScannedTwiceInOneGoGetsOneLabelAndOneClear)
{
    const struct {
        const char* name;
        const char* scan;
        const char* bagCode;  // the label's bag code
        const char* command;
    } cases[] = {
        {"sorter bin", "Bin 7", "\"PBAG7\"", "US 7"},
        {"other reject bin", "Bin RA99", "\"PBAGRA99\"", "UR 99"},
        {"vision reject bin", "Bin V3", "\"PBAGV3\"", "UV 3"},
        {"container", "Can H4", "\"PBAGCan H4\"", "UH 4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Make(0, false);
        reader_.reset();  // the new window's port
        sorter_->GetBin(7)->CounterCurrent = 100;
        others_ = std::make_unique<COtherRejectBinSorter>(100);
        others_->Activated = true;
        others_->ActivateBinScan = true;
        others_->GetBin(99)->CounterCurrent = 12;  // label word 11, the full limit, is 0 here
        CVisionRejectBinSorter vision(8);
        vision.Activated = true;
        vision.ActivateBinScan = true;
        vision.GetBin(3)->CounterCurrent = 6;
        CHighYieldBinSorter cans(40);
        cans.GetBin(4)->CounterCurrent = 40;
        form_->PLCHYBDB->Activated = true;
        form_->BinScanLinks.VisionRejectBinSorter = [&vision] { return &vision; };
        form_->BinScanLinks.HighYieldBinSorter = [&cans] { return &cans; };
        dialogs.clear();
        ScanOnTheLine(std::string(c.scan) + "|" + c.scan);
        const std::vector<std::string> jobs = Jobs();
        EXPECT_EQ(jobs.size(), 1u) << "labels printed";
        if (!jobs.empty()) EXPECT_NE(jobs[0].find(c.bagCode), std::string::npos) << jobs[0];
        EXPECT_EQ(TakeCommand(), c.command);
        EXPECT_TRUE(ShownBoxes().empty());
        form_->HandheldScanner->CloseConnection();
    }
}

TEST_F(BinScans, AFailedPrintOrARefusedClearChangesNothing)
{
    Make(0, false);
    sorter_->GetBin(7)->CounterCurrent = 10;
    barcode_->SetManualScanBin(7, true);
    printer_->SetRefuse(true);
    Scan("Bin 7");
    EXPECT_EQ(condition_, "Printing problem");
    EXPECT_EQ(TakeCommand(), "");
    EXPECT_TRUE(barcode_->IsManualScanBin(7));
    ASSERT_EQ(ShownBoxes(),
              std::vector<std::string>{"Barcode Printer Connection | Problem with printer "
                                       "connection ! Please check with the printer's setting "
                                       "and the printer."});
    // The printer is back, but the soft PLC has not taken the last command yet: the clear is
    // refused, so the flag stays and no "Ready" is shown.
    printer_->SetRefuse(false);
    ASSERT_TRUE(form_->PCPLC->SendPlcCommand("XX", 1));
    Scan("Bin 7");
    EXPECT_EQ(condition_, "Send command unsuccessful !");
    EXPECT_TRUE(barcode_->IsManualScanBin(7));
    EXPECT_EQ(TakeCommand(), "XX 1");
    dialogs.clear();
    Scan("Bin 7");
    EXPECT_EQ(condition_, "Ready");
    EXPECT_FALSE(barcode_->IsManualScanBin(7));
    EXPECT_EQ(TakeCommand(), "US 7");
}

// "@" joins the fields of the label's 2D code: a chip type, bin name or lot id holding one
// would shift what the reader finds, so the label is refused with a box naming the field, no
// job is sent and the bin's count is not cleared.
TEST_F(BinScans, AnAtSignInALabelFieldRefusesTheLabelNamingTheField)
{
    const struct {
        const char* name;
        const char* chipType;
        const char* binName;
        const char* field;
    } cases[] = {
        {"chip type", "CHIP@X", "G7", "the chip type \"CHIP@X\""},
        {"bin name", "CHIP-X", "G@7", "the bin name \"G@7\""},
        {"long chip type", "CHIP-0123456789@AB", "G7", "the chip type \"@AB\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Make(0, false);
        form_->GlobalVar->ChipType = c.chipType;
        sorter_->GetBin(7)->SetBinName(c.binName);
        sorter_->GetBin(7)->CounterCurrent = 100;
        dialogs.clear();
        Scan("Bin 7");
        EXPECT_TRUE(Jobs().empty());
        EXPECT_EQ(TakeCommand(), "");
        EXPECT_EQ(condition_, "Label refused");
        const std::vector<std::string> boxes = ShownBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find("Bin Bag Label | The label is not printed: " +
                                std::string(c.field) + " holds \"@\""),
                  std::string::npos)
            << boxes[0];
    }
    // The lot id of a reject bin's label too.
    EXPECT_NE(CBinBarcode::PayloadProblem(CBinBarcode::Layout::Bin,
                                          {"KV", "T", "", "7", "1", "G", "", "LOT@1", 0})
                  .find("the lot id \"LOT@1\""),
              std::string::npos);
    EXPECT_EQ(CBinBarcode::PayloadProblem(CBinBarcode::Layout::Bin,
                                          {"K@V", "T", "", "7", "1", "G", "", "LOT1", 0}),
              "")
        << "the header is no part of the 2D code";
}

// A scan glued to a fragment before it matches no prefix: it is told on the condition line, no
// bin is cleared and no label printed.
TEST_F(BinScans, AScanNoPrefixMatchesIsToldAsInvalid)
{
    Make(0, false);
    sorter_->GetBin(7)->CounterCurrent = 100;
    for (const char* scan : {"1Bin A7", "xyz\x01"}) {
        condition_.clear();
        Scan(scan);
        EXPECT_TRUE(Jobs().empty()) << scan;
        EXPECT_EQ(TakeCommand(), "") << scan;
        EXPECT_EQ(condition_, std::string("Cannot scan: Invalid barcode (") +
                                  (scan[0] == '1' ? "1Bin A7" : "xyz") + ")");
    }
}

TEST_F(BinScans, RejectBinsAndContainers)
{
    Make(0, false);
    others_->Activated = true;
    others_->ActivateBinScan = true;
    others_->GetBin(7)->CounterCurrent = 0;  // the full limit is labelled word 11, 0 here
    Scan("Bin RA7");
    EXPECT_EQ(TakeCommand(), "UR 7");
    EXPECT_EQ(condition_, "Ready");
    ASSERT_EQ(Jobs().size(), 1u);
    EXPECT_NE(Jobs()[0].find("\"PBAGRA7\""), std::string::npos);
    // At end lot, with good bins to be scanned first, a reject scan waits for them.
    barcode_->DisplayBinCategoryInfoAtEndLotBinScan = true;
    stBinBarcode good;
    good.BinName = "12";
    good.Category = 1;
    barcode_->AddPendingBin(false, good);
    barcode_->SetEndLotState();
    Scan("Bin RA8");  // RA7's empty bag is labelled and cleared already
    EXPECT_EQ(TakeCommand(), "");
    EXPECT_EQ(ShownBoxes(), std::vector<std::string>{"Bin Scan RA | Good Bin exists in list "
                                                     "!!\r\nPlease finish scan Good Bin first "
                                                     "before proceed to reject bin scan!!"});
    barcode_->ResetForNewLot();
    // Containers: the high-yield blocks switched on; number 33 is refused.
    form_->PLCHYBDB->Activated = true;
    Scan("Can H33");
    EXPECT_EQ(condition_, "HYB Barcode problem (1)");
    EXPECT_EQ(ShownBoxes(), std::vector<std::string>{"Printer | Problem with container barcode "
                                                     "(=0 or >32)!\nPlease check container "
                                                     "barcode."});
    form_->PCPLC->MachineStopped = false;  // containers are labelled while running too
    Scan("Can H4");
    EXPECT_EQ(TakeCommand(), "UH 4");
    EXPECT_EQ(condition_, "Ready");
}

TEST_F(BinScans, MultiBinCodesThatDoNotReadAreRefused)
{
    Make(0, false);
    Scan("MBinA12-3");
    EXPECT_EQ(TakeCommand(), "UM 1203");
    for (const char* bad :
         {"MBinA", "MBinAx-3", "MBinA0-3", "MBinA12-", "MBinA9999-1", "MBinA12-3-4"}) {
        Scan(bad);
        EXPECT_EQ(TakeCommand(), "") << bad;
        const auto boxes = ShownBoxes();
        ASSERT_EQ(boxes.size(), 1u) << bad;
        EXPECT_EQ(boxes[0].rfind("Bin Barcode Scanner - MultiBin | Invalid multi-bin barcode", 0),
                  0u);
    }
}

// A full multi-bin read twice in one go from the handheld reader: one "UM", no refusal box for
// a second one; once units have been sorted since, the next scan of it clears again.
TEST_F(BinScans, AMultiBinScannedTwiceIsClearedOnceUntilUnitsAreSortedAgain)
{
    Make(0, false);
    SortedInLot(40);
    ScanOnTheLine("MBinA12-3|MBinA12-3");
    EXPECT_EQ(TakeCommand(), "UM 1203");
    EXPECT_TRUE(ShownBoxes().empty());
    ScanOnTheLine("MBinA12-3");
    EXPECT_EQ(TakeCommand(), "") << "nothing sorted since its clear";
    ScanOnTheLine("MBinA12-4");
    EXPECT_EQ(TakeCommand(), "UM 1204") << "another multi-bin";
    SortedInLot(41);
    ScanOnTheLine("MBinA12-3");
    EXPECT_EQ(TakeCommand(), "UM 1203");
    EXPECT_TRUE(ShownBoxes().empty());
}

// An other-reject bin whose full limit (label word 11) is 0 is full when empty: its empty bag is
// labelled once; read twice it gets one label and one clear, and the next bag, once a unit is
// in it, is labelled again.
TEST_F(BinScans, AnEmptyBagScannedTwiceGetsOneLabelAndTheNextBagItsOwn)
{
    Make(0, false);
    others_ = std::make_unique<COtherRejectBinSorter>(100);
    others_->Activated = true;
    others_->ActivateBinScan = true;
    ScanOnTheLine("Bin RA99|Bin RA99");
    EXPECT_EQ(Jobs().size(), 1u);
    EXPECT_EQ(TakeCommand(), "UR 99");
    ScanOnTheLine("Bin RA99");
    EXPECT_EQ(Jobs().size(), 1u);
    EXPECT_EQ(TakeCommand(), "");
    others_->GetBin(99)->CounterCurrent = 3;
    ScanOnTheLine("Bin RA99");
    EXPECT_EQ(Jobs().size(), 2u);
    EXPECT_EQ(TakeCommand(), "UR 99");
    EXPECT_TRUE(ShownBoxes().empty());
}

// The settings file takes nothing now: the bag's record cannot be made durable, so its label
// does not go out (a kill during it would leave no trace, and the rescan would print a second);
// once the file takes writes again the scan labels and clears.
TEST_F(BinScans, ALabelWhoseRecordCannotBeMadeDurableIsRefused)
{
    Make(0, false);
    sorter_->GetBin(7)->CounterCurrent = 100;
    ASSERT_TRUE(registry::Store::Flush());
    kvtest::WriteLockHolder lock(registry::Store::FileName());
    ASSERT_TRUE(lock.Holding());
    Scan("Bin 7");
    EXPECT_TRUE(Jobs().empty());
    EXPECT_EQ(TakeCommand(), "");
    EXPECT_EQ(condition_, "Printing refused");
    EXPECT_EQ(ShownBoxes(),
              std::vector<std::string>{
                  "Bin Bag Label | The bag's record could not be stored in the settings file, so "
                  "its label is not printed.\r\nPlease check the settings file's disk, then scan "
                  "the bin again."});
    lock.Release();
    Scan("Bin 7");
    EXPECT_EQ(Jobs().size(), 1u);
    EXPECT_EQ(TakeCommand(), "US 7");
    EXPECT_EQ(condition_, "Ready");
    EXPECT_TRUE(ShownBoxes().empty());
}

TEST(BinBarcode, LabelsEscapeTheirFieldsAndLeaveOutWhatTheSwitchesSay)
{
    CBinBarcode b("", "");
    EXPECT_EQ(CBinBarcode::EscapeField("A\"B\\C\x1b\r\nD"), "A\\\"B\\\\CD");
    CBinBarcode::LabelFields f{"H", "TYPE", "", "P3", "12", "GRP", "", "L1", 57};
    b.PrintHeaderWithQty = false;
    const AnsiString bag = b.BuildLabel(CBinBarcode::Layout::BinBag, f);
    EXPECT_EQ(bag.find("Quantity"), std::string::npos);
    EXPECT_NE(bag.find("\"TYPE@P3@12@GRP@L1\""), std::string::npos) << "the payload keeps it";
    EXPECT_NE(bag.find("\"P3 --> 57\""), std::string::npos);
    EXPECT_NE(bag.find("\"PBAGP3\""), std::string::npos);
    f.type2 = "MORE";
    f.brightness2 = "TWO";
    const AnsiString two = b.BuildLabel(CBinBarcode::Layout::BinBagTwoLine, f);
    EXPECT_EQ(two.find("MORE\""), std::string::npos) << "only the first lines";
    EXPECT_NE(two.find("\"TYPEMORE@P3@12@GRPTWO@L1\""), std::string::npos);
    const AnsiString container = b.BuildLabel(CBinBarcode::Layout::ContainerBag, f);
    EXPECT_NE(container.find(",\"@P3@"), std::string::npos) << "an empty first field";
    // Plain labels end with the symbol line directly followed by the end piece.
    const AnsiString plain = b.BuildLabel(CBinBarcode::Layout::Bin, f);
    EXPECT_EQ(plain.substr(plain.size() - 9), "@L1\"\nP1\nN");
    EXPECT_FALSE(b.PrintBinLabel(false, "H", "T", "1", 1, "G", "L", 0)) << "no printer";
}

TEST(BinBarcode, ScanListAndManualFlags)
{
    CBinBarcode b("", "");
    stBinBarcode r;
    r.BinName = "12";
    b.AddPendingBin(false, r);
    b.AddPendingBin(false, r);
    ASSERT_EQ(b.PendingBinList.Count(), 1);
    EXPECT_EQ(b.PendingBinList.Strings(0), "BIN 12");
    EXPECT_EQ(b.AreGroupBinsScanned(nullptr), 0) << "category 0 is a good bin";
    b.RemoveScannedBin("13", nullptr, false);
    EXPECT_FALSE(b.IsScanListEmpty());
    b.RemoveScannedBin("12", nullptr, false);
    EXPECT_TRUE(b.IsScanListEmpty());
    EXPECT_EQ(b.PendingBinList.Count(), 0);
    EXPECT_EQ(b.AreGroupBinsScanned(nullptr), 1);
    b.SetManualScanBin(257, true);
    EXPECT_FALSE(b.IsManualScanBin(257));
    b.SetManualScanBin(0, true);
    EXPECT_TRUE(b.IsManualScanBin(0));
    b.ResetForNewLot();
    EXPECT_FALSE(b.IsManualScanBin(0));
    EXPECT_TRUE(b.AllowMachineToRun);
}

}  // namespace

// ---- Bin slips: the five scans with the slip printer simulator and the test PostgreSQL server,
// and the wait for the tester's bin grouping.

namespace {

constexpr const char* kSlipTemplate =
    "N\r\nA10,10,0,2,1,1,N,\"<lot_no> <grouping_1>/<grouping_2>\"\r\n"
    "A10,40,0,2,1,1,N,\"<base_part> <machine_id> BIN <num> QTY <bin_qty> BAG <no>\"\r\n"
    "B10,70,0,1,2,4,60,N,\"<BS.LotNoGrouping;BasePart;Qty;Bag>\"\r\n"
    "A10,140,0,1,1,1,N,\"<curr_datetime>|<sql_datetime>\"\r\nP1\r\n";

}  // namespace

class BinSlipScans : public BinScans {
protected:
    void SetUp() override
    {
        admin_ = kvtest::FreshFactoryTables(kvtest::Server::PostgreSQL);
        if (!admin_) GTEST_SKIP() << "no test PostgreSQL server";
        kvtest::WriteTextFile("BinSlip\\Template\\BinSlipSummaryTemplate.prn", kSlipTemplate);
        Make(0, false);
        slip_ = form_->BinSlipFeature.get();
        slip_->ActivateBinSlip = true;
        slip_->BinSlipBarcodePrinterName = printer_->PrinterName();
        slip_->TestServerFilePath = "server\\test\\";
        slip_->SetSorters({sorter_.get(), others_.get(), cans_.get(), vision_.get()});
        slip_->SetBinSlipReprintFilename("LOT7_20261227.txt");
        slip_->SetBinSlipReuploadFilename("LOT7_20261227.txt");
        kvtest::UseTestServer(slip_->SqlServer());
        TBinScanLinks& l = form_->BinScanLinks;
        l.BinSlipActivated = [this] { return slip_->ActivateBinSlip; };
        l.HighYieldBinSorter = [this] { return cans_.get(); };
        l.VisionRejectBinSorter = [this] { return vision_.get(); };
        l.BinSlipCountdown = [this] { return &countdown_; };
        TGlobalVariable& g = *form_->GlobalVar;
        g.StartLotNo = "LOT7";
        g.TimeStampStartLot = "20261227";
        g.BasePart = "BP-1";
        g.MachineID = "MC01";
        sorter_->SetBinGrouping(12, 0, 0, "G12");
        sorter_->SetBinGrouping(12, 0, 1, "R12");
    }
    // Every scan at 2026-12-27 10:30:00.
    void Scan(const std::string& barcode)
    {
        clock_.SetNow(46383.0 + (10.0 + 30.0 / 60) / 24);
        BinScans::Scan(barcode);
    }
    // The slip as the template makes it for bin 12 at 10:30.
    static std::string Slip(const std::string& qty, const std::string& bag,
                            const std::string& bin = "12", const std::string& g = "G12/R12")
    {
        const std::string g1 = g.substr(0, g.find('/'));
        return "N\r\nA10,10,0,2,1,1,N,\"LOT7 " + g + "\"\r\nA10,40,0,2,1,1,N,\"BP-1 MC01 BIN " +
               bin + " QTY " + qty + " BAG " + bag + ">\"\r\nB10,70,0,1,2,4,60,N,\"BS.LOT7" + g1 +
               ";BP-1;" + qty + ";" + bag + "\"\r\nA10,140,0,1,1,1,N,\"2026-12-27 10:30|" +
               "27/12/2026 10:30:00 AM\"\r\nP1\r\n";
    }
    std::vector<std::string> Rows()
    {
        return kvtest::JoinedRows(*admin_,
                                  "SELECT LotNo, GroupingNo, RejectUnits, HardBin, "
                                  "Quantity, BagNo FROM BinSlipInfo ORDER BY Id");
    }
    void ServerGone() { kvtest::ServerGone(slip_->SqlServer()); }
    void ServerBack() { kvtest::ServerBack(slip_->SqlServer()); }

    std::unique_ptr<kvtest::Admin> admin_;
    CBinSlip* slip_ = nullptr;
    std::unique_ptr<CHighYieldBinSorter> cans_ = std::make_unique<CHighYieldBinSorter>(40);
    std::unique_ptr<CVisionRejectBinSorter> vision_ = std::make_unique<CVisionRejectBinSorter>(8);
    vcl::TLabel countdown_{nullptr};
};

TEST_F(BinSlipScans, AFullBinPrintsItsSlipStoresItsRowAndIsCleared)
{
    sorter_->GetBin(12)->CounterCurrent = 100;
    Scan("Bin 12");
    ASSERT_EQ(Jobs(), std::vector<std::string>{Slip("100", "1")});
    EXPECT_EQ(TakeCommand(), "US 12");
    EXPECT_EQ(condition_, "Ready");
    EXPECT_EQ(panel_, "12|G12|100");
    EXPECT_EQ(sorter_->GetBin(12)->BagNo, 1);
    EXPECT_EQ(Rows(), std::vector<std::string>{"LOT7;G12;R12;12;100;1;"});
    EXPECT_EQ(
        kvtest::ReadTextFile("BinSlip\\BinSlipPrnFile\\LOT7_20261227_Bin.12_Bag.1_Qty.100.prn"),
        Slip("100", "1"));
    const std::string reprint = kvtest::ReadTextFile("BinSlip\\BinSlipReprint\\LOT7_20261227.txt");
    EXPECT_NE(reprint.find("\r\nLOT7\tG12\tR12\tBP-1\t27/12/2026 10:30:00 AM\tMC01\t12\t100\t1\t"
                           "MC01\tBS.LOT7G12;BP-1;100;1\tLOT7_20261227_Bin.12_Bag.1_Qty.100.prn\t"
                           "\r\n"),
              std::string::npos)
        << reprint;
    EXPECT_TRUE(ShownBoxes().empty());

    // Below the limit outside the end lot: nothing, and the bag number stays.
    ClearSeen(12);
    sorter_->GetBin(12)->CounterCurrent = 99;
    Scan("Bin 12");
    EXPECT_EQ(condition_, "Cannot print: Requested bin qty < bin full limit");
    EXPECT_EQ(sorter_->GetBin(12)->BagNo, 1);
    EXPECT_EQ(TakeCommand(), "");

    // A printer that cannot be reached: the bag number back, the count kept, no row.
    sorter_->GetBin(12)->CounterCurrent = 100;
    slip_->BinSlipBarcodePrinterName = "socket://127.0.0.1:1";
    Scan("Bin 12");
    EXPECT_EQ(condition_, "Printing problem");
    EXPECT_EQ(sorter_->GetBin(12)->BagNo, 1);
    EXPECT_FALSE(FileExists("BinSlip\\BinSlipReupload\\LOT7_20261227.txt"));
    EXPECT_EQ(TakeCommand(), "");
    const std::vector<std::string> boxes = ShownBoxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(),
              "Barcode Printer Connection | Problem with printer connection ! "
              "Please check with the printer's setting and the printer.");
    EXPECT_EQ(Rows().size(), 1u);
}

TEST_F(BinSlipScans, TheRowKeepsTheTimeOfDayOfAnAfternoonOrAfterMidnightScan)
{
    // The slip sends the scan's time with AM/PM; the row holds it on the 24-hour clock.
    const std::pair<double, const char*> times[] = {
        {0.625, "2026-12-27 15:00:00"},      // 03:00:00 PM
        {0.0078125, "2026-12-27 00:11:15"},  // 12:11:15 AM
        {0.515625, "2026-12-27 12:22:30"},   // 12:22:30 PM
        {0.875, "2026-12-27 21:00:00"},      // 09:00:00 PM
    };
    std::vector<std::string> expected;
    for (const auto& [time, stored] : times) {
        sorter_->GetBin(12)->CounterCurrent = 100;
        clock_.SetNow(46383.0 + time);
        BinScans::Scan("Bin 12");
        ASSERT_EQ(TakeCommand(), "US 12") << stored;
        ClearSeen(12);  // the next scan is of the bin's next bag
        expected.push_back(std::string(stored) + ";");
    }
    EXPECT_EQ(kvtest::JoinedRows(*admin_, "SELECT TimeCreated FROM BinSlipInfo ORDER BY Id"),
              expected);
    EXPECT_TRUE(ShownBoxes().empty());
}

TEST_F(BinSlipScans, ARowTheServerMissesWaitsAndGoesInOnTheNextPass)
{
    ServerGone();
    sorter_->GetBin(12)->CounterCurrent = 150;
    Scan("Bin 12");
    EXPECT_EQ(Jobs().size(), 1u) << "printed before the database is tried";
    EXPECT_EQ(TakeCommand(), "US 12") << "cleared all the same";
    EXPECT_EQ(ShownBoxes(),
              std::vector<std::string>{"Connect Sql Server | Fail To Connect To Sql Server."});
    EXPECT_EQ(kvtest::ReadTextFile("BinSlip\\BinSlipReupload\\LOT7_20261227.txt"),
              "LotNo\tMachineID\tGroupingNo\tRejectUnits\tBasePart\tTimeCreated\tHardBin\t"
              "Quantity\tBagNo\t\r\nLOT7\tMC01\tG12\tR12\tBP-1\t27/12/2026 10:30:00 AM\t12\t150\t"
              "1\t\r\n");
    ServerBack();
    slip_->ReuploadPendingRecords();
    EXPECT_TRUE(ShownBoxes().empty());
    EXPECT_EQ(Rows(), std::vector<std::string>{"LOT7;G12;R12;12;150;1;"});
    EXPECT_FALSE(FileExists("BinSlip\\BinSlipReupload\\LOT7_20261227.txt"));
}

TEST_F(BinSlipScans, RejectBinsAndContainersCarryTheirOwnBinAndCommand)
{
    others_->Activated = true;
    others_->ActivateBinScan = true;
    others_->GetBin(7)->SetBinGrouping(0, "OR-A");
    Scan("Bin RA7");  // limit word 11 is 0: full
    ASSERT_EQ(Jobs().size(), 1u);
    EXPECT_EQ(TakeCommand(), "UR 7");
    // No hard bin for a reject bin; an empty grouping 2 is stored as NULL.
    EXPECT_EQ(Rows().back(), "LOT7;OR-A;NULL;NULL;0;1;");
    // Running: a reject bin is refused.
    form_->PCPLC->MachineStopped = false;
    Scan("Bin RA7");
    EXPECT_EQ(condition_, "Cannot scan: Machine not stopped!");
    EXPECT_EQ(TakeCommand(), "");
    form_->PCPLC->MachineStopped = true;
    dialogs.clear();
    // A container takes the bag number of the sorter bin mapped to it.
    form_->PLCHYBDB->Activated = true;
    form_->PLCHYBDB->SetDB88Word(4, 12);
    cans_->GetBin(4)->CounterCurrent = 7;
    cans_->SetBinQtyLimit(0);
    Scan("Can H4");
    EXPECT_EQ(TakeCommand(), "UH 4");
    EXPECT_EQ(sorter_->GetBin(12)->BagNo, 1);
    EXPECT_TRUE(
        FileExists("BinSlip\\BinSlipPrnFile\\LOT7_20261227_Bin.Can H4(Bin12)_Bag.1_Qty.7.prn"));
    // Mapped to nothing: silently nothing.
    form_->PLCHYBDB->SetDB88Word(5, 0);
    Scan("Can H5");
    EXPECT_EQ(TakeCommand(), "");
}

// Each slip scan's bag read twice in one go from the handheld reader: one slip, one stored
// row, one clear.
TEST_F(BinSlipScans, EachKindOfBagScannedTwiceInOneGoGetsOneSlipOneRowAndOneClear)
{
    const struct {
        const char* name;
        const char* scan;
        const char* command;
    } cases[] = {
        {"sorter bin", "Bin 12", "US 12"},
        {"other reject bin", "Bin RA7", "UR 7"},
        {"vision reject bin", "Bin V3", "UV 3"},
        {"container", "Can H4", "UH 4"},
    };
    sorter_->GetBin(12)->CounterCurrent = 100;
    others_->Activated = true;
    others_->ActivateBinScan = true;
    others_->GetBin(7)->CounterCurrent = 9;
    vision_->Activated = true;
    vision_->ActivateBinScan = true;
    vision_->GetBin(3)->CounterCurrent = 6;
    form_->PLCHYBDB->Activated = true;
    form_->PLCHYBDB->SetDB88Word(4, 12);
    cans_->GetBin(4)->CounterCurrent = 7;
    cans_->SetBinQtyLimit(0);
    size_t rows = Rows().size();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t jobs = printer_->Jobs().size();
        ScanOnTheLine(std::string(c.scan) + "|" + c.scan);
        EXPECT_EQ(Jobs().size(), jobs + 1) << "slips printed";
        EXPECT_EQ(Rows().size(), rows + 1) << "rows stored";
        EXPECT_EQ(TakeCommand(), c.command);
        EXPECT_TRUE(ShownBoxes().empty());
        rows = Rows().size();
    }
}

// A printer that read the slip and did not end the job (it reset the connection) may have
// printed it: the bag keeps its number, its row waits in the re-upload file, the bin is not
// cleared. After a restart (the program's lists gone, the bag's record read back) the rescan
// asks; No clears without a second slip, and the re-upload pass stores the one row. Yes on the
// next bag prints its slip again under the same bag number, and its row is stored once.
TEST_F(BinSlipScans, ASlipThatMayHavePrintedKeepsItsBagAndItsRowIsStoredOnce)
{
    const std::string ask =
        "Barcode Printer Connection | The label of bin 12 may not have come out: the program "
        "ended or the printer did not end the job; its count was not cleared.\r\nPrint the "
        "label again?";
    const auto restart = [&] {
        barcode_ = std::make_unique<CBinBarcode>(printer_->PrinterName(), "");
        barcode_->ActivateScanner = true;
        slip_->PendingRecords.clear();
    };
    for (const int answer : {vcl::IDNO, vcl::IDYES}) {
        SCOPED_TRACE(answer == vcl::IDNO ? "no" : "yes");
        const int bag = sorter_->GetBin(12)->BagNo + 1;
        const size_t jobs = printer_->Jobs().size();
        sorter_->GetBin(12)->CounterCurrent = 100;
        printer_->SetRefuse(true);
        Scan("Bin 12");
        EXPECT_EQ(condition_, "Printing problem");
        EXPECT_EQ(TakeCommand(), "");
        EXPECT_EQ(sorter_->GetBin(12)->BagNo, bag);
        EXPECT_NE(kvtest::ReadTextFile("BinSlip\\BinSlipReupload\\LOT7_20261227.txt")
                      .find("\t12\t100\t" + std::to_string(bag) + "\t\r\n"),
                  std::string::npos);
        ShownBoxes();
        printer_->SetRefuse(false);
        ASSERT_TRUE(registry::Store::Flush());
        restart();
        dialogs.answer(answer);
        Scan("Bin 12");
        EXPECT_EQ(ShownBoxes().front(), ask);
        EXPECT_EQ(TakeCommand(), "US 12");
        EXPECT_EQ(condition_, "Ready");
        const std::vector<std::string> taken = Jobs();
        ASSERT_EQ(taken.size(), jobs + (answer == vcl::IDYES ? 1 : 0)) << "slips printed";
        if (answer == vcl::IDYES) EXPECT_EQ(taken.back(), Slip("100", std::to_string(bag)));
        EXPECT_EQ(sorter_->GetBin(12)->BagNo, bag);
        slip_->ReuploadPendingRecords();
        EXPECT_TRUE(ShownBoxes().empty());
        ClearSeen(12);
    }
    EXPECT_EQ(Rows(),
              (std::vector<std::string>{"LOT7;G12;R12;12;100;1;", "LOT7;G12;R12;12;100;2;"}));
}

// A kill after the bag's record was marked printing and before its row was queued: the row is
// queued before the slip goes out, so a bag marked printing without its row never left. After
// the restart its rescan prints the slip again without asking, and its row is stored.
TEST_F(BinSlipScans, ABagMarkedPrintingWithoutItsRowIsPrintedAgainWithoutAsking)
{
    CBin& bin = *sorter_->GetBin(12);
    bin.CounterCurrent = 100;
    bin.SetBagNo(1);
    // As the slip's scan records it: Begun until its slip is with the printer.
    ASSERT_TRUE(barcode_->NoteBagPrinting(CBinBarcode::SortBag(12), 100, bin.CounterAccumulated));
    ASSERT_TRUE(registry::Store::Flush());
    barcode_ = std::make_unique<CBinBarcode>(printer_->PrinterName(), "");  // the restart
    barcode_->ActivateScanner = true;
    Scan("Bin 12");
    EXPECT_TRUE(ShownBoxes().empty());
    EXPECT_EQ(Jobs(), std::vector<std::string>{Slip("100", "1")});
    EXPECT_EQ(TakeCommand(), "US 12");
    EXPECT_EQ(condition_, "Ready");
    EXPECT_EQ(bin.BagNo, 1);
    EXPECT_EQ(Rows(), std::vector<std::string>{"LOT7;G12;R12;12;100;1;"});
    EXPECT_FALSE(FileExists("BinSlip\\BinSlipReupload\\LOT7_20261227.txt"));
}

TEST_F(BinSlipScans, TheWaitCountsDownThenAppliesTheTestersGrouping)
{
    slip_->TotalWaitTime = 2;
    slip_->SetTimerOnOff(true);
    kvtest::WriteTextFile("server\\test\\LOT7.txt",
                          "Lot LOT7\r\nBin Summary:\r\nBin\tGrouping\tCount\r\n12\tG-TEST\t100\r\n"
                          "****** End of Listing ******\r\n");
    form_->EnableBinSlipTimer(true);
    form_->binSlipTimer->OnTimer(form_.get());
    EXPECT_EQ(countdown_.Caption(), "2");
    EXPECT_EQ(slip_->BinSlipTimerCounter, 1);
    EXPECT_TRUE(form_->BinSlipTimerEnabled());
    {
        CBinSlip restarted;  // the count is in the registry at every tick
        EXPECT_EQ(restarted.BinSlipTimerCounter, 1);
    }
    form_->binSlipTimer->OnTimer(form_.get());
    EXPECT_FALSE(form_->BinSlipTimerEnabled());
    EXPECT_FALSE(slip_->TimerOnOff);
    EXPECT_EQ(slip_->BinSlipTimerCounter, 0);
    EXPECT_EQ(countdown_.Caption(), "");
    EXPECT_TRUE(ShownBoxes().empty());
    EXPECT_EQ(sorter_->GetBin(12)->GetBinGrouping(0), "G-TEST");
    EXPECT_EQ(sorter_->GetBin(12)->BinName, "G-TEST");
}

TEST_F(BinSlipScans, AMissingGroupingFileIsAskedForThreeTimes)
{
    slip_->TotalWaitTime = 0;  // the first tick ends the wait
    slip_->SetTimerOnOff(true);
    form_->EnableBinSlipTimer(true);
    form_->binSlipTimer->OnTimer(form_.get());
    const std::string box =
        "Retrieve Test Bin Grouping | Attempt to retrieve Test Bin Grouping "
        "Failed.\r\nFile: server\\test\\LOT7.txt\r\nDo you want to retry? "
        "Retry Count : ";
    EXPECT_EQ(ShownBoxes(), (std::vector<std::string>{box + "0", box + "1", box + "2"}));
    EXPECT_EQ(slip_->TestGroupingFilename, "BinGrouping.txt");
    EXPECT_FALSE(form_->BinSlipTimerEnabled());
}

// The bin slip's give-up inside another step's wait (a bag's label before its clear): nothing
// asks for its end of lot again, so it is owed, with no box, and the lot ends once when the
// label is done.
TEST_F(BinSlipScans, AGiveUpInsideABagsLabelEndsTheLotOnceTheLabelIsDone)
{
    TfrmStartLot startLot(nullptr);
    kvtest::ScopedGlobal<TfrmStartLot> made(frmStartLot, &startLot);
    int ends = 0;
    startLot.EndLotLinks.CloseTcpTestDatalogs = [&] { ++ends; };
    slip_->TotalWaitTime = 0;
    slip_->SetTimerOnOff(true);
    form_->EnableBinSlipTimer(true);
    {
        const station::MotionHold printing("the label and clear of bag S12");
        form_->binSlipTimer->OnTimer(form_.get());
        vcl::Application->ProcessMessages();
        EXPECT_EQ(ends, 0) << "the lot ended inside the label";
        EXPECT_TRUE(station::MotionOwes("end lot"));
    }
    vcl::Application->ProcessMessages();
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(station::MotionOwes("end lot"));
    for (const std::string& box : ShownBoxes())
        EXPECT_EQ(box.find("Unable to perform"), std::string::npos) << box;
}
