// The scripted operator's commands on a form of the test's own, on the GUI thread as the socket
// runs them.
#include "app/primary/OperatorHook.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/platform/vcl/Pump.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <fstream>
#include <functional>
#include <vector>
#include <memory>
#include <sstream>
#include <string>

namespace {

class OperatorCommands : public ::testing::Test {
protected:
    OperatorCommands()
    {
        form_->setName("frmProbe");
        for (auto* c : std::initializer_list<vcl::TControl*>{button_, edit_, combo_, label_})
            c->setParent(form_.get());
        button_->setName("btnOpen");
        edit_->setName("edtPassword");
        combo_->setName("cbUser");
        label_->setName("lblNote");
        button_->OnClick = [this](vcl::TObject*) { ++clicks_; };
        edit_->OnChange = [this](vcl::TObject*) { ++changes_; };
    }
    ~OperatorCommands() override { form_.reset(); }

    std::unique_ptr<vcl::TForm> form_ = std::make_unique<vcl::TForm>(nullptr);
    vcl::TButton* button_ = new vcl::TButton(form_.get());
    vcl::TEdit* edit_ = new vcl::TEdit(form_.get());
    vcl::TComboBox* combo_ = new vcl::TComboBox(form_.get());
    vcl::TLabel* label_ = new vcl::TLabel(form_.get());
    int clicks_ = 0, changes_ = 0;
};

TEST_F(OperatorCommands, APostedClickAnswersBeforeItRuns)
{
    form_->Show();
    EXPECT_EQ(starttest::OperatorCommand("POST frmProbe btnOpen"), "OK");
    EXPECT_EQ(clicks_, 0) << "queued, not run while the command answers";
    vcl::Application->ProcessMessages();
    EXPECT_EQ(clicks_, 1);

    button_->setEnabled(false);
    EXPECT_EQ(starttest::OperatorCommand("POST frmProbe btnOpen"), "ERR btnOpen is disabled");
    // Disabled between the post and its turn: an operator could not press it either.
    button_->setEnabled(true);
    EXPECT_EQ(starttest::OperatorCommand("POST frmProbe btnOpen"), "OK");
    button_->setEnabled(false);
    vcl::Application->ProcessMessages();
    EXPECT_EQ(clicks_, 1);
    // A form gone before its turn takes the click nowhere.
    button_->setEnabled(true);
    EXPECT_EQ(starttest::OperatorCommand("POST frmProbe btnOpen"), "OK");
    form_.reset();
    vcl::Application->ProcessMessages();
    EXPECT_EQ(clicks_, 1);
}

// Clicks posted together are all queued before any runs: the later one comes while the first
// waits with the message loop running, as a press does during a step's wait. One control that
// cannot be pressed refuses the whole line, and none is queued.
TEST_F(OperatorCommands, ClicksPostedTogetherComeInsideTheFirstOnesWait)
{
    form_->Show();
    auto* wait = new vcl::TButton(form_.get());
    wait->setParent(form_.get());
    wait->setName("btnWait");
    std::vector<std::string> order;
    wait->OnClick = [&](vcl::TObject*) {
        order.push_back("wait begins");
        vcl::Application->ProcessMessages();
        order.push_back("wait ends");
    };
    button_->OnClick = [&](vcl::TObject*) { order.push_back("open"); };

    button_->setEnabled(false);
    EXPECT_EQ(starttest::OperatorCommand("POST frmProbe btnWait frmProbe btnOpen"),
              "ERR btnOpen is disabled");
    EXPECT_EQ(starttest::OperatorCommand("POST frmProbe btnWait frmNone btnOpen"),
              "ERR no form frmNone");
    vcl::Application->ProcessMessages();
    EXPECT_TRUE(order.empty());

    button_->setEnabled(true);
    EXPECT_EQ(starttest::OperatorCommand("POST frmProbe btnWait frmProbe btnOpen"), "OK");
    EXPECT_TRUE(order.empty()) << "queued, not run while the command answers";
    vcl::Application->ProcessMessages();
    EXPECT_EQ(order, (std::vector<std::string>{"wait begins", "open", "wait ends"}));

    // A menu item's choice goes among them as a control's click does, first or later.
    auto* item = new vcl::TMenuItem(form_.get());
    item->setName("mnuExit");
    item->OnClick = [&](vcl::TObject*) { order.push_back("exit"); };
    auto* waitItem = new vcl::TMenuItem(form_.get());
    waitItem->setName("mnuWait");
    waitItem->OnClick = wait->OnClick;
    item->setEnabled(false);
    order.clear();
    EXPECT_EQ(starttest::OperatorCommand("POST frmProbe btnWait frmProbe mnuExit"),
              "ERR mnuExit is disabled");
    vcl::Application->ProcessMessages();
    EXPECT_TRUE(order.empty());
    item->setEnabled(true);
    EXPECT_EQ(starttest::OperatorCommand("POST frmProbe btnWait frmProbe mnuExit frmProbe btnOpen"),
              "OK");
    vcl::Application->ProcessMessages();
    EXPECT_EQ(order, (std::vector<std::string>{"wait begins", "exit", "open", "wait ends"}));
    order.clear();
    EXPECT_EQ(starttest::OperatorCommand("POST frmProbe mnuWait frmProbe mnuExit"), "OK");
    vcl::Application->ProcessMessages();
    EXPECT_EQ(order, (std::vector<std::string>{"wait begins", "exit", "wait ends"}));
}

TEST_F(OperatorCommands, SetTypesTheRestOfTheLineIntoAnEdit)
{
    form_->Show();
    struct Case {
        const char* command;
        const char* reply;
        const char* text;
    } cases[] = {
        {"SET frmProbe edtPassword secret", "OK", "secret"},
        {"SET frmProbe edtPassword two  words ", "OK", "two  words "},
        {"SET  frmProbe\tedtPassword x", "OK", "x"},
        {"SET frmProbe edtPassword", "OK", ""},
        {"SET frmProbe lblNote x", "ERR lblNote is no edit", ""},
        {"SET frmProbe edtMissing x", "ERR no control edtMissing on frmProbe", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(starttest::OperatorCommand(c.command), c.reply) << c.command;
        EXPECT_EQ(edit_->Text(), c.text) << c.command;
    }
    EXPECT_EQ(starttest::OperatorCommand("TEXT frmProbe edtPassword"), "OK ");
    EXPECT_GE(changes_, 3) << "typed text fires OnChange";

    EXPECT_EQ(starttest::OperatorCommand("SET frmProbe cbUser ENG1"), "OK");
    EXPECT_EQ(combo_->Text(), "ENG1");
    edit_->setReadOnly(true);
    EXPECT_EQ(starttest::OperatorCommand("SET frmProbe edtPassword y"),
              "ERR edtPassword is read-only");
    edit_->setReadOnly(false);
    edit_->setEnabled(false);
    EXPECT_EQ(starttest::OperatorCommand("SET frmProbe edtPassword y"),
              "ERR edtPassword is disabled");
    EXPECT_EQ(edit_->Text(), "");
}

}  // namespace

TEST_F(OperatorCommands, MenuChoosesAnEnabledItemOnly)
{
    form_->Show();
    auto* item = new vcl::TMenuItem(form_.get());
    item->setName("mnuStartLot");
    int chosen = 0;
    item->OnClick = [&chosen](vcl::TObject*) { ++chosen; };
    const struct Case {
        bool enabled;
        const char* command;
        const char* reply;
        int chosen;
    } cases[] = {
        {true, "MENU frmProbe mnuStartLot", "OK", 1},
        {false, "MENU frmProbe mnuStartLot", "ERR mnuStartLot is disabled", 1},
        {true, "MENU frmProbe mnuMissing", "ERR no menu item mnuMissing on frmProbe", 1},
        {true, "MENU frmProbe btnOpen", "ERR no menu item btnOpen on frmProbe", 1},
    };
    for (const Case& c : cases) {
        item->setEnabled(c.enabled);
        EXPECT_EQ(starttest::OperatorCommand(c.command), c.reply) << c.command;
        EXPECT_EQ(chosen, c.chosen) << c.command;
    }
    EXPECT_EQ(clicks_, 0);
}

// A menu item posted is chosen at its turn, as a control's posted click: a choice that shows a
// window modally does not hold the socket. A disabled item is refused; a control's POST stays.
TEST_F(OperatorCommands, APostedMenuChoiceAnswersBeforeItRuns)
{
    form_->Show();
    auto* item = new vcl::TMenuItem(form_.get());
    item->setName("mnuStartLot");
    int chosen = 0;
    item->OnClick = [&chosen](vcl::TObject*) { ++chosen; };
    EXPECT_EQ(starttest::OperatorCommand("POST frmProbe mnuStartLot"), "OK");
    EXPECT_EQ(chosen, 0) << "queued, not run while the command answers";
    vcl::Application->ProcessMessages();
    EXPECT_EQ(chosen, 1);

    item->setEnabled(false);
    EXPECT_EQ(starttest::OperatorCommand("POST frmProbe mnuStartLot"),
              "ERR mnuStartLot is disabled");
    vcl::Application->ProcessMessages();
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(starttest::OperatorCommand("POST frmProbe btnOpen"), "OK");
    vcl::Application->ProcessMessages();
    EXPECT_EQ(clicks_, 1);
}

// The commands that act as the operator would act only where the operator could: a control of
// a form not shown, one hidden (itself, a parent, a page not picked) or disabled (itself or a
// parent) is refused, and nothing of it runs; shown and enabled, it is pressed.
TEST_F(OperatorCommands, WhatTheOperatorCannotReachIsRefused)
{
    // A control of the form, named, on its parent.
    const auto made = [this]<class T>(T* control, vcl::TWinControl* parent, const char* name) {
        control->setParent(parent);
        control->setName(name);
        return control;
    };
    auto* panel = made(new vcl::TPanel(form_.get()), form_.get(), "pnlLot");
    auto* inPanel = made(new vcl::TButton(form_.get()), panel, "btnNewLot");
    auto* box = made(new vcl::TCheckBox(form_.get()), panel, "chkSite");
    auto* pages = made(new vcl::TPageControl(form_.get()), form_.get(), "pcSetup");
    auto* first = made(new vcl::TTabSheet(form_.get()), pages, "tsFirst");
    auto* second = made(new vcl::TTabSheet(form_.get()), pages, "tsSecond");
    auto* onSecond = made(new vcl::TButton(form_.get()), second, "btnApply");
    auto* menu = new vcl::TMainMenu(form_.get());
    auto* top = new vcl::TMenuItem(form_.get());
    top->setName("mnuLot");
    menu->Items()->Add(top);
    auto* item = new vcl::TMenuItem(form_.get());
    item->setName("mnuStartLot");
    top->Add(item);
    int pressed = 0;
    for (vcl::TButton* b : {button_, inPanel, onSecond})
        b->OnClick = [&pressed](vcl::TObject*) { ++pressed; };
    item->OnClick = [&pressed](vcl::TObject*) { ++pressed; };
    pages->setActivePage(first);

    const struct Case {
        const char* what;
        std::function<void()> make;
        const char* command;
        const char* reply;
    } cases[] = {
        {"form not shown", [&] { form_->Hide(); }, "CLICK frmProbe btnOpen",
         "ERR btnOpen cannot be reached: frmProbe is not shown"},
        {"form not shown", [&] { form_->Hide(); }, "SET frmProbe edtPassword x",
         "ERR edtPassword cannot be reached: frmProbe is not shown"},
        {"form not shown", [&] { form_->Hide(); }, "MENU frmProbe mnuStartLot",
         "ERR mnuStartLot cannot be reached: frmProbe is not shown"},
        {"form not shown", [&] { form_->Hide(); }, "POST frmProbe btnOpen",
         "ERR btnOpen cannot be reached: frmProbe is not shown"},
        {"hidden itself", [&] { button_->setVisible(false); }, "CLICK frmProbe btnOpen",
         "ERR btnOpen cannot be reached: it is hidden"},
        {"hidden itself", [&] { button_->setVisible(false); }, "DBLCLICK frmProbe btnOpen",
         "ERR btnOpen cannot be reached: it is hidden"},
        {"hidden itself", [&] { button_->setVisible(false); }, "MOUSEUP frmProbe btnOpen",
         "ERR btnOpen cannot be reached: it is hidden"},
        {"parent hidden", [&] { panel->setVisible(false); }, "CLICK frmProbe btnNewLot",
         "ERR btnNewLot cannot be reached: pnlLot is hidden"},
        {"parent hidden", [&] { panel->setVisible(false); }, "CHECK frmProbe chkSite 1",
         "ERR chkSite cannot be reached: pnlLot is hidden"},
        {"parent disabled", [&] { panel->setEnabled(false); }, "CLICK frmProbe btnNewLot",
         "ERR btnNewLot is disabled"},
        {"box disabled", [&] { box->setEnabled(false); }, "CHECK frmProbe chkSite 1",
         "ERR chkSite is disabled"},
        {"page not picked", [] {}, "CLICK frmProbe btnApply",
         "ERR btnApply cannot be reached: its page tsSecond is not picked"},
        {"tab hidden", [&] { second->setTabVisible(false); }, "CLICK frmProbe tsSecond",
         "ERR tsSecond cannot be reached: its tab is hidden"},
        {"menu hidden", [&] { top->setVisible(false); }, "MENU frmProbe mnuStartLot",
         "ERR mnuStartLot cannot be reached: mnuLot is hidden"},
        {"menu disabled", [&] { top->setEnabled(false); }, "POST frmProbe mnuStartLot",
         "ERR mnuStartLot is disabled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ": " + c.command);
        form_->Show();
        for (vcl::TControl* at : std::initializer_list<vcl::TControl*>{button_, panel, box}) {
            at->setVisible(true);
            at->setEnabled(true);
        }
        second->setTabVisible(true);
        top->setVisible(true);
        top->setEnabled(true);
        pages->setActivePage(first);
        c.make();
        EXPECT_EQ(starttest::OperatorCommand(c.command), c.reply);
        vcl::Application->ProcessMessages();
        EXPECT_EQ(pressed, 0);
        EXPECT_EQ(edit_->Text(), "");
        EXPECT_FALSE(box->Checked());
    }

    // What the operator can reach: the page picked by its tab, then its button; the button in the
    // panel; the menu item; the box.
    form_->Show();
    panel->setVisible(true);
    panel->setEnabled(true);
    box->setEnabled(true);
    top->setEnabled(true);
    pages->setActivePage(first);
    EXPECT_EQ(starttest::OperatorCommand("CLICK frmProbe tsSecond"), "OK");
    EXPECT_EQ(starttest::OperatorCommand("CLICK frmProbe btnApply"), "OK");
    EXPECT_EQ(starttest::OperatorCommand("CLICK frmProbe btnNewLot"), "OK");
    EXPECT_EQ(starttest::OperatorCommand("MENU frmProbe mnuStartLot"), "OK");
    EXPECT_EQ(starttest::OperatorCommand("CHECK frmProbe chkSite 1"), "OK");
    EXPECT_EQ(pressed, 3);
    EXPECT_TRUE(box->Checked());

    // A later click of a POST is checked when it runs: hidden by then, it is not pressed.
    EXPECT_EQ(starttest::OperatorCommand("POST frmProbe btnOpen frmProbe btnNewLot"), "OK");
    panel->setVisible(false);
    vcl::Application->ProcessMessages();
    EXPECT_EQ(pressed, 4) << "btnOpen pressed, btnNewLot hidden at its turn";
}

namespace {

// What the operator sees besides a text: a window's state, a box's tick, a label's alignment,
// and a status bar's panels.
TEST_F(OperatorCommands, StateReadsWindowsBoxesAndLabelsAndAStatusBarItsPanels)
{
    auto* box = new vcl::TCheckBox(form_.get());
    box->setName("cbSite");
    box->setParent(form_.get());
    auto* bar = new vcl::TStatusBar(form_.get());
    bar->setName("barStatus");
    bar->setParent(form_.get());
    bar->Panels()->Add()->setText("06:00:01");
    bar->Panels()->Add()->setText("");
    form_->setWindowState(vcl::wsMinimized);
    EXPECT_EQ(starttest::OperatorCommand("STATE frmProbe"), "OK minimized");
    form_->setWindowState(vcl::wsMaximized);
    EXPECT_EQ(starttest::OperatorCommand("STATE frmProbe"), "OK maximized");
    EXPECT_EQ(starttest::OperatorCommand("STATE frmProbe cbSite"), "OK 0");
    box->setChecked(true);
    EXPECT_EQ(starttest::OperatorCommand("STATE frmProbe cbSite"), "OK 1");
    EXPECT_EQ(starttest::OperatorCommand("STATE frmProbe lblNote"), "OK left");
    label_->setAlignment(vcl::taCenter);
    EXPECT_EQ(starttest::OperatorCommand("STATE frmProbe lblNote"), "OK center");
    EXPECT_EQ(starttest::OperatorCommand("STATE frmProbe btnOpen"), "ERR btnOpen has no state");
    EXPECT_EQ(starttest::OperatorCommand("TEXT frmProbe barStatus"), "OK 06:00:01||");
}

}  // namespace

namespace {

// Where things stand as the operator sees them: the window's caption, a control's place within
// the window (or that it is not shown), a status bar's panels and the room of an MDI frame's
// children.
TEST_F(OperatorCommands, BoundsPanelsAndCaptionTellTheWindowsLayout)
{
    form_->setCaption("VELMARKE - KAVRON  Ver 1");
    EXPECT_EQ(starttest::OperatorCommand("TEXT frmProbe"), "OK VELMARKE - KAVRON  Ver 1");
    auto* bar = new vcl::TStatusBar(form_.get());
    bar->setName("barStatus");
    bar->setParent(form_.get());
    for (int width : {100, 300, 300}) bar->Panels()->Add()->setWidth(width);
    button_->SetBounds(10, 20, 75, 25);
    form_->SetBounds(0, 0, 400, 300);
    EXPECT_EQ(starttest::OperatorCommand("BOUNDS frmProbe btnOpen"), "OK hidden");
    form_->Show();
    ASSERT_TRUE(vcltest::PumpUntil([&] { return bar->Widget()->isVisible(); }));
    vcl::Application->ProcessMessages();

    EXPECT_EQ(starttest::OperatorCommand("BOUNDS frmProbe btnOpen"), "OK 10 20 85 45");
    // The second panel reaches past the edge of a bar about 400 wide, the third lies beyond it.
    const std::string panels = starttest::OperatorCommand("PANELS frmProbe barStatus");
    int width = 0, a = 0, b = 0, c = 0, d = 0;
    char rest[8] = {};
    ASSERT_EQ(std::sscanf(panels.c_str(), "OK %d %d-%d %d-%d %7s", &width, &a, &b, &c, &d, rest), 6)
        << panels;
    EXPECT_EQ(b - a, 100) << panels;
    EXPECT_EQ(c, b) << panels;
    EXPECT_GT(d, c) << panels;
    EXPECT_LE(d, width) << panels << ": cut off at the bar's edge";
    EXPECT_STREQ(rest, "-") << panels;
    EXPECT_EQ(starttest::OperatorCommand("PANELS frmProbe btnOpen"),
              "ERR unknown command: PANELS frmProbe btnOpen");
    EXPECT_EQ(starttest::OperatorCommand("CLIENT frmProbe"), "OK none") << "no MDI frame";
}

TEST_F(OperatorCommands, ACommandIsTakenOnlyWithTheWordsItTakes)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", "ERR empty command"},
        {"CLICK", "ERR CLICK takes a form"},
        {"CLICK frmNone btnOpen", "ERR no form frmNone"},
        {"CLICK frmProbe", "ERR CLICK takes a form and a control"},
        {"MENU frmProbe", "ERR MENU takes a form and a control"},
        {"CLICK frmProbe btnNone", "ERR no control btnNone on frmProbe"},
        {"FLY frmProbe btnNone", "ERR no control btnNone on frmProbe"},
        {"FLY frmProbe btnOpen", "ERR unknown command: FLY frmProbe btnOpen"},
        {"VISIBLE frmProbe btnOpen", "ERR unknown command: VISIBLE frmProbe btnOpen"},
        {"CLICK frmProbe btnOpen now", "ERR unknown command: CLICK frmProbe btnOpen now"},
        {"CHECK frmProbe btnOpen 2", "ERR unknown command: CHECK frmProbe btnOpen 2"},
        {"CHECK frmProbe btnOpen 1", "ERR btnOpen is no check box"},
        {"SET frmProbe btnOpen x", "ERR btnOpen is no edit"},
        {"LINES frmProbe btnOpen", "ERR btnOpen holds no lines"},
        {"STATE frmProbe btnOpen", "ERR btnOpen has no state"},
    };
    for (const auto& [line, reply] : cases)
        EXPECT_EQ(starttest::OperatorCommand(line), reply) << line;
    EXPECT_EQ(clicks_, 0);
}

// app/README.md lists the operator socket's commands under "### The scripted operator's
// commands", one line each ("- `NAME ..."): every command the hook takes has its line, and every
// line names a command the hook takes.
// MODAL's scripts wait for their form's next showings, one a showing in the order queued, the
// form's name taken in any case; a form with none queued takes none, and a line with no form is
// refused.
TEST(OperatorModalScripts, EachQueuedScriptIsTakenOnceByItsFormsNextShowing)
{
    std::vector<std::string> steps;
    EXPECT_EQ(starttest::OperatorCommand("MODAL frmLot|btnEndLot|btnClose"), "OK");
    EXPECT_EQ(starttest::OperatorCommand("MODAL frmLot|txtNote=two words|btnOK"), "OK");
    EXPECT_FALSE(starttest::TakeQueuedModalScript("frmOther", steps));
    ASSERT_TRUE(starttest::TakeQueuedModalScript("FRMLOT", steps));
    EXPECT_EQ(steps, (std::vector<std::string>{"btnEndLot", "btnClose"}));
    ASSERT_TRUE(starttest::TakeQueuedModalScript("frmLot", steps));
    EXPECT_EQ(steps, (std::vector<std::string>{"txtNote=two words", "btnOK"}));
    EXPECT_FALSE(starttest::TakeQueuedModalScript("frmLot", steps));
    EXPECT_EQ(starttest::OperatorCommand("MODAL"), "ERR MODAL takes form|step|...");
    EXPECT_EQ(starttest::OperatorCommand("MODAL |btnOK"), "ERR MODAL takes form|step|...");
    EXPECT_FALSE(starttest::TakeQueuedModalScript("", steps));
}

TEST(OperatorCommandReadme, TheReadmeListsEveryCommandAndNoOther)
{
    const char* source = std::getenv("KAVRON_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    std::ifstream in(std::string(source) + "/app/README.md");
    ASSERT_TRUE(in) << source;
    std::vector<std::string> listed;
    bool inSection = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("#", 0) == 0) inSection = line == "### The scripted operator's commands";
        if (!inSection || line.rfind("- `", 0) != 0) continue;
        const std::size_t end = line.find_first_of(" `", 3);
        listed.push_back(line.substr(3, end == std::string::npos ? std::string::npos : end - 3));
    }
    const std::vector<std::string> taken = starttest::OperatorCommandNames();
    ASSERT_FALSE(taken.empty()) << "the hook names no commands";
    ASSERT_FALSE(listed.empty()) << "app/README.md lists no commands";
    for (const std::string& name : taken)
        EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end())
            << name << " has no line in app/README.md";
    for (const std::string& name : listed)
        EXPECT_NE(std::find(taken.begin(), taken.end(), name), taken.end())
            << "app/README.md lists " << name << ", which the hook does not take";
}

}  // namespace
