#include "links/scan/BarcodeGUI.h"
#include "links/scan/BarcodeLabelFixed.h"
#include "plc/PCPLC.h"
#include "platform/serial/ComDevice.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "platform/vcl/StdCtrls.h"
#include "sim/reelscanner/ReelScannerSim.h"
#include "tests/plc/SoftPlcFixture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/PtyPair.h"
#include "tests/support/ReelReaderFaultTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using kvtest::SpinUntil;

constexpr int kPort = 11;

// Boxes, each with the reel aborts the soft PLC had taken when it showed.
class AbortWatchingDialogs : public vcl::ScriptedDialogs {
public:
    explicit AbortWatchingDialogs(std::function<std::size_t()> aborts) : aborts_(std::move(aborts))
    {
    }
    int ShowBox(vcl::DialogBox& box) override
    {
        abortsWhenShown.push_back(aborts_());
        return ScriptedDialogs::ShowBox(box);
    }
    std::vector<std::size_t> abortsWhenShown;

private:
    std::function<std::size_t()> aborts_;
};

// Tape station 2 on a Microscan (or a Honeywell) at the far end of a pty, its scan logic wired
// to controls of its own and to the soft PLC of this process.
template <class Reader>
class StationScanOn : public SoftPlcFixture, public kvtest::ReelReaderSweep {
protected:
    static constexpr bool kHoneywell = std::is_same_v<Reader, CScannerHoneyWell>;
    using Label = std::conditional_t<kHoneywell, CBarcodeLabelDO, CBarcodeLabelQX>;

    StationScanOn()
        : dialogs_([this] { return AbortsSent(); }),
          sim_(pty_.FarFd(), kHoneywell ? reelscansim::ReelScanner::Kind::Honeywell
                                        : reelscansim::ReelScanner::Kind::Microscan)
    {
        const std::string device = pty_.DevicePath();
        serial::SetComDeviceResolver(
            [device](unsigned n) { return n == unsigned(kPort) ? device : std::string(); });
        tapedQty_.setCaption("450");
        TapeStationLinks links;
        links.AddLogLine = [this](const AnsiString& line) { logFile_.push_back(line); };
        links.PostProgramError = [this](const AnsiString& text) { errors_.push_back(text); };
        links.AbortMode = 1;
        links.DebugChecked = [this] { return debugLines_; };
        gui_ = std::make_unique<CBarcodeGUI>(&reader_, new Label, &link_, 2, &panel_, &button_,
                                             &view_, &tapedQty_, links);
        if (kHoneywell) gui_->ScannerMode = 2;
        gui_->CommandPause = {};
        gui_->SetClock(clock_);
        EXPECT_TRUE(reader_.GetCommPort().Open(kPort, "9600,n,8,1", 0));
    }
    ~StationScanOn() override
    {
        reader_.GetCommPort().Close();
        gui_.reset();
        serial::SetComDeviceResolver({});
    }
    std::size_t AbortsSent() override
    {
        Scans();
        return LogCount("MAILBOX MP " + std::to_string(0x3031));
    }
    bool ForLogLines(std::size_t n)
    {
        return SpinUntil([&] { return logFile_.size() >= n; });
    }
    bool Has(const std::string& text)
    {
        return std::any_of(logFile_.begin(), logFile_.end(),
                           [&](const AnsiString& l) { return l.find(text) != std::string::npos; });
    }

    CBarcodeGUI& SweptGui() override { return *gui_; }
    reelscansim::ReelScanner& SweptSim() override { return sim_; }
    std::vector<AnsiString> StationLines() override { return logFile_; }
    void ClearLines() override { logFile_.clear(); }
    int Told() override { return int(errors_.size()); }
    void ClearTold() override { errors_.clear(); }
    void TraceLabels(bool on) override { debugLines_ = on; }
    const char* TakenLine() const override { return "Label Scanned"; }

    rtl::FakeClock clock_;  // 01/01/2026 12:00:00 AM
    TPCPLC link_;
    AbortWatchingDialogs dialogs_;
    kvtest::PtyPair pty_;
    reelscansim::ReelScanner sim_;
    Reader reader_;
    vcl::TPanel panel_{nullptr};
    vcl::TSpeedButton button_{nullptr};
    vcl::TRichEdit view_{nullptr};
    vcl::TStaticText tapedQty_{nullptr};
    std::vector<AnsiString> logFile_;
    std::vector<AnsiString> errors_;
    bool debugLines_ = false;  // the "Debug" check box
    std::unique_ptr<CBarcodeGUI> gui_;
};

using TapeStationScan = StationScanOn<CScannerMicroscan>;
using HoneywellStationScan = StationScanOn<CScannerHoneyWell>;

TEST_F(TapeStationScan, AGoodReadOfANewReelIsLoggedWithItsFields)
{
    ASSERT_EQ(sim_.Execute("LABEL X40711Q2500G07BS860,LOT5,B6"), "OK");
    gui_->SetMatchCode("40711", "2500", "07B", "LOT5", "B6", "");
    gui_->SetNewReel(true);
    link_.StopRequest = true;
    ASSERT_TRUE(gui_->TriggerScan());
    EXPECT_EQ(panel_.Color(), vcl::clLime);
    EXPECT_FALSE(button_.Enabled());
    ASSERT_TRUE(SpinUntil([&] { return Has("Good Read"); }));
    EXPECT_EQ(logFile_.back(),
              "01/01/2026 12:00:00 AM @# : Tape 2 (Good Read @ 450) : ProductNo: 40711, "
              "Quantity: 2500, Group: 07B, Security Code: 860, LotID: LOT5, BatchNo: B6");
    EXPECT_EQ(view_.Lines()->Strings(0), logFile_.back()) << "the newest line on top";
    EXPECT_EQ(panel_.Color(), vcl::clBtnFace);
    EXPECT_TRUE(button_.Enabled());
    EXPECT_FALSE(link_.StopRequest) << "a good read releases the machine";
    EXPECT_TRUE(errors_.empty());
}

TEST_F(TapeStationScan, ThreeNoReadsAbortTheReelAfterTheOperatorsOK)
{
    ASSERT_EQ(sim_.Execute("NOREAD 3"), "OK");
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(gui_->TriggerScan());
        ASSERT_TRUE(SpinUntil([&] {
            return std::count_if(logFile_.begin(), logFile_.end(), [](const AnsiString& l) {
                       return l.find("Scanner Timeout !") != std::string::npos;
                   }) == i;
        })) << i;
        EXPECT_TRUE(link_.StopRequest);
        if (i < 3) {
            EXPECT_EQ(panel_.Color(), vcl::clRed);
        }
    }
    ASSERT_TRUE(SpinUntil([&] { return tapedQty_.Caption() == "0"; })) << "the display reset";
    EXPECT_TRUE(Has("Scanner 2 : Auto abort due to invalid scan > 3 times !! "));
    EXPECT_EQ(panel_.Color(), vcl::clBtnFace);
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.last().caption, "Scanner 2");
    EXPECT_EQ(dialogs_.last().text, "Auto abort reel due to 3 times scan label error!");
    EXPECT_EQ(dialogs_.abortsWhenShown, std::vector<std::size_t>{0}) << "nothing before OK";
    EXPECT_EQ(AbortsSent(), 1u);
    EXPECT_EQ(gui_->Errors(), 0);
    EXPECT_EQ(errors_.size(), 3u);
    EXPECT_EQ(errors_.front(), "Tape 2 : Scanner Timeout");
}

TEST_F(TapeStationScan, ANoReadInASetupScanOnlyShowsABox)
{
    ASSERT_EQ(sim_.Execute("NOREAD 1"), "OK");
    gui_->SetEnabled(true);
    ASSERT_TRUE(gui_->StartScan(false));
    ASSERT_TRUE(SpinUntil([&] { return Has("Scanner Timeout !"); }));
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.last().text, "Scanner Timeout!!");
    EXPECT_EQ(dialogs_.last().caption, "Barcode Module");
    EXPECT_EQ(view_.Lines()->Count(), 0) << "the log file only";
    EXPECT_FALSE(link_.StopRequest);
    EXPECT_TRUE(errors_.empty());
}

// A label the reader sends after its no-read ended the scan belongs to that scan, which the
// no-read already counted: neither a wrong label (a second error for one reel) nor the right one
// (which would clear the no-read's count) is evaluated. The next scan's label is.
TEST_F(TapeStationScan, ALabelAfterTheNoReadEndedTheScanIsDropped)
{
    gui_->SetMatchCode("40711", "2500", "07B", "LOT5", "B6", "");
    gui_->SetNewReel(true);
    ASSERT_EQ(sim_.Execute("LABEL X40711Q2500G07BS860,LOT5,B6"), "OK");
    ASSERT_TRUE(gui_->TriggerScan());
    ASSERT_TRUE(SpinUntil([&] { return Has("Good Read"); }));
    debugLines_ = true;
    ASSERT_EQ(sim_.Execute("NOREAD 1"), "OK");
    ASSERT_TRUE(gui_->TriggerScan());
    ASSERT_TRUE(SpinUntil([&] { return Has("Scanner Timeout !"); }));
    ASSERT_EQ(gui_->Errors(), 1);
    ASSERT_EQ(sim_.Execute("SEND X99999Q2500G07BS860,LOT5,B6\\r\\n"), "OK 29");
    ASSERT_EQ(sim_.Execute("SEND X40711Q2500G07BS860,LOT5,B6\\r\\n"), "OK 29");
    const auto count = [&](const std::string& text) {
        return std::count_if(logFile_.begin(), logFile_.end(), [&](const AnsiString& l) {
            return l.find(text) != std::string::npos;
        });
    };
    // Both read before the next scan starts: the debug trace tells each one dropped.
    ASSERT_TRUE(SpinUntil([&] { return count("Label after the no-read ended the scan") == 2; }));
    EXPECT_EQ(gui_->Errors(), 1);
    ASSERT_EQ(sim_.Execute("LABEL X40711Q2500G07BS860,LOT5,B6"), "OK");
    ASSERT_TRUE(gui_->TriggerScan());
    ASSERT_TRUE(SpinUntil([&] { return count("Good Read") == 2; }));
    EXPECT_EQ(count("Label Scanned"), 2) << "the two scans' own labels only";
    EXPECT_EQ(count("Mismatch"), 0);
}

// The reel-label reader's answer to one reel's scan under each fault a reader shows, then the
// next reel's scan answered as it should be. (A repeat that arrives once the next reel's scan
// runs cannot be told from a new reel that kept its old label, a duplicate the scan must find.)
TEST_F(TapeStationScan, EachReaderFaultCostsAtMostItsOwnReel)
{
    gui_->SetMatchCode("40711", "2500", "07B", "LOT5", "B6", "");
    label_ = [&] { return kvtest::QXReelLabel(reel_); };
    // The reader reports its no-read itself (AutoSendNOREAD).
    Sweep(SharedRows("SPLIT 3"), ExpiryRows());
}

// The same on a Honeywell, whose own countdown of the read time-out (one tick a second, ticked
// here by hand) ends a read that gets no answer with a no-read.
TEST_F(HoneywellStationScan, EachReaderFaultCostsAtMostItsOwnReel)
{
    constexpr int kReadTimeout = 60;  // seconds; the real timer's ticks stay far from it
    ASSERT_TRUE(gui_->SetReadTimeout(kReadTimeout));
    gui_->SetMatchCode("PRODUCT123", "00500", "GROUP1234567", "LOT45678901", "", "0326");
    label_ = [&] { return kvtest::DOReelLabel(reel_); };
    // The countdown's ticks by hand, its own timer stopped first (it may have ticked once or
    // twice on a loaded machine before that).
    const auto ticks = [&](int n) {
        reader_.NoReadTimer()->setEnabled(false);
        for (int i = 0; i < n; ++i) reader_.OnNoReadTimer(nullptr);
    };
    Sweep(SharedRows("SPLIT 7"),
          {
              {"the answer never comes", "SILENT 1",
               [&] {
                   Silenced();
                   ticks(kReadTimeout);
                   NoRead();
               },
               false},
              {"the label comes after the countdown ended the scan", "SILENT 1",
               [&] {
                   Silenced();
                   ticks(kReadTimeout);
                   NoRead();
                   Resend();
                   Dropped("Label after the no-read ended the scan", 1);
               },
               false},
              // Slow but healthy: the label comes in the read time-out's last seconds.
              {"the label comes late in its read time-out", "SILENT 1",
               [&] {
                   Silenced();
                   ticks(kReadTimeout - 5);
                   Resend();
                   GoodRead();
                   ticks(5);
                   kvtest::Spin(std::chrono::milliseconds(20));
                   EXPECT_EQ(Count("Scanner Timeout !"), 0);
               },
               true},
          });
}

// Tape station 2's Microscan with its QM set, as the scanner window builds it.
class QMStationScan : public TapeStationScan {
protected:
    QMStationScan() { gui_->AddScanningSet(&shared_, new CBarcodeLabelQX2D); }
    // The processor's sets go before the shared reader they observe.
    ~QMStationScan() override
    {
        reader_.GetCommPort().Close();
        gui_.reset();
    }
    CSharedMicroscanQM shared_{reader_};
};

TEST_F(QMStationScan, EachQMReaderFaultCostsAtMostItsOwnReel)
{
    gui_->SetMatchCode("40711", "2500", "07B", "LOT5", "B6", "");
    ASSERT_NO_FATAL_FAILURE(SwitchToQM());
    Sweep(SharedRows("SPLIT 3"), QMRows());
}

TEST(TapeStationLabelFields, ByReaderKind)
{
    struct Case {
        const char* text;
        bool honeywell;
        const char* fields;
    };
    const Case cases[] = {
        {"X40711Q2500G07BS860,LOT5,B6", false,
         "ProductNo: 40711, Quantity: 2500, Group: 07B, Security Code: 860, LotID: LOT5, "
         "BatchNo: B6"},
        {"X17Q500GA2S001", false,
         "ProductNo: 17, Quantity: 500, Group: A2, Security Code: 001, LotID: , BatchNo: "},
        {"X17Q500GA2S001,L1", false,
         "ProductNo: 17, Quantity: 500, Group: A2, Security Code: 001, LotID: L1, BatchNo: "},
        {"garbage", false,
         "ProductNo: , Quantity: , Group: , Security Code: gar, LotID: , BatchNo: "},
        {"PRODUCT123LOT45678901GROUP1234567005000010326", true,
         "ProductNo: PRODUCT123, LotID: LOT45678901, Group: GROUP1234567, Quantity: 00500, "
         "SerialNo: 001, DateCode: 0326"},
        {"PRODUCT123LOT45", true,
         "ProductNo: PRODUCT123, LotID: LOT45, Group: , Quantity: , SerialNo: , DateCode: "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CBarcodeGUI::LabelFields(c.text, c.honeywell), c.fields) << c.text;
}

}  // namespace
