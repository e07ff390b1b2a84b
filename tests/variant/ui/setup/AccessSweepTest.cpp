// Who may press a control that writes, in the variant's windows that stay up beside the others:
// each control of the table, its window opened for the level the control asks, the level then
// dropped with the window open, before the press and while the press's question waits. The level
// drops each way this program lowers it: the log-out (nobody logged in), a lower user's login, and
// the end of the login when a master-data editor closes (logged out, the level kept). This program
// has no automatic log-off. Every such press is refused with its box and writes nothing; at the
// level, the same press writes.
//
// The running program's table (tests/variant/app/LoginRunTest.cpp) drops the level through the
// main window's menu, but its boxes are answered at once; here the level drops inside the box.
// CI runs a sample of the cases drawn with KAVRON_SWEEP_SEED (printed); KAVRON_SWEEP=all runs
// every case.
#include "core/GlobalVariable.h"
#include "lifespan/CounterLifeSpan.h"
#include "model/BinSorter.h"
#include "platform/registry/Registry.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "plc/PCPLC.h"
#include "tests/plc/SoftPlcFixture.h"
#include "tests/support/AccessSweep.h"
#include "ui/bins/DisplayBinsQty.h"
#include "ui/main/SystemLog.h"
#include "ui/main/SystemLogWiring.h"
#include "ui/manual/ManualMode.h"
#include "ui/manual/ModuleTimer.h"
#include "ui/manual/ModuleTimerForm.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using kvtest::access::Drop;

class VariantAccessSweep;

// One control of the table: the level its window is opened for and that it asks, the question
// its press waits in, its refusal, and its steps against the fixture.
struct Row {
    const char* name;
    int level;
    const char* box;      // the question (or the name's input box) the press waits in
    const char* refusal;  // the refusal's box
    std::function<void(VariantAccessSweep&)> open;     // opened at `level`, a change typed
    std::function<void(VariantAccessSweep&)> press;    // the press, its box answered Yes or a name
    std::function<bool(VariantAccessSweep&)> written;  // whether anything of the change was written
};

class VariantAccessSweep : public SoftPlcFixture {
protected:
    VariantAccessSweep()
    {
        Scans();
        link_.MachineStopped = true;
        SystemLogWiring().Settings = [this] { return &global_; };
    }
    ~VariantAccessSweep() override
    {
        bins_.reset();
        TfrmDisplayBinsQty::CreationMachineType = nullptr;
        manual_.reset();
        life_.reset();
        timer_.reset();
        if (frmSystemLog) delete frmSystemLog;
        frmSystemLog = nullptr;
        SystemLogWiring() = {};
    }

    void LogIn(int level)
    {
        global_.PasswordOk = true;
        global_.AccessLevel = std::int16_t(level);
    }
    // The level lowered as the main window lowers it, from `level`.
    void Lower(Drop drop, int level)
    {
        switch (drop) {
            case Drop::LogOut:  // the File menu's Logout
                global_.PasswordOk = false;
                global_.AccessLevel = 0;
                break;
            case Drop::LowerLogin:  // the login dialog's OK for a user one level below
                LogIn(level - 1);
                break;
            case Drop::EditorClose:  // a master-data editor's close ends the login only
                global_.PasswordOk = false;
                break;
            case Drop::AutoLogOff:
                ADD_FAILURE() << "this program has no automatic log-off";
                break;
        }
    }
    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> out;
        for (const vcl::DialogBox& b : dialogs_.boxes()) out.push_back(b.text);
        return out;
    }
    static std::string StoredLabel1()
    {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        if (!reg.OpenKey("\\Software\\Velmarke\\Kavron\\ModuleTimer", false) ||
            !reg.ValueExists("ModuleTimerLabel1"))
            return {};
        return reg.ReadString("ModuleTimerLabel1");
    }

    // The windows, made when a row first needs them.
    TfrmDisplayBinsQty& Bins()
    {
        if (!bins_) {
            TfrmDisplayBinsQty::CreationMachineType = [] { return 0; };
            bins_ = std::make_unique<TfrmDisplayBinsQty>(nullptr);
            TDisplayBinsQtyLinks& l = bins_->Links;
            l.Plc = &link_;
            l.Settings = &global_;
            l.BinSorter = &sorter_;
            l.MachineType = [] { return 0; };
            l.SetManualScanBin = [](unsigned, bool) {};
            l.AddHistoryLine = [](const AnsiString&) {};
        }
        return *bins_;
    }
    TfrmModuleTimer& ModuleTimer()
    {
        if (!timer_) {
            timer_ = std::make_unique<TfrmModuleTimer>(nullptr);
            timer_->Timers = &timers_;
            timer_->Global = &global_;
        }
        return *timer_;
    }
    // Manual mode over the lifespan counters, switched on, their levels 9.
    TfrmManualMode& ManualMode()
    {
        if (!manual_) {
            life_ = std::make_unique<CCounterLifeSpan>();
            life_->Activated = true;
            life_->ResetErrorPasswordLevel = 9;
            life_->SetLimitPasswordLevel = 9;
            manual_ = std::make_unique<TfrmManualMode>(nullptr);
            TManualModeLinks links;
            links.Global = &global_;
            links.PCPLC = &link_;
            links.LifeSpan = life_.get();
            links.AddAuditLine = [this](const AnsiString& l) { audit_.push_back(l); };
            manual_->BindLinks(links);
        }
        return *manual_;
    }
    TfrmSystemLog& Log()
    {
        if (!frmSystemLog) frmSystemLog = new TfrmSystemLog(nullptr);
        return *frmSystemLog;
    }
    void Click(vcl::TControl* c)
    {
        ASSERT_TRUE(c && c->OnClick);
        c->OnClick(c);
    }

    std::vector<Row> Rows();
    // The row's window opened by a user of its level, its change typed.
    void Open(const Row& row)
    {
        LogIn(row.level);
        dialogs_.dropAnswers();
        row.open(*this);
        dialogs_.clear();
    }

    vcl::ScriptedDialogs dialogs_;
    TGlobalVariable global_;
    TPCPLC link_;
    CBinSorter sorter_{128};
    CModuleTimer timers_;
    std::unique_ptr<TfrmDisplayBinsQty> bins_;
    std::unique_ptr<TfrmModuleTimer> timer_;
    std::unique_ptr<CCounterLifeSpan> life_;
    std::unique_ptr<TfrmManualMode> manual_;
    std::vector<AnsiString> audit_;
    // Set by a row's open: what it compares after the press.
    long word_ = 0;
    size_t count_ = 0;
    std::string stored_;
};

std::vector<Row> VariantAccessSweep::Rows()
{
    constexpr const char* level9 = "Master password is not valid (>= Level 9)";
    // Manual mode shown as the main window shows it, test probe 3's counter in DB18.
    const auto lifespanPage = [](VariantAccessSweep& t) {
        TfrmManualMode& w = t.ManualMode();
        t.life_->Activated = true;
        w.FormResize(nullptr);
        w.FormActivate(nullptr);
        t.Set("DB18.DBD8", 1234);
        t.audit_.clear();
        return std::ref(w);
    };
    return {
        // The bin display's clear of bin 1 (level 5), its double click.
        {"BinDisplayClearBin1", 5, "quantity?", "Master password is not valid (>= Level 5)",
         [](VariantAccessSweep& t) {
             t.Bins();
             t.Scans();
             t.count_ = t.LogCount("MAILBOX US 1");
         },
         [](VariantAccessSweep& t) {
             t.dialogs_.answer(vcl::mrYes);
             vcl::TMaskEdit* edit = t.Bins().txtMEditSortBinQty[0];
             ASSERT_TRUE(edit->OnDblClick);
             edit->OnDblClick(edit);
         },
         [](VariantAccessSweep& t) {
             t.Scans();
             return t.LogCount("MAILBOX US 1") != t.count_;
         }},
        // The Module Timer's Apply (level 10): its labels stored.
        {"ModuleTimerApply", 10, "Proceed to do changes on Label Description And Preset Timer?",
         "Access denied !!\nMake sure you have administrator access before continue !!",
         [](VariantAccessSweep& t) {
             TfrmModuleTimer& w = t.ModuleTimer();
             w.FormShow(nullptr);
             w.FormResize(nullptr);
             t.stored_ = StoredLabel1();
             w.edtLabel[0]->setText(t.stored_ == "Sweep A" ? "Sweep B" : "Sweep A");
         },
         [](VariantAccessSweep& t) {
             t.dialogs_.answer(vcl::IDYES);
             t.ModuleTimer().btnChangeLabelAndTimer->Click();
         },
         [](VariantAccessSweep& t) { return StoredLabel1() != t.stored_; }},
        // Manual mode's LifeSpan activation switched off (the limit level): every counter reset.
        {"ManualModeLifeSpanActivationReset", 9, "RESET activation", level9,
         [lifespanPage](VariantAccessSweep& t) {
             TfrmManualMode& w = lifespanPage(t);
             w.chkActivateLifeSpanCounter->setChecked(false);
         },
         [](VariantAccessSweep& t) {
             t.dialogs_.answer(vcl::IDYES);
             t.Click(t.ManualMode().btnChangeActivation);
         },
         [](VariantAccessSweep& t) { return t.Get("DB18.DBD8") != 1234 || !t.audit_.empty(); }},
        // Its labels and limits Change (the limit level): test probe 3's limit.
        {"ManualModeLabelAndLimitChange", 9, "Proceed to change label and limit counter", level9,
         [lifespanPage](VariantAccessSweep& t) {
             TfrmManualMode& w = lifespanPage(t);
             t.life_->TestProbeCounterLimit[2] = 500000;
             w.FormActivate(nullptr);
             w.meditTestProbeCounterLimit[2]->setText("0000750000");
         },
         [](VariantAccessSweep& t) {
             t.dialogs_.answer(vcl::IDYES);
             t.Click(t.ManualMode().Control("btnChangeLabelAndLimitCounter"));
         },
         [](VariantAccessSweep& t) {
             return t.life_->TestProbeCounterLimit[2] != 500000u || !t.audit_.empty();
         }},
        // The audit trail's Save (level 8), under the name typed into its box.
        {"AuditTrailSave", 8, "Save File", "Master password is not valid (>= Level 8)",
         [](VariantAccessSweep& t) {
             std::filesystem::remove("swept.txt");
             TfrmSystemLog& w = t.Log();
             w.Show();
             w.setWindowState(vcl::wsNormal);
             w.FormResize(nullptr);
             w.AddLogLine("a");
         },
         [](VariantAccessSweep& t) {
             t.dialogs_.answerInput("swept.txt");
             t.Log().btnSave->Click();
         },
         [](VariantAccessSweep&) { return std::filesystem::exists("swept.txt"); }},
    };
}

TEST_F(VariantAccessSweep, APressAfterTheLevelDroppedIsRefusedAndWritesNothing)
{
    const std::vector<Row> rows = Rows();
    std::vector<kvtest::access::Case> cases;
    for (size_t r = 0; r < rows.size(); ++r)
        for (const Drop drop : kvtest::access::kDrops)
            if (drop != Drop::AutoLogOff)
                for (const bool inTheBox : {false, true}) cases.push_back({r, drop, inTheBox});
    for (const kvtest::access::Case& c : kvtest::access::Sample("halbreck-variant", cases, 8)) {
        const Row& row = rows[c.row];
        SCOPED_TRACE(std::string(row.name) + ", " + kvtest::access::Name(c.drop) +
                     (c.inTheBox ? " while its box waits" : " before the press"));
        kvtest::access::PressAfterTheDrop(
            row.box, c.inTheBox, [&] { Open(row); }, [&] { Lower(c.drop, row.level); },
            [&] { row.press(*this); });
        EXPECT_FALSE(row.written(*this)) << ::testing::PrintToString(BoxTexts());
        const std::vector<std::string> boxes = BoxTexts();
        EXPECT_FALSE(boxes.empty()) << "no refusal";
        if (!boxes.empty()) EXPECT_EQ(boxes.back(), row.refusal);
    }
    // At its level, each row's press writes: the probes see a write.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Open(row);
        row.press(*this);
        EXPECT_TRUE(row.written(*this)) << ::testing::PrintToString(BoxTexts());
    }
}

}  // namespace
