// The variant main window's handheld scans, from the handheld reader's simulator over a serial
// line: the label each scan prints (EPL2, to the printer simulator), the clear it sends the soft
// PLC, the condition it leaves, the re-assignment window its bin closes, the previous lot's
// trolley record and the high-yield containers' counts in DB84.
#include "core/StringTable.h"
#include "dblink/BinBarcode.h"
#include "links/scan/CommHandheldScanner.h"
#include "machinelog/TrolleyExchangeForm.h"
#include "model/Bin.h"
#include "model/BinSorter.h"
#include "model/OtherRejectBin.h"
#include "model/OtherRejectBinSorter.h"
#include "model/ReassignBin.h"
#include "model/ReassignBinR61AB.h"
#include "platform/rtl/Strings.h"
#include "platform/serial/ComDevice.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "plc/PCPLC.h"
#include "plc/PLCHYBDB.h"
#include "sim/handheld/HandheldSim.h"
#include "sim/printer/PrintServer.h"
#include "tests/plc/SoftPlcFixture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/MovingClock.h"
#include "tests/support/PtyPair.h"
#include "tests/support/TestHome.h"
#include "ui/main/HandheldScans.h"
#include "ui/main/PrintBin.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr unsigned kPort = 23;

// The shared bin labels' goldens (the layouts are the bin barcode's, the same in both programs).
std::string LabelGolden(const std::string& name)
{
    std::ifstream in(kvtest::SourceDir() + "/tests/ui/main/golden/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class VariantHandheldScans : public SoftPlcFixture {
protected:
    VariantHandheldScans()
        : sim_(pty_.FarFd()),
          scanner_(nullptr),
          printerA_(printersim::PrintServer::Options{}),
          printerB_(printersim::PrintServer::Options{}),
          barcode_(printerA_.PrinterName(), "")
    {
        const std::string device = pty_.DevicePath();
        serial::SetComDeviceResolver(
            [device](unsigned n) { return n == kPort ? device : std::string(); });
        scans_.Bind(scanner_);
        // The last scan of each turn is one no family takes: it tells the turn has arrived.
        scanner_.OnInvalidMsg = [this](vcl::TObject*, AnsiString) { ++turns_; };
        EXPECT_TRUE(scanner_.OpenConnection(kPort, "9600,n,8,1", CommDeviceRS232::fcKeep));

        barcode_.ActivateScanner = true;
        sorter_.SetBinQtyLimit(100);
        for (unsigned b : {7u, 12u, 69u}) sorter_.GetBin(b)->SetBinName("G" + IntToStr(int(b)));
        others_.Activated = true;
        pcplc_.MachineStopped = true;
        THandheldScanLinks& l = scans_.Links;
        l.BinBarcode = [this] { return &barcode_; };
        l.PLCLink = [this] { return &pcplc_; };
        l.Messages = [this] { return &messages_; };
        l.HighYieldBlock = [this] { return hyb_.get(); };
        l.MachineType = [this] { return machineType_; };
        l.ChipType = [this] { return chipType_; };
        l.MainLotNumber = [] { return AnsiString("MAINLOT"); };
        l.BinSorter = [this] { return &sorter_; };
        l.OtherRejectBinSorter = [this] { return &others_; };
        l.MachineID = [] { return AnsiString("KV-01"); };
        l.HostLotID = [](int side) { return AnsiString(side == 1 ? "LOT\"A\\1" : "LOTB"); };
        l.IssueDadudoCommand = [this](const AnsiString& s) { requeries_.push_back("dadudo " + s); };
        l.CloseReassignment = [](int drawer, int bin) { CloseReassignmentOfDrawer(drawer, bin); };
        l.RetestRejectBinByScan = [this](const AnsiString& code, const AnsiString& side) {
            retests_.push_back(code + " " + side);
        };
        l.SetCondition = [this](const AnsiString& t) { condition_ = t; };
        l.ShowLastScan = [this](const TLastScan& s) {
            panel_ = s.BinNo + "|" + s.Group + "|" + s.Qty;
        };
        l.PrevLotMemo = [this] { return printBin_.MemoBinInfo; };
        l.PendingMemo = [this] { return printBin_.MemoBinInfo; };
        l.ClosePrintBinDialog = [this] { ++dialogClosed_; };
    }
    ~VariantHandheldScans() override
    {
        scanner_.CloseConnection();
        serial::SetComDeviceResolver({});
        frmReassignBin = nullptr;
        frmReassignBinR61AB = nullptr;
    }

    // The scans over the line, handled when this returns; the soft PLC then takes the command.
    void Scan(const std::string& scans)
    {
        condition_.clear();
        panel_.clear();
        const int before = turns_;
        ASSERT_EQ(sim_.Execute("SCANS " + scans + "|END").rfind("OK", 0), 0u);
        ASSERT_TRUE(kvtest::SpinUntil([&] { return turns_ > before; }));
        Scans(2);
    }
    // The printer's jobs once it has at least `expected` of them.
    std::vector<std::string> Jobs(printersim::PrintServer& printer, size_t expected = 0)
    {
        if (expected) printer.WaitForConnections(int(expected));
        return printer.Jobs();
    }
    std::vector<std::string> Commands()
    {
        std::vector<std::string> out;
        for (const std::string& entry : Log())
            if (entry.rfind("MAILBOX U", 0) == 0) out.push_back(entry.substr(8));
        return out;
    }
    std::vector<std::string> Captions() const
    {
        std::vector<std::string> out;
        for (const vcl::DialogBox& b : dialogs_.boxes()) out.push_back(b.caption);
        return out;
    }

    vcl::ScriptedDialogs dialogs_;
    kvtest::PtyPair pty_;
    handheldsim::Handheld sim_;
    TCommHandheldScanner scanner_;
    printersim::PrintServer printerA_, printerB_;
    CBinBarcode barcode_;
    CStringTable messages_;
    TPCPLC pcplc_;
    CBinSorter sorter_{128};
    COtherRejectBinSorter others_{400};
    std::unique_ptr<CPLCHYBDB> hyb_;
    TTfrmPrintBin printBin_{nullptr};
    THandheldScans scans_;
    int machineType_ = 0;
    AnsiString chipType_ = "CHIP-X";
    int turns_ = 0;
    AnsiString condition_, panel_;
    std::vector<AnsiString> requeries_, retests_;
    int dialogClosed_ = 0;
};

TEST_F(VariantHandheldScans, SortBinScansGiveTheirLabelClearAndCondition)
{
    struct Case {
        const char* name;
        int machineType;
        bool running, manual, endLot;
        unsigned count;  // the scanned bin's current count; the limit is 100
        const char* scan;
        const char* golden;  // "" for no label, "*" for a label not compared
        const char* command;
        const char* condition;
        const char* panel;
        const char* box;  // the caption of the box shown, "" for none
    };
    const Case cases[] = {
        {"full", 0, false, false, false, 100, "Bin A7", "binbag_7.prn", "US 7", "Ready", "7|G7|100",
         ""},
        {"drawer A lettered", 2, false, false, false, 150, "Bin A7", "binbag_A7.prn", "US 7",
         "Ready", "A7|G7|150", ""},
        {"one below", 0, false, false, false, 99, "Bin A7", "", "",
         "Cannot print: Requested bin qty < bin full limit", "", ""},
        {"below but flagged", 0, false, true, false, 5, "Bin A7", "*", "US 7", "Ready", "7|G7|5",
         ""},
        {"running, flagged", 0, true, true, false, 100, "Bin A7", "", "",
         "Cannot scan: Machine not stopped!", "", "Bin Barcode Scanner - Manual Scan"},
        {"running end lot", 0, true, false, true, 100, "Bin A7", "", "",
         "Cannot scan: Machine not stopped, endlot!", "", "Bin Barcode Scanner - End Lot"},
        {"running as if stopped", 0, true, false, false, 100, "Bin A7", "binbag_7.prn", "US 7",
         "Ready", "7|G7|100", ""},
        {"end lot below limit", 0, false, false, true, 5, "Bin A7", "bin_7.prn", "US 7", "Ready",
         "7|G7|5", ""},
        {"B on type 2", 2, false, false, false, 100, "Bin B5", "*", "US 69", "Ready", "B5|G69|100",
         ""},
        {"D running on type 2, flagged", 2, true, true, false, 100, "Bin D5", "", "",
         "Cannot scan: Machine not stopped!", "", "BinD Barcode Scanner - Manual Scan"},
        {"B on type 0", 0, false, false, false, 100, "Bin B5", "", "", "", "", ""},
        {"no number", 0, false, false, false, 100, "Bin X12", "", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        machineType_ = c.machineType;
        pcplc_.MachineStopped = !c.running;
        const unsigned bin = c.scan[4] == 'A' ? 7 : 69;
        sorter_.GetBin(bin)->CounterCurrent = c.count;
        barcode_.ResetForNewLot();
        barcode_.SetManualScanBin(bin, c.manual);
        if (c.endLot) {
            stBinBarcode r;
            r.BinName = "7";
            barcode_.AddPendingBin(r);
            barcode_.SetEndLotState();
        }
        dialogs_.clear();
        const size_t jobs = printerA_.Jobs().size();
        const size_t commands = Commands().size();
        Scan(c.scan);
        const std::vector<std::string> printed = Jobs(printerA_, *c.golden ? jobs + 1 : 0);
        ASSERT_EQ(printed.size(), jobs + (*c.golden ? 1 : 0));
        if (*c.golden && std::string(c.golden) != "*")
            EXPECT_EQ(printed.back(), LabelGolden(c.golden));
        const std::vector<std::string> sent = Commands();
        if (*c.command) {
            ASSERT_EQ(sent.size(), commands + 1);
            EXPECT_EQ(sent.back(), c.command);
        } else {
            EXPECT_EQ(sent.size(), commands);
        }
        EXPECT_EQ(condition_, c.condition);
        EXPECT_EQ(panel_, c.panel);
        EXPECT_EQ(Captions(),
                  *c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{});
        if (std::string(c.condition) == "Ready" && !c.endLot) {
            EXPECT_FALSE(barcode_.IsManualScanBin(bin));
        }
        if (c.endLot && !c.running) {
            EXPECT_TRUE(barcode_.IsScanListEmpty());
            EXPECT_EQ(dialogClosed_, 1);
        }
    }
}

TEST_F(VariantHandheldScans, ABinWithoutItsDefinitionIsAskedAgainOverItsLinkAndScanned)
{
    struct Case {
        int machineType;
        bool qmHost, dunmir;
        const char* scan;
        const char* requery;
        const char* command;
    };
    const Case cases[] = {
        {0, false, false, "Bin A20", "dadudo mainform->scanner", "US 20"},
        {0, true, false, "Bin C20", "tcp dadudo mainform->scanner", "US 20"},
        {1, true, true, "Bin B20", "tcp dunmir mainform->scannerB", "US 84"},
        {2, false, false, "Bin D20", "dadudo mainform->scannerD/R61AB", "US 84"},
    };
    scans_.Links.IssueTcpDadudoCommand = [this](const AnsiString& s) {
        requeries_.push_back("tcp dadudo " + s);
    };
    scans_.Links.IssueTcpDunmirCommand = [this](const AnsiString& s) {
        requeries_.push_back("tcp dunmir " + s);
    };
    bool qmHost = false, dunmir = false;
    scans_.Links.QmHostActivated = [&qmHost] { return qmHost; };
    scans_.Links.DunmirFormat = [&dunmir] { return dunmir; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scan);
        machineType_ = c.machineType;
        qmHost = c.qmHost;
        dunmir = c.dunmir;
        requeries_.clear();
        // The last case's clear read back (the bins took the reset), then full again.
        for (unsigned n : {20u, 84u}) {
            sorter_.GetBin(n)->SetCurrentCounter(0);
            sorter_.GetBin(n)->CounterCurrent = 100;
        }
        const size_t commands = Commands().size();
        Scan(c.scan);
        EXPECT_EQ(requeries_, std::vector<AnsiString>{c.requery});
        ASSERT_EQ(Commands().size(), commands + 1);
        EXPECT_EQ(Commands().back(), c.command);
        EXPECT_EQ(condition_, "Ready");
    }
    // The twin machine's side B: bin 20 + 64 counts, bin 20 names, host-link side 2's lot.
    sorter_.GetBin(20)->SetBinName("G20");
    machineType_ = 1;
    sorter_.GetBin(84)->SetCurrentCounter(0);  // the last clear read back
    sorter_.GetBin(84)->CounterCurrent = 100;
    Scan("Bin B20");
    EXPECT_EQ(panel_, "B20|G20|100");
    const std::vector<std::string> printed = Jobs(printerA_, 5);
    ASSERT_EQ(printed.size(), 5u);
    EXPECT_NE(printed.back().find("\"LOTB\""), std::string::npos);
    // While the machine runs, the missing definition refuses the scan.
    sorter_.GetBin(20)->SetBinName("");
    pcplc_.MachineStopped = false;
    dialogs_.clear();
    Scan("Bin B20");
    EXPECT_EQ(Captions(),
              std::vector<std::string>{"BinB Barcode Scanner - Bin Definition Missing"});
    EXPECT_EQ(condition_, "Cannot scan: Machine not stopped, requery!");
}

TEST_F(VariantHandheldScans, AtTheEndOfALotARejectBinWaitsForTheGoodBins)
{
    barcode_.DisplayBinCategoryInfoAtEndLotBinScan = true;
    sorter_.GetBin(12)->BinType = 2;
    sorter_.GetBin(7)->BinType = 1;
    stBinBarcode good, reject;
    good.BinName = "7";
    reject.BinName = "12";
    reject.Category = 2;
    barcode_.AddPendingBinWithCategory(good, false);
    barcode_.AddPendingBinWithCategory(reject, true);
    barcode_.SetEndLotState();
    printBin_.MemoBinInfo->Lines()->Clear();
    for (int i = 0; i < barcode_.GetPendingBinList().Count(); ++i)
        printBin_.MemoBinInfo->Lines()->Add(barcode_.GetPendingBinList()[i]);
    Scan("Bin A12");
    EXPECT_EQ(Captions(), std::vector<std::string>{"Bin Scan A"});
    EXPECT_TRUE(Commands().empty());
    Scan("Bin A7");
    Scan("Bin A12");
    EXPECT_EQ(Commands(), (std::vector<std::string>{"US 7", "US 12"}));
    EXPECT_TRUE(barcode_.IsScanListEmpty());
    EXPECT_EQ(dialogClosed_, 1);
}

TEST_F(VariantHandheldScans, SideBPrintsOnPrinterBAndLongTextsTakeTwoLines)
{
    machineType_ = 2;
    barcode_.PrinterName2 = printerB_.PrinterName();
    sorter_.GetBin(69)->CounterCurrent = 100;
    chipType_ = "CHIPTYPE-0123456789";  // 19 characters
    Scan("Bin B5");
    const std::vector<std::string> b = Jobs(printerB_, 1);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_TRUE(Jobs(printerA_).empty());
    // Side B of type 2: the main window's lot number; the type split after character 15.
    EXPECT_NE(b[0].find("\"MAINLOT\""), std::string::npos);
    EXPECT_NE(b[0].find("\"CHIPTYPE-012345\""), std::string::npos);
    EXPECT_NE(b[0].find("\"6789\""), std::string::npos);
    EXPECT_NE(b[0].find("\"PBAGB5\""), std::string::npos);

    // Printer B refusing: its own caption, nothing cleared. The first scan's clear was read back
    // (the bin took the reset), and the bin is full again.
    sorter_.GetBin(69)->SetCurrentCounter(0);
    sorter_.GetBin(69)->CounterCurrent = 100;
    printerB_.SetRefuse(true);
    const size_t commands = Commands().size();
    Scan("Bin B5");
    EXPECT_EQ(Captions(), std::vector<std::string>{"Barcode Printer B Connection"});
    EXPECT_EQ(condition_, "Printing problem");
    EXPECT_EQ(Commands().size(), commands);
}

TEST_F(VariantHandheldScans, TheEmptiedBinsScanClosesTheReassignmentWindowThatWaitsForIt)
{
    machineType_ = 2;
    MovingClock clock;  // the window's settle pause passes at once
    TfrmReassignBin drawerA(nullptr);
    TfrmReassignBinR61AB drawerB(nullptr);
    frmReassignBin = &drawerA;
    frmReassignBinR61AB = &drawerB;
    for (TReassignBinDialog* w :
         {static_cast<TReassignBinDialog*>(&drawerA), static_cast<TReassignBinDialog*>(&drawerB)}) {
        w->Links.Sorter = &sorter_;
        w->Links.PLCLink = &pcplc_;
        w->Links.MachineType = [this] { return machineType_; };
        w->LocBin = 5;
        w->Show();
    }
    sorter_.GetBin(7)->SetBinName("G7");
    sorter_.GetBin(5)->SetBinName("G5");
    for (unsigned b : {5u, 7u, 69u}) sorter_.GetBin(b)->CounterCurrent = 100;
    // Another bin's scan leaves both windows open; drawer A's bin 5 closes drawer A's only.
    Scan("Bin A7");
    EXPECT_TRUE(drawerA.Visible());
    EXPECT_TRUE(drawerB.Visible());
    Scan("Bin A5");
    EXPECT_FALSE(drawerA.Visible());
    EXPECT_TRUE(drawerB.Visible());
    // Drawer B's location bin 5 is sort bin 69: the scan of B5 closes it.
    Scan("Bin B5");
    EXPECT_FALSE(drawerB.Visible());
    EXPECT_EQ(Commands(), (std::vector<std::string>{"US 7", "US 5", "US 69"}));
}

TEST_F(VariantHandheldScans, APreviousTrolleysLabelPrintsFromItsRecordWithoutAClear)
{
    barcode_.ActivateTrolleyExchange = true;
    barcode_.TrolleyA = "C";
    barcode_.PrevLotTrolleyA = "A";
    barcode_.PrevLotNo = "OLDLOT";
    barcode_.PrevChipType = "OLDCHIP";
    barcode_.PrevBins[7] = {"A7", "42", "OLDG7", "A7"};
    printBin_.MemoBinInfo->Lines()->Add("Bin A7\tN:A7\tQ:42\tG:OLDG7");
    pcplc_.MachineStopped = false;  // the machine may run
    Scan("Bin A7");
    const std::vector<std::string> printed = Jobs(printerA_, 1);
    ASSERT_EQ(printed.size(), 1u);
    for (const char* field : {"\"OLDCHIP\"", "\"A7\"", "\"42\"", "\"OLDG7\"", "\"OLDLOT\""})
        EXPECT_NE(printed[0].find(field), std::string::npos) << field;
    EXPECT_EQ(printed[0].find("PBAG"), std::string::npos);  // the plain layout
    EXPECT_EQ(panel_, "A7|OLDG7|42");
    EXPECT_EQ(condition_, "Ready");
    EXPECT_EQ(printBin_.MemoBinInfo->Lines()->Count(), 0);
    EXPECT_TRUE(Commands().empty());
    // Neither this lot's nor the previous lot's trolley: ignored. C is this lot's (unlettered
    // on machine type 0).
    barcode_.PrevLotTrolleyA = "X";
    Scan("Bin A7");
    EXPECT_EQ(condition_, "");
    pcplc_.MachineStopped = true;
    sorter_.GetBin(7)->CounterCurrent = 100;
    Scan("Bin C7");
    EXPECT_EQ(panel_, "7|G7|100");
    EXPECT_EQ(Commands(), std::vector<std::string>{"US 7"});
}

TEST_F(VariantHandheldScans, TrolleyLabelsRegisterTheLotsTrolleysOnlyUntilBothAreTaken)
{
    CBinBarcodeTrolleys trolleys;
    trolleys.ActivateTrolleyExchange = true;
    trolleys.ActivateScanner = true;
    trolleys.SuccessfulRegisterTrolleyID = false;
    trolleys.PrevLotTrolley = {"C", "D"};
    TTrolleyExchangeWiring& w = TfrmTrolleyExchange::Wiring();
    w.MachineType = [] { return 2; };
    w.Trolleys = [&trolleys] { return &trolleys; };
    TfrmTrolleyExchange window(nullptr);
    scans_.Links.TrolleyBarcodeReceived = [&window](const AnsiString& code) {
        window.TrolleyBarcodeReceived(code);
    };
    Scan("TR064A1");
    EXPECT_TRUE(window.Visible());
    EXPECT_EQ(window.txtEditTrolleyA->Text(), "A");
    Scan("TR064D1");
    EXPECT_EQ(trolleys.GetTrolleyID(1), "");  // D was the previous lot's
    EXPECT_EQ(Captions(), std::vector<std::string>{"Trolley ID B1"});
    Scan("TR064B1");
    EXPECT_TRUE(trolleys.SuccessfulRegisterTrolleyID);
    EXPECT_FALSE(window.Visible());
    // Registered: a further trolley label is not looked at.
    Scan("TR064C1");
    EXPECT_FALSE(window.Visible());
    EXPECT_EQ(trolleys.GetTrolleyID(0), "A");
    w = {};
}

TEST_F(VariantHandheldScans, RejectBinScansAskForTheRetestAndClearTheirBin)
{
    others_.GetBin(12)->CounterCurrent = 30;
    others_.GetBin(12)->BinName = "TOPVIS";
    others_.GetBin(212)->CounterCurrent = 4;
    dialogs_.answer(vcl::IDYES);
    Scan("BIN RA012");
    ASSERT_EQ(dialogs_.boxes().size(), 1u);
    EXPECT_EQ(dialogs_.boxes()[0].text, "Are you sure want to retest Bin RA12 TOPVIS ?");
    const std::vector<std::string> printed = Jobs(printerA_, 1);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_NE(printed[0].find("\"PBAGRA12\""), std::string::npos);
    EXPECT_EQ(panel_, "RA12|TOPVIS|30");
    EXPECT_EQ(retests_, std::vector<AnsiString>{"RA12 A"});
    // RB names bin 200 + n; a No changes nothing.
    dialogs_.clear();
    dialogs_.answer(vcl::IDNO);
    Scan("Bin RB12");
    dialogs_.answer(vcl::IDYES);
    Scan("Bin RD12");
    EXPECT_EQ(Commands(), (std::vector<std::string>{"UR 12", "UR 212"}));
    EXPECT_EQ(retests_, (std::vector<AnsiString>{"RA12 A", "RD12 D"}));
    // Running: refused; the feature off: its own box whatever the scanner.
    dialogs_.clear();
    pcplc_.MachineStopped = false;
    Scan("Bin RA12");
    EXPECT_EQ(condition_, "Cannot scan: Machine not stopped!");
    others_.Activated = false;
    barcode_.ActivateScanner = false;
    Scan("Bin RA12");
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Bin Barcode Scanner - Manual Scan",
                                                    "Other Reject Bin Scan"}));
    EXPECT_EQ(Commands().size(), 2u);
}

TEST_F(VariantHandheldScans, AContainerScanPrintsItsMapAndZeroesItsCountInDb84)
{
    Set("DB84.DBW14", 250);
    hyb_ = std::make_unique<CPLCHYBDB>();
    hyb_->Activated = true;
    hyb_->SetDB88Word(7, 12);
    hyb_->ReadHYBBlocks();
    barcode_.SetManualScanBin(7, true);
    pcplc_.MachineStopped = false;  // the machine's state is not asked
    Scan("Can H07");
    const std::vector<std::string> printed = Jobs(printerA_, 1);
    ASSERT_EQ(printed.size(), 1u);
    for (const char* field :
         {"\"Can H7\"", "\"250\"", "\"Can H7 map Bin 12\"", "\"MAINLOT\"", "\"PBAGCan H7\""})
        EXPECT_NE(printed[0].find(field), std::string::npos) << field;
    EXPECT_EQ(panel_, "Can H7|Can H7 map Bin 12|250");
    EXPECT_EQ(condition_, "Ready");
    EXPECT_EQ(Get("DB84.DBW14"), 0);
    EXPECT_FALSE(barcode_.IsManualScanBin(7));
    EXPECT_TRUE(Commands().empty());  // no two-letter command
    // Outside 1 to 32: the box and nothing else.
    Scan("Can H33");
    EXPECT_EQ(Captions(), std::vector<std::string>{"Printer"});
    EXPECT_EQ(condition_, "HYB Barcode problem (1)");
    EXPECT_EQ(Jobs(printerA_).size(), 1u);
}

// Each kind of bag read twice in one go (the reader's two scans in the same write), the machine
// stopped: the first scan prints the bag's label and clears its count; the second comes before
// the program's copy of the count has moved, and is not taken: one label, one clear, no box.
TEST_F(VariantHandheldScans, EachKindOfBagScannedTwiceInOneGoGetsOneLabelAndOneClear)
{
    struct Case {
        const char* name;
        const char* scans;
        const char* labelField;           // in the one label
        std::vector<std::string> clears;  // the two-letter commands sent
        const char* panel;
    };
    const Case cases[] = {
        {"sorter bin", "Bin A7|Bin A7", "\"PBAG7\"", {"US 7"}, "7|G7|100"},
        {"reject bin", "BIN RA012|BIN RA012", "\"PBAGRA12\"", {"UR 12"}, "RA12|TOPVIS|30"},
        {"container", "Can H07|Can H07", "\"PBAGCan H7\"", {}, "Can H7|Can H7 map Bin 12|250"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sorter_.GetBin(7)->CounterCurrent = 100;
        others_.GetBin(12)->CounterCurrent = 30;
        others_.GetBin(12)->BinName = "TOPVIS";
        Set("DB84.DBW14", 250);
        hyb_ = std::make_unique<CPLCHYBDB>();
        hyb_->Activated = true;
        hyb_->SetDB88Word(7, 12);
        hyb_->ReadHYBBlocks();
        barcode_.ResetForNewLot();
        dialogs_.clear();
        dialogs_.answer(vcl::IDYES);  // the reject bin's retest
        Sim("LOG CLEAR");
        const size_t jobs = printerA_.Jobs().size();
        Scan(c.scans);
        const std::vector<std::string> printed = Jobs(printerA_, jobs + 1);
        EXPECT_EQ(printed.size(), jobs + 1) << "labels printed";
        if (printed.size() > jobs)
            EXPECT_NE(printed[jobs].find(c.labelField), std::string::npos) << printed[jobs];
        EXPECT_EQ(Commands(), c.clears);
        EXPECT_EQ(panel_, c.panel);
        EXPECT_EQ(condition_, "Ready");
        EXPECT_EQ(dialogs_.boxes().size(), std::string(c.name) == "reject bin" ? 1u : 0u)
            << "the second scan asks nothing";
    }
    EXPECT_EQ(Get("DB84.DBW14"), 0);
    EXPECT_EQ(retests_, std::vector<AnsiString>{"RA12 A"});
}

// A bag whose clear the soft PLC refuses (its mailbox still holds another command) after its
// label printed: the scan stops there, the bag keeps its manual-scan flag, and its rescan once
// the mailbox is free only clears it: no second label, no second retest.
TEST_F(VariantHandheldScans, ABagWhoseClearWasRefusedIsClearedByItsRescanWithoutASecondLabel)
{
    const struct {
        const char* name;
        const char* scan;
        unsigned bin;  // the sorter bin whose manual-scan flag is up; 0 for none
        const char* command;
    } cases[] = {
        {"sorter bin", "Bin A7", 7, "US 7"},
        {"reject bin", "BIN RA012", 0, "UR 12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sorter_.GetBin(7)->CounterCurrent = 100;
        others_.GetBin(12)->CounterCurrent = 30;
        others_.GetBin(12)->BinName = "TOPVIS";
        barcode_.ResetForNewLot();
        if (c.bin) barcode_.SetManualScanBin(c.bin, true);
        retests_.clear();
        dialogs_.clear();
        dialogs_.setDefaultAnswer(vcl::IDYES);  // the reject bin's retest
        Sim("LOG CLEAR");
        const size_t jobs = printerA_.Jobs().size();
        ASSERT_TRUE(pcplc_.SendPlcCommand("XX", 1));
        Scan(c.scan);
        EXPECT_EQ(Jobs(printerA_, jobs + 1).size(), jobs + 1);
        EXPECT_EQ(condition_, "Send command unsuccessful !");
        if (c.bin) EXPECT_TRUE(barcode_.IsManualScanBin(c.bin));
        EXPECT_EQ(Commands(), std::vector<std::string>{}) << "the mailbox took only XX";
        Scan(c.scan);
        EXPECT_EQ(condition_, "Ready");
        EXPECT_EQ(Commands(), std::vector<std::string>{c.command});
        if (c.bin) EXPECT_FALSE(barcode_.IsManualScanBin(c.bin));
        EXPECT_EQ(Jobs(printerA_).size(), jobs + 1) << "labels printed for the one bag";
        EXPECT_EQ(retests_.size(), std::string(c.name) == "reject bin" ? 1u : 0u);
    }
}

// A container's reset that the soft PLC refuses after its label printed: the box says so, the
// container keeps its count, and its rescan once the block takes writes again only resets it:
// no second label for the same container.
TEST_F(VariantHandheldScans, AContainerWhoseResetWasRefusedIsResetByItsRescanWithoutASecondLabel)
{
    Set("DB84.DBW14", 250);
    hyb_ = std::make_unique<CPLCHYBDB>();
    hyb_->Activated = true;
    hyb_->SetDB88Word(7, 12);
    hyb_->ReadHYBBlocks();
    Sim("FAULT DB84 UNWRITABLE");
    Scan("Can H07");
    ASSERT_EQ(Jobs(printerA_, 1).size(), 1u);
    EXPECT_EQ(Captions(), std::vector<std::string>{"CPLCHYBDB - WriteCounter"});
    EXPECT_EQ(Get("DB84.DBW14"), 250);
    EXPECT_EQ(hyb_->GetDB84Word(7), 250) << "the program's copy is the soft PLC's";
    Sim("FAULT CLEAR");
    Scan("Can H07");
    EXPECT_EQ(Get("DB84.DBW14"), 0);
    EXPECT_EQ(condition_, "Ready");
    EXPECT_EQ(Jobs(printerA_).size(), 1u) << "labels printed for the one container";
}

}  // namespace
