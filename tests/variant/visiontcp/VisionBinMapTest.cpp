// The vision bin map "Vision Bin Map (SECSGEM / QM)": the 26 defect codes' five values in their
// 130 registry values, the window that edits them with one audit line per changed row, the four
// lookups with their out-of-range answers, and a unit's defect code from the vision PC's
// simulator turned into its handler bin through the map as the program binds it.
#include "core/WButton.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/vcl/FormTable.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "sim/visionpc/VisionPC.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeLinkTimer.h"
#include "tests/support/TestHome.h"
#include "tests/support/TextFiles.h"
#include "visiontcp/VisionBinMapSecsGemQM.h"
#include "visiontcp/VisionTCPIP.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Form = TfrmVisionBinMapSecsGemQM;
constexpr const char* kKey = "\\Software\\Velmarke\\Kavron\\VisionBinMap";

std::string N(int n) { return std::to_string(n); }

TRegistry& Key(TRegistry& reg)
{
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_TRUE(reg.OpenKey(kKey, true));
    return reg;
}

// The key's values as "name=type:value", in the order they were made.
std::vector<std::string> Stored()
{
    TRegistry reg;
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    std::vector<std::string> out;
    if (!reg.OpenKeyReadOnly(kKey)) return out;
    std::vector<AnsiString> names;
    reg.GetValueNames(names);
    for (const AnsiString& name : names)
        out.push_back(name + "=" +
                      (reg.GetDataType(name) == rdInteger ? "i:" + N(reg.ReadInteger(name))
                                                          : "s:" + reg.ReadString(name)));
    return out;
}

class VisionBinMap : public ::testing::Test {
protected:
    VisionBinMap()
    {
        auto& w = Form::Wiring();
        w.AddAuditLine = [this](const AnsiString& line) { audit_.push_back(line); };
        w.StaffID = [] { return AnsiString("S123"); };
        w.OperatorName = [] { return AnsiString("Ann Lee"); };
    }
    ~VisionBinMap() override
    {
        frmVisionBinMapSecsGemQM = nullptr;
        form_.reset();
        Form::Wiring() = {};
    }
    // The program's start makes the form once.
    Form& Create()
    {
        form_ = std::make_unique<Form>(nullptr);
        frmVisionBinMapSecsGemQM = form_.get();
        return *form_;
    }
    // The Edit menu's item: the window shown modally, the script running in it.
    void Open(std::function<void(Form&)> script)
    {
        dialogs_.onModal("frmVisionBinMapSecsGemQM",
                         [script](vcl::TForm& f) { script(static_cast<Form&>(f)); });
        form_->ShowModal();
    }
    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> out;
        for (const vcl::DialogBox& b : dialogs_.boxes())
            if (b.kind != vcl::DialogBox::kModalForm) out.push_back(b.caption + ": " + b.text);
        return out;
    }
    static void Cells(Form& f, int n, const char* secsgem, const char* qm, const char* th,
                      const char* plc, const char* text)
    {
        const size_t i = size_t(n);
        f.meSECSGEMVisionBinNo[i]->setText(secsgem);
        f.meQMVisionBinNo[i]->setText(qm);
        f.meTHVisionBinNo[i]->setText(th);
        f.mePLCVisionBinNo[i]->setText(plc);
        f.editVisionBinDescription[i]->setText(text);
    }

    vcl::ScriptedDialogs dialogs_;
    std::vector<std::string> audit_;
    std::unique_ptr<Form> form_;
};

// A first start writes the key's 130 values with their defaults, in row order; the lookups
// answer them at once, without the window ever shown, and the window is the one the map has.
TEST_F(VisionBinMap, AFirstStartWritesTheHundredAndThirtyDefaults)
{
    Create();
    std::vector<std::string> expected;
    for (int n = 0; n <= 25; ++n) {
        for (const char* stem : {"SECSGEMBinNo", "QMBinNo", "THBinNo", "PLCBinNo"})
            expected.push_back(stem + N(n) + "=i:" + N(n));
        expected.push_back("BinDescription" + N(n) + "=s:BinDescription" + N(n));
    }
    EXPECT_EQ(Stored(), expected);
    EXPECT_EQ(form_->GetTHBinNo(5), 5);
    EXPECT_EQ(form_->GetBinDescription(0), "BinDescription0");
    EXPECT_EQ(form_->GetTHBinNo(25), 25);
    EXPECT_TRUE(Boxes().empty());

    const std::string dump = vcl::DumpForm(*form_);
    for (const char* row :
         {"TfrmVisionBinMapSecsGemQM frmVisionBinMapSecsGemQM \"Vision Bin Map (SECSGEM / QM)\"",
          "\"Vision\"", "\"Code\"", "\"SecsGem\"", "\"Bin ID\"", "\"QM\"", "\"TH\"", "\"PLC\"",
          "\"Bin Description\"", "TMaskEdit meSECSGEMVisionBinNo0", "TMaskEdit meQMVisionBinNo14",
          "TMaskEdit meTHVisionBinNo15", "TMaskEdit mePLCVisionBinNo25",
          "TEdit editVisionBinDescription25", "TLabel lblVisionCode25", "TwButton btnCancel",
          "TwButton btnOK"})
        EXPECT_NE(dump.find(row), std::string::npos) << row << "\n" << dump;
    EXPECT_EQ(form_->ClientWidth(), 980);
    EXPECT_EQ(form_->ClientHeight(), 472);
    EXPECT_EQ(form_->lblVisionCode[17]->Caption(), "17");
    EXPECT_EQ(form_->editVisionBinDescription[3]->MaxLength(), 25);
    // Codes 0 to 14 on the left, 15 to 25 beside them; OK right of Cancel.
    EXPECT_LT(form_->meTHVisionBinNo[14]->Left(), form_->meTHVisionBinNo[15]->Left());
    EXPECT_EQ(form_->meTHVisionBinNo[0]->Top(), form_->meTHVisionBinNo[15]->Top());
    EXPECT_LT(form_->btnCancel->Left(), form_->btnOK->Left());
}

// Every one of the 130 values is read into its own field at the start, shown in its own cell,
// and written back by OK under its own name; the next start reads what OK wrote.
TEST_F(VisionBinMap, TheHundredAndThirtyValuesRoundTrip)
{
    {
        TRegistry reg;
        Key(reg);
        for (int n = 0; n <= 25; ++n) {
            reg.WriteInteger("SECSGEMBinNo" + N(n), 1000 + n);
            reg.WriteInteger("QMBinNo" + N(n), 2000 + n);
            reg.WriteInteger("THBinNo" + N(n), 3000 + n);
            reg.WriteInteger("PLCBinNo" + N(n), 4000 + n);
            reg.WriteString("BinDescription" + N(n), "Defect " + N(n));
        }
    }
    const std::vector<std::string> written = Stored();
    Create();
    for (int n = 0; n <= 25; ++n) {
        const stVisionBinMapRow row = form_->VisionBinMap()[size_t(n)];
        EXPECT_EQ(row,
                  (stVisionBinMapRow{1000 + n, 2000 + n, 3000 + n, 4000 + n, "Defect " + N(n)}))
            << n;
    }
    // OK without a change writes the same 130 values again, and no audit line.
    Open([](Form& f) {
        EXPECT_EQ(f.meSECSGEMVisionBinNo[7]->Text(), "1007");
        EXPECT_EQ(f.mePLCVisionBinNo[25]->Text(), "4025");
        EXPECT_EQ(f.editVisionBinDescription[12]->Text(), "Defect 12");
        f.btnOK->Click();
    });
    EXPECT_EQ(Stored(), written);
    EXPECT_TRUE(audit_.empty());

    // Every cell changed: each value lands under its own name, and a new start reads it back.
    Open([](Form& f) {
        for (int n = 0; n <= 25; ++n)
            Cells(f, n, ("5" + N(100 + n)).c_str(), ("6" + N(100 + n)).c_str(),
                  ("7" + N(100 + n)).c_str(), ("8" + N(100 + n)).c_str(), ("New " + N(n)).c_str());
        f.btnOK->Click();
    });
    EXPECT_EQ(audit_.size(), 26u);
    std::vector<std::string> expected;
    for (int n = 0; n <= 25; ++n) {
        expected.push_back("SECSGEMBinNo" + N(n) + "=i:" + N(5100 + n));
        expected.push_back("QMBinNo" + N(n) + "=i:" + N(6100 + n));
        expected.push_back("THBinNo" + N(n) + "=i:" + N(7100 + n));
        expected.push_back("PLCBinNo" + N(n) + "=i:" + N(8100 + n));
        expected.push_back("BinDescription" + N(n) + "=s:New " + N(n));
    }
    EXPECT_EQ(Stored(), expected);
    Create();
    EXPECT_EQ(form_->GetSECSGEMBinNo(9), 5109);
    EXPECT_EQ(form_->GetQMBinNo(9), 6109);
    EXPECT_EQ(form_->GetTHBinNo(9), 7109);
    EXPECT_EQ(form_->VisionBinMap()[9].PLCBinNo, 8109);
    EXPECT_EQ(form_->GetBinDescription(9), "New 9");
}

// What a start does with a key someone has changed by hand.
TEST_F(VisionBinMap, AStartRepairsOnlyMissingValuesAndStopsAtAValueOfTheWrongType)
{
    Create();
    {
        TRegistry reg;
        Key(reg);
        reg.DeleteValue("THBinNo12");
        reg.WriteInteger("QMBinNo12", 77);
        reg.WriteString("BinDescription4", "");
    }
    Create();
    std::vector<std::string> values = Stored();
    EXPECT_EQ(values.back(), "THBinNo12=i:12");  // written again, last
    EXPECT_EQ(form_->GetQMBinNo(12), 77);        // kept as it was
    EXPECT_EQ(form_->GetBinDescription(4), "");  // an empty text is a text
    EXPECT_TRUE(Boxes().empty());

    // A number stored as a text: the load stops there with its box; what came before is read,
    // what follows keeps what the rows held (a first start's rows: 0 and empty).
    form_.reset();
    {
        TRegistry reg;
        Key(reg);
        reg.WriteString("THBinNo3", "3");
        reg.WriteInteger("SECSGEMBinNo2", 42);
    }
    Create();
    EXPECT_EQ(Boxes(),
              std::vector<std::string>{
                  "Vision Bin Map SECSGEM QM - Get Registry: Get data from registry fail !"});
    EXPECT_EQ(form_->GetSECSGEMBinNo(2), 42);
    EXPECT_EQ(form_->GetQMBinNo(3), 3);
    EXPECT_EQ(form_->GetTHBinNo(3), 0);
    EXPECT_EQ(form_->GetBinDescription(20), "");
}

// A key that cannot be made: its box, the map by its defaults, the window opens with them and
// nothing stops.
TEST_F(VisionBinMap, AKeyThatCannotBeMadeShowsItsBoxAndTheDefaults)
{
    Create();
    dialogs_.clear();
    form_->RegistryKey = "\\Software\\" + std::string(300, 'K');  // no key takes such a name
    {
        TRegistry reg;
        Key(reg);
        reg.WriteInteger("THBinNo7", 70);
    }
    form_->LoadMap();
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Vision Bin Map SECSGEM QM - Regsitry Setup: "
                                                "Application's registry not properly set up !"});
    EXPECT_EQ(form_->VisionBinMap(), Form::DefaultRows());
    Open([](Form& f) {
        EXPECT_EQ(f.meTHVisionBinNo[7]->Text(), "0007");
        EXPECT_EQ(f.editVisionBinDescription[7]->Text(), "BinDescription7");
        f.btnCancel->Click();
    });
}

// The four lookups over codes inside and outside the map.
TEST_F(VisionBinMap, TheLookupsAnswerTheRowOrTheirOutOfRangeValue)
{
    {
        TRegistry reg;
        Key(reg);
        reg.WriteInteger("SECSGEMBinNo25", 251);
        reg.WriteInteger("QMBinNo25", 252);
        reg.WriteInteger("THBinNo25", 253);
        reg.WriteString("BinDescription25", "Last");
        reg.WriteInteger("THBinNo0", 99);
    }
    Create();
    struct Case {
        int code;
        int secsgem, qm, th;
        const char* text;
    };
    const Case cases[] = {
        {0, 0, 0, 99, "BinDescription0"},  // a TH bin of 99 reads as no vision result
        {7, 7, 7, 7, "BinDescription7"},
        {25, 251, 252, 253, "Last"},
        {26, 9999, 999, 99, "DefectCodeOutOfRange"},
        {-1, 9999, 999, 99, "DefectCodeOutOfRange"},
        {INT_MAX, 9999, 999, 99, "DefectCodeOutOfRange"},
        {INT_MIN, 9999, 999, 99, "DefectCodeOutOfRange"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(form_->GetSECSGEMBinNo(c.code), c.secsgem);
        EXPECT_EQ(form_->GetQMBinNo(c.code), c.qm);
        EXPECT_EQ(form_->GetTHBinNo(c.code), c.th);
        EXPECT_EQ(form_->GetBinDescription(c.code), c.text);
        EXPECT_EQ(VisionHandlerBin(c.code), c.th);
    }
    frmVisionBinMapSecsGemQM = nullptr;
    EXPECT_EQ(VisionHandlerBin(7), 99);  // no map in the program
}

// Rows 3, 10 and 25 changed in one OK: three lines, in row order, with one time stamp and the
// user's staff ID and name; a description with ", " and quotes is written as it is.
TEST_F(VisionBinMap, OneAuditLinePerChangedRow)
{
    rtl::ScopedFakeClock clock(EncodeDate(2026, 12, 27) + EncodeTime(21, 30, 5, 0));
    Create();
    Open([](Form& f) {
        f.meTHVisionBinNo[3]->setText("0012");
        f.editVisionBinDescription[10]->setText("Chip \"A\", cracked");
        Cells(f, 25, "9999", "0000", "0250", "0001", "BinDescription25");
        f.meTHVisionBinNo[12]->setText("0012");  // the stored 12: no change
        f.btnOK->Click();
    });
    std::string lines;
    for (const std::string& l : audit_) lines += l + "\r\n";
    EXPECT_EQ(lines,
              kvtest::ReadTextFile(kvtest::SourceDir() +
                                   "/tests/variant/visiontcp/golden/vision_bin_map_audit.txt"));
    EXPECT_EQ(form_->GetTHBinNo(3), 12);
    EXPECT_EQ(form_->GetBinDescription(10), "Chip \"A\", cracked");
    EXPECT_EQ(form_->GetSECSGEMBinNo(25), 9999);

    // A second OK without an edit: no line.
    audit_.clear();
    Open([](Form& f) { f.btnOK->Click(); });
    EXPECT_TRUE(audit_.empty());
}

// Single edits and what they leave in the audit trail, the rows and the key.
TEST_F(VisionBinMap, EachEditIsAuditedAsTheRowsCompare)
{
    struct Case {
        const char* name;
        std::function<void(Form&)> edit;
        bool ok;
        size_t lines;
    };
    const Case cases[] = {
        {"OK without an edit", [](Form&) {}, true, 0},
        {"a description's letter case",
         [](Form& f) { f.editVisionBinDescription[5]->setText("bindescription5"); }, true, 1},
        {"a trailing blank",
         [](Form& f) { f.editVisionBinDescription[5]->setText("BinDescription5 "); }, true, 1},
        {"leading zeros of the stored number",
         [](Form& f) { f.meQMVisionBinNo[8]->setText("0008"); }, true, 0},
        {"an edit then Cancel", [](Form& f) { f.meTHVisionBinNo[5]->setText("0444"); }, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            TRegistry reg;
            reg.setRootKey(HKEY_LOCAL_MACHINE);
            reg.DeleteKey(kKey);
        }
        Create();
        audit_.clear();
        const std::vector<std::string> before = Stored();
        Open([&c](Form& f) {
            c.edit(f);
            (c.ok ? f.btnOK : f.btnCancel)->Click();
        });
        EXPECT_EQ(audit_.size(), c.lines);
        if (c.lines == 0) {
            EXPECT_EQ(Stored(), before);
            EXPECT_EQ(form_->VisionBinMap(), Form::DefaultRows());
        } else {
            EXPECT_NE(form_->GetBinDescription(5), "BinDescription5");
        }
        // Shown again, the cells start from the stored rows.
        Open([](Form& f) {
            EXPECT_EQ(f.meTHVisionBinNo[5]->Text(), "0005");
            f.btnCancel->Click();
        });
    }
}

// A number the four-digit cells cannot hold (put into the key from outside) shows as the nearest
// they can; OK stores that, and the audit line says what it was.
TEST_F(VisionBinMap, AStoredNumberBeyondFourDigitsShowsAsTheNearestAndOKAuditsIt)
{
    {
        TRegistry reg;
        Key(reg);
        reg.WriteInteger("QMBinNo4", 12345);
        reg.WriteInteger("PLCBinNo4", -5);
    }
    Create();
    EXPECT_EQ(form_->GetQMBinNo(4), 12345);
    Open([](Form& f) {
        EXPECT_EQ(f.meQMVisionBinNo[4]->Text(), "9999");
        EXPECT_EQ(f.mePLCVisionBinNo[4]->Text(), "0000");
        f.btnOK->Click();
    });
    ASSERT_EQ(audit_.size(), 1u);
    EXPECT_NE(audit_[0].find(", Vision Bin Mapping 4: "), std::string::npos);
    EXPECT_NE(audit_[0].find("BinID (QM) Before: \"12345\", BinID (QM) After: \"9999\""),
              std::string::npos)
        << audit_[0];
    EXPECT_NE(audit_[0].find("BinID (PLC) Before: \"-5\", BinID (PLC) After: \"0\""),
              std::string::npos)
        << audit_[0];
    EXPECT_EQ(form_->GetQMBinNo(4), 9999);
}

// The hand-over thread reads the rows while OK replaces them: each read is a whole row of before
// or after, never a description half replaced.
TEST_F(VisionBinMap, ReadersOnAnotherThreadSeeWholeRowsWhileOKStores)
{
    Create();
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::thread reader([&] {
        while (!stop.load()) {
            const AnsiString text = form_->GetBinDescription(6);
            const int bin = form_->GetSECSGEMBinNo(6);
            if (text != "BinDescription6" && text != "A much longer description") ++bad;
            if (bin != 6 && bin != 1234) ++bad;
            (void)form_->GetQMBinNo(6);
        }
    });
    for (int i = 0; i < 40; ++i) {
        const bool odd = i % 2 != 0;
        Open([odd](Form& f) {
            f.meSECSGEMVisionBinNo[6]->setText(odd ? "0006" : "1234");
            f.editVisionBinDescription[6]->setText(odd ? "BinDescription6"
                                                       : "A much longer description");
            f.btnOK->Click();
        });
    }
    stop = true;
    reader.join();
    EXPECT_EQ(bad.load(), 0);
    EXPECT_EQ(audit_.size(), 40u);
}

// A unit's defect code from the vision PC becomes its handler bin through the map, as the
// program binds the link; a change made in the window counts from the next result on.
TEST_F(VisionBinMap, AVisionResultGetsItsHandlerBinThroughTheMap)
{
    {
        TRegistry reg;
        Key(reg);
        reg.WriteInteger("THBinNo7", 42);
    }
    Create();
    visionpcsim::VisionPC pc("127.0.0.1", 0);
    std::string error;
    ASSERT_TRUE(pc.Start(&error)) << error;
    TVisionLinks links;
    links.HandlerBinOfDefect = VisionHandlerBin;
    TVisionTCPIP link(std::move(links), nullptr, std::make_unique<kvtest::FakeLinkTimer>(),
                      std::make_unique<kvtest::FakeLinkTimer>());
    link.SetIPAddress("127.0.0.1");
    link.SetIPPort(pc.Port());
    link.Connect();
    ASSERT_TRUE(kvtest::SpinUntil([&] { return link.Connected() && pc.HasHandler(); }));

    auto result = [&](VisionStation station, const std::function<void()>& send) {
        send();
        EXPECT_TRUE(kvtest::SpinUntil([&] { return link.ResultReady(station); }));
        const int bin = link.ResultBin(station);
        link.ClearVisionResult(station);
        return bin;
    };
    EXPECT_EQ(result(VisionStation::TopVisionA, [&] { pc.SendTopResult("TopVisionA", "U1", 7); }),
              42);
    EXPECT_EQ(result(VisionStation::Vision5S, [&] { pc.SendFiveSResult(9); }), 9);
    EXPECT_EQ(result(VisionStation::TopVisionB, [&] { pc.SendTopResult("TopVisionB", "U2", 99); }),
              99);

    Open([](Form& f) {
        f.meTHVisionBinNo[7]->setText("0055");
        f.btnOK->Click();
    });
    EXPECT_EQ(result(VisionStation::TopVisionA, [&] { pc.SendTopResult("TopVisionA", "U3", 7); }),
              55);
    link.Disconnect();
}

}  // namespace
