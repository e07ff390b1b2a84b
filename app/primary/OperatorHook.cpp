#include "app/primary/OperatorHook.h"

#include "platform/registry/Store.h"
#include "platform/rtl/DurableWrite.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Screenshot.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/TextsFit.h"
#include "platform/vcl/Threads.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace starttest {
namespace {

std::vector<std::string> Words(const std::string& line)
{
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

vcl::TForm* FindForm(const std::string& name)
{
    if (!vcl::Screen) return nullptr;
    for (int i = 0; i < vcl::Screen->FormCount(); ++i) {
        vcl::TForm* form = vcl::Screen->Forms(i);
        if (form && form->Name() == name) return form;
    }
    return nullptr;
}

// What follows the first n words and the one blank after them: SET's text, blanks kept.
std::string RestAfter(const std::string& line, int n)
{
    size_t at = 0;
    for (int i = 0; i < n; ++i) {
        at = line.find_first_not_of(" \t", at);
        at = at == std::string::npos ? line.size() : line.find_first_of(" \t", at);
        if (at == std::string::npos) return {};
    }
    return at < line.size() ? line.substr(at + 1) : std::string();
}

// A reply's text on one line.
std::string OneLine(std::string text)
{
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    return text;
}

// "left top right bottom".
std::string RectText(const QRect& r)
{
    return std::to_string(r.left()) + " " + std::to_string(r.top()) + " " +
           std::to_string(r.left() + r.width()) + " " + std::to_string(r.top() + r.height());
}

bool WriteAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

}  // namespace

// Judged by the controls' own flags, so that it holds for a window the window system does not
// show (a scripted modal form): the outermost reason names what the operator would open first.
std::string OutOfReach(const vcl::TForm& form, const vcl::TControl& control)
{
    const vcl::TControl* drawn = &control;
    if (auto* sheet = dynamic_cast<const vcl::TTabSheet*>(&control)) {
        if (!sheet->TabVisible()) return "cannot be reached: its tab is hidden";
        if (sheet->PageControl()) drawn = sheet->PageControl();
    }
    std::string why;
    for (const vcl::TControl* at = drawn; at && at != &form; at = at->Parent()) {
        auto* page = dynamic_cast<const vcl::TTabSheet*>(at);
        if (page && page->PageControl() && page->PageControl()->ActivePage() != page)
            why = "cannot be reached: its page " + page->Name() + " is not picked";
        else if (!at->Visible())
            why = "cannot be reached: " + (at == &control ? std::string("it") : at->Name()) +
                  " is hidden";
    }
    if (!why.empty()) return why;
    for (const vcl::TControl* at = &control; at && at != &form; at = at->Parent())
        if (!at->Enabled()) return "is disabled";
    return {};
}

namespace {

// One command as the table runs it: its words, the whole line (SET's text keeps its blanks), the
// form it names and, for a control's command, the control.
struct Call {
    const std::string& line;
    const std::vector<std::string>& w;
    vcl::TForm& form;
    vcl::TControl* control = nullptr;
};

// A reply, or nothing when the command does not apply to what it names (then "unknown command").
using Reply = std::optional<std::string>;

struct Command {
    const char* name;
    // The words a form's command takes, the command's own included; 0 for a control's command,
    // which takes "<form> <control>" and checks the words after them itself.
    std::size_t formWords;
    Reply (*run)(const Call&);
};
// The words of a form's command that checks them itself, whatever their number (POST's pairs,
// whose first may name a menu item).
constexpr std::size_t kAnyWords = std::size_t(-1);

// Why the operator could not act on the control (press, type into, tick, pick), or nothing when
// they could: a system test takes only the paths an operator can take. The form must be shown,
// the control drawn (neither it nor a parent hidden, a page not picked, a window minimised) and
// enabled, itself and every parent. A page is acted on by its tab, which shows while its page
// control does.
std::optional<std::string> Unreachable(const vcl::TForm& form, const vcl::TControl& control,
                                       const std::string& name)
{
    const QWidget* window = form.Window();
    if (!form.Visible() || !window || !window->isVisible())
        return "ERR " + name + " cannot be reached: " + form.Name() + " is not shown";
    if (std::string why = OutOfReach(form, control); !why.empty()) return "ERR " + name + " " + why;
    const vcl::TControl* drawn = &control;
    if (auto* sheet = dynamic_cast<const vcl::TTabSheet*>(&control); sheet && sheet->PageControl())
        drawn = sheet->PageControl();
    const QWidget* widget = drawn->Widget();
    if (!widget || !widget->isVisible())
        return "ERR " + name + " cannot be reached: " +
               (form.WindowState() == vcl::wsMinimized ? form.Name() + " is minimised"
                                                       : std::string("it is hidden"));
    if (!widget->isEnabled()) return "ERR " + name + " is disabled";
    return std::nullopt;
}

// The same for a menu item: its form shown, the item and the items it lies under shown and
// enabled.
std::optional<std::string> Unreachable(const vcl::TForm& form, const vcl::TMenuItem& item,
                                       const std::string& name)
{
    const QWidget* window = form.Window();
    if (!form.Visible() || !window || !window->isVisible())
        return "ERR " + name + " cannot be reached: " + form.Name() + " is not shown";
    for (const vcl::TMenuItem* at = &item; at; at = at->Parent()) {
        if (!at->Visible())
            return "ERR " + name +
                   " cannot be reached: " + (at == &item ? std::string("it") : at->Name()) +
                   " is hidden";
        if (!at->Enabled()) return "ERR " + name + " is disabled";
    }
    return std::nullopt;
}

Reply PickMenuItem(const Call& c)
{
    auto* item = dynamic_cast<vcl::TMenuItem*>(c.form.FindComponent(c.w[2]));
    if (!item) return "ERR no menu item " + c.w[2] + " on " + c.w[1];
    if (auto refused = Unreachable(c.form, *item, c.w[2])) return refused;
    item->Click();
    return "OK";
}

// The windows the main window's menu items and tool buttons open behind a level, each with
// every control of either program that opens it (a name the running program lacks is passed
// over). The controls' enabled states are the level checks the operator meets; a window that a
// control open to every level opens too (the error history's tool button, the lifespan window's
// criteria label) is one the operator can see anyway. SHOW past them all would give a test a
// window no operator could open, and not as the operator gets it (the Start Lot window modally).
struct OpenedBy {
    const char* form;
    std::array<const char*, 3> openers;  // the unused ones null
};
const OpenedBy kOpenedByMain[] = {
    {"frmStartLot", {"mnuStartLot", "btnStartLot"}},
    {"frmLimitSetting", {"mnuAlert"}},
    {"frmProductDirectory", {"mnuProductDirectory"}},
    {"frmReelSetup", {"mnuReelSetup"}},
    {"frmBinDef", {"mnuBinDef"}},
    {"frmShift", {"mnuShiftSetup"}},
    {"frmLotCtrl", {"mnuLotControl"}},
    {"frmEditErrorMsg", {"mnuErrorMsgSetup"}},
    {"frmSystemSetupForm", {"mnuSystemSetup"}},
    {"frmEditPassword", {"mnuSystemPassword"}},
    {"frmApplicationAccessLevel", {"mnuSystemAccessLevelSetup"}},
    {"frmModuleSetupForm", {"mnuModuleSetup", "mnuModules"}},
    {"frmAliasMapping", {"mnuAliasMapping"}},
    {"frmCodeTable", {"mnuCodeTable"}},
    {"frmOtherRejectBinMapQM", {"mnuOtherRejectBinMap", "mnuOtherRejectBinMapQM"}},
    {"frmVisionRejectBinMap", {"mnuVisionRejectBinMap"}},
    {"frmVisionBinMapSecsGemQM", {"mnuVisionBinMapSecsGemQM"}},
    {"frmHiwinTapeMotorConfiguration", {"mnuHiwinTapeMotorSetup"}},
    {"frmPLCUserSettings", {"mnuUserPLCSettings"}},
    {"frmMultiBinModuleSetup", {"mnuMultiBinSetup"}},
    {"frmReprintBinSlipLabel", {"mnuBinSlipReprint"}},
    {"frmPLCIOCtrl", {"mnuPLCIOMonitor"}},
    {"frmFlexiBin", {"mnuFlexiBinSorterMap"}},
    {"frmMachineDataSetup", {"mnuMachineSetup", "btnMachineSetup"}},
    {"frmDetape", {"btnDetape"}},
    {"frmManualMode", {"mnuManualMode", "mnuOnlineManual", "btnManualMode"}},
    {"frmTester", {"mnuTesterOnlineDiagnostic", "mnuTesterOnline", "btnTester"}},
    {"frmTestBinSummaryLog", {"mnuTestBinSummaryLog"}},
    {"frmVisionBinSummaryLog", {"mnuVisionBinSummaryLog"}},
    {"frmLifespanCounter", {"mnuLifespanCounter", "lblLifespanCriteria"}},
    {"frmScanner", {"mnuScannerOnline", "mnuBarcode", "btnBarcode"}},
    {"frmVision", {"mnuVisionOnlineDiagnostic", "mnuVisionOnline"}},
    {"frmDisplayBinsQty", {"mnuBinSorterQty", "btnBinSorter"}},
};

// Why SHOW may not open the form: every control of the main window that opens it refuses the
// operator now. A window already shown, which the operator sees anyway, and one no control of
// this program opens behind a level are shown. A child waiting minimised (Machine Setup and
// manual mode live as icons from the start) is not one the operator sees: bringing it up is
// what its menu item does, so it is held by that item's level as a hidden window is.
std::optional<std::string> MenuRefuses(const vcl::TForm& form)
{
    const vcl::TForm* main = FindForm("frmMainForm");
    if ((form.Visible() && form.WindowState() != vcl::wsMinimized) || !main) return std::nullopt;
    const auto row = std::find_if(std::begin(kOpenedByMain), std::end(kOpenedByMain),
                                  [&](const OpenedBy& r) { return form.Name() == r.form; });
    if (row == std::end(kOpenedByMain)) return std::nullopt;
    std::optional<std::string> refused;
    for (const char* name : row->openers) {
        vcl::TComponent* opener = name ? main->FindComponent(name) : nullptr;
        std::optional<std::string> why;
        if (auto* item = dynamic_cast<vcl::TMenuItem*>(opener))
            why = Unreachable(*main, *item, name);
        else if (auto* control = dynamic_cast<vcl::TControl*>(opener))
            why = Unreachable(*main, *control, name);
        else
            continue;
        if (!why) return std::nullopt;
        if (!refused) refused = why;
    }
    if (!refused) return std::nullopt;
    return "ERR " + form.Name() +
           " is opened by its menu item, which refuses: " + refused->substr(4);
}

Reply ShowForm(const Call& c)
{
    if (auto refused = MenuRefuses(c.form)) return refused;
    c.form.Show();
    // A window waiting minimised comes back as the operator brings it up.
    if (c.form.WindowState() == vcl::wsMinimized) c.form.setWindowState(vcl::wsNormal);
    return "OK";
}

// A window's state as its title bar shows it.
Reply FormState(const Call& c)
{
    switch (c.form.WindowState()) {
        case vcl::wsMinimized:
            return "OK minimized";
        case vcl::wsMaximized:
            return "OK maximized";
        default:
            return "OK normal";
    }
}

// Where the window stands on the screen; a minimised MDI child, where its icon stands.
Reply FormBounds(const Call& c)
{
    const QWidget* window = c.form.Window();
    if (const auto* sub = qobject_cast<const QMdiSubWindow*>(window->parentWidget());
        sub && sub->isMinimized())
        return "OK " + RectText(QRect(sub->mapToGlobal(QPoint(0, 0)), sub->size()));
    return "OK " + RectText(QRect(window->mapToGlobal(QPoint(0, 0)), window->size()));
}

// The window system puts the window back to the normal state at a size of its own, as a restore
// from the title bar does.
Reply RestoreForm(const Call& c)
{
    c.form.Window()->showNormal();
    c.form.Window()->resize(640, 480);
    return "OK";
}

// Where the window's MDI children are shown within it.
Reply ClientArea(const Call& c)
{
    const QWidget* area = c.form.MdiArea();
    if (!area || !area->isVisible()) return "OK none";
    return "OK " + RectText(QRect(area->mapTo(c.form.Window(), QPoint(0, 0)), area->size()));
}

// The texts of the form that do not show whole in the font each control gets, " | " between
// them; none: "OK " alone.
Reply CutTextsOf(const Call& c)
{
    std::string out;
    vcl::LayOutUnshown(*c.form.Window());
    for (const std::string& cut : vcl::CutTexts(*c.form.Window()))
        out += (out.empty() ? "" : " | ") + OneLine(cut);
    return "OK " + out;
}

// The windows the form holds in its MDI area, by name in name order.
Reply Children(const Call& c)
{
    std::vector<std::string> names;
    for (int i = 0; i < c.form.MDIChildCount(); ++i) names.push_back(c.form.MDIChildren(i)->Name());
    std::sort(names.begin(), names.end());
    std::string text = "OK";
    for (const std::string& n : names) text += " " + n;
    return text;
}

Reply Click(const Call& c)
{
    if (c.w.size() != 3) return std::nullopt;
    if (auto refused = Unreachable(c.form, *c.control, c.w[2])) return refused;
    // A page is picked by its tab: it becomes the page shown and the page control's OnChange
    // runs, as after the operator's pick.
    if (auto* sheet = dynamic_cast<vcl::TTabSheet*>(c.control)) {
        if (vcl::TPageControl* pages = sheet->PageControl()) {
            pages->setActivePage(sheet);
            if (pages->OnChange) pages->OnChange(pages);
        }
        return "OK";
    }
    c.control->Click();
    return "OK";
}

Reply DoubleClick(const Call& c)
{
    if (c.w.size() != 3) return std::nullopt;
    if (auto refused = Unreachable(c.form, *c.control, c.w[2])) return refused;
    if (c.control->OnDblClick) c.control->OnDblClick(c.control);
    return "OK";
}

// A left-button release over the control's top left corner, as the operator's click ends.
Reply MouseUp(const Call& c)
{
    if (c.w.size() != 3) return std::nullopt;
    if (auto refused = Unreachable(c.form, *c.control, c.w[2])) return refused;
    if (c.control->OnMouseUp) c.control->OnMouseUp(c.control, vcl::mbLeft, 0, 0, 0);
    return "OK";
}

// What POST presses: a control's click or a menu item's choice, by its name on its form.
struct Pressable {
    vcl::TControl* control = nullptr;
    vcl::TMenuItem* item = nullptr;
    explicit operator bool() const { return control || item; }
};

Pressable FindPressable(vcl::TForm& form, const std::string& name)
{
    vcl::TComponent* c = form.FindComponent(name);
    return {dynamic_cast<vcl::TControl*>(c), dynamic_cast<vcl::TMenuItem*>(c)};
}

std::optional<std::string> Unreachable(const vcl::TForm& form, const Pressable& p,
                                       const std::string& name)
{
    return p.control ? Unreachable(form, *p.control, name) : Unreachable(form, *p.item, name);
}

// "POST <form> <control> [<form> <control>]...": the clicks (a menu item among them: its choice)
// queued together, in order, before any of them runs: each later one comes while the one before
// it waits with the message loop running, as a press does while a step waits.
Reply PostClick(const Call& c)
{
    if (c.w.size() < 3 || c.w.size() % 2 == 0) return std::nullopt;
    for (size_t at = 1; at < c.w.size(); at += 2) {
        vcl::TForm* f = at == 1 ? &c.form : FindForm(c.w[at]);
        if (!f) return "ERR no form " + c.w[at];
        const Pressable p = FindPressable(*f, c.w[at + 1]);
        if (!p) return "ERR no control " + c.w[at + 1] + " on " + c.w[at];
        // The first is checked as the operator finds it now; a later one may be on a window an
        // earlier press shows, so it is checked whole only when it runs.
        if (at == 1) {
            if (auto refused = Unreachable(*f, p, c.w[at + 1])) return refused;
        } else if (p.control ? !p.control->Enabled() : !p.item->Enabled()) {
            return "ERR " + c.w[at + 1] + " is disabled";
        }
    }
    // Looked up again when it runs: the form may be gone by then.
    for (size_t at = 1; at < c.w.size(); at += 2)
        vcl::Queue([formName = c.w[at], name = c.w[at + 1]] {
            vcl::TForm* f = FindForm(formName);
            const Pressable p = f ? FindPressable(*f, name) : Pressable{};
            if (!p) return;
            if (auto refused = Unreachable(*f, p, name)) {
                std::fprintf(stderr, "KAVRON_TEST_OPERATOR: POST %s %s: %s\n", formName.c_str(),
                             name.c_str(), refused->c_str());
                return;
            }
            p.control ? p.control->Click() : p.item->Click();
        });
    return "OK";
}

Reply SetText(const Call& c)
{
    const std::string text = RestAfter(c.line, 3);
    // A radio group's item is picked by its text, as the operator's click picks it.
    if (auto* group = dynamic_cast<vcl::TRadioGroup*>(c.control)) {
        if (auto refused = Unreachable(c.form, *c.control, c.w[2])) return refused;
        const int index = group->Items()->IndexOf(text);
        if (index < 0) return "ERR " + c.w[2] + " has no item " + OneLine(text);
        group->setItemIndex(index);
        return "OK";
    }
    const bool edit = dynamic_cast<vcl::TCustomEdit*>(c.control) != nullptr;
    if (!edit && !dynamic_cast<vcl::TComboBox*>(c.control)) return "ERR " + c.w[2] + " is no edit";
    if (auto refused = Unreachable(c.form, *c.control, c.w[2])) return refused;
    if (auto* e = dynamic_cast<vcl::TCustomEdit*>(c.control); e && e->ReadOnly())
        return "ERR " + c.w[2] + " is read-only";
    c.control->setText(text);
    return "OK";
}

Reply Check(const Call& c)
{
    if (c.w.size() != 4 || (c.w[3] != "0" && c.w[3] != "1")) return std::nullopt;
    auto* box = dynamic_cast<vcl::TCheckBox*>(c.control);
    if (!box) return "ERR " + c.w[2] + " is no check box";
    if (auto refused = Unreachable(c.form, *c.control, c.w[2])) return refused;
    box->setChecked(c.w[3] == "1");
    return "OK";
}

// A radio group's text is its chosen item's; a status bar's is its panels', each followed by
// "|".
Reply ControlText(const Call& c)
{
    if (auto* group = dynamic_cast<vcl::TRadioGroup*>(c.control)) {
        const int index = group->ItemIndex();
        return "OK " + (index >= 0 && index < group->Items()->Count()
                            ? OneLine(group->Items()->Strings(index))
                            : std::string());
    }
    if (auto* bar = dynamic_cast<vcl::TStatusBar*>(c.control)) {
        std::string out;
        for (int i = 0; i < bar->Panels()->Count(); ++i)
            out += OneLine(bar->Panels()->Items(i)->Text()) + "|";
        return "OK " + out;
    }
    if (c.w.size() != 3) return std::nullopt;
    return "OK " + OneLine(c.control->Text());
}

// What a check box or a label shows besides its text: ticked ("1"/"0"), aligned ("left",
// "center", "right").
Reply ControlState(const Call& c)
{
    if (c.w.size() != 3) return std::nullopt;
    if (auto* box = dynamic_cast<vcl::TCheckBox*>(c.control))
        return box->Checked() ? "OK 1" : "OK 0";
    if (auto* label = dynamic_cast<vcl::TLabel*>(c.control)) {
        switch (label->Alignment()) {
            case vcl::taCenter:
                return "OK center";
            case vcl::taRightJustify:
                return "OK right";
            default:
                return "OK left";
        }
    }
    return "ERR " + c.w[2] + " has no state";
}

Reply ControlColor(const Call& c)
{
    if (c.w.size() != 3) return std::nullopt;
    return "OK " + std::to_string(c.control->Color());
}

// Where the control is drawn within its window, or that it is not shown.
Reply ControlBounds(const Call& c)
{
    if (c.w.size() != 3) return std::nullopt;
    const QWidget* widget = c.control->Widget();
    if (!widget || !widget->isVisible()) return "OK hidden";
    return "OK " + RectText(QRect(widget->mapTo(c.form.Window(), QPoint(0, 0)), widget->size()));
}

// A status bar's width, then where each panel shows within it: "left-right" ("left-rightb" for
// one drawn in bold), or "-" for a panel that lies past its right edge.
Reply Panels(const Call& c)
{
    auto* bar = dynamic_cast<vcl::TStatusBar*>(c.control);
    if (!bar) return std::nullopt;
    std::string out = std::to_string(bar->Widget()->width());
    for (int i = 0; i < bar->Panels()->Count(); ++i) {
        const vcl::TRect r = bar->PanelRect(i);
        out += r.Width() > 0 ? " " + std::to_string(r.Left) + "-" + std::to_string(r.Right)
                             : std::string(" -");
        if (r.Width() > 0 && bar->Panels()->Items(i)->Bold()) out += "b";
    }
    return "OK " + out;
}

Reply Lines(const Call& c)
{
    if (c.w.size() != 3) return std::nullopt;
    const vcl::TStrings* lines = nullptr;
    if (auto* rich = dynamic_cast<vcl::TRichEdit*>(c.control)) lines = rich->Lines();
    if (auto* memo = dynamic_cast<vcl::TMemo*>(c.control)) lines = memo->Lines();
    if (!lines) return "ERR " + c.w[2] + " holds no lines";
    std::string out;
    for (int i = 0; i < lines->Count(); ++i) out += OneLine(lines->Strings(i)) + "\n";
    return out + "OK " + std::to_string(lines->Count());
}

// Every command but PING, each with its line in app/README.md. A form's commands come first: a
// name with a form's command of the line's length is that command (STATE, TEXT, BOUNDS).
const Command kCommands[] = {
    {"SHOW", 2, ShowForm},
    {"VISIBLE", 2, [](const Call& c) -> Reply { return c.form.Visible() ? "OK 1" : "OK 0"; }},
    {"STATE", 2, FormState},
    {"SHOT", 3,
     [](const Call& c) -> Reply {
         return vcl::SaveScreenshot(c.form, c.w[2]) ? "OK" : "ERR cannot write " + c.w[2];
     }},
    // The window's caption, as its title bar shows it.
    {"TEXT", 2, [](const Call& c) -> Reply { return "OK " + OneLine(c.form.Caption()); }},
    {"BOUNDS", 2, FormBounds},
    {"RESTORE", 2, RestoreForm},
    {"CLIENT", 2, ClientArea},
    {"CHILDREN", 2, Children},
    {"CUT", 2, CutTextsOf},
    {"MENU", 3, PickMenuItem},
    {"POST", kAnyWords, PostClick},
    {"CLICK", 0, Click},
    {"DBLCLICK", 0, DoubleClick},
    {"MOUSEUP", 0, MouseUp},
    {"SET", 0, SetText},
    {"CHECK", 0, Check},
    {"TEXT", 0, ControlText},
    {"STATE", 0, ControlState},
    {"COLOR", 0, ControlColor},
    {"BOUNDS", 0, ControlBounds},
    {"PANELS", 0, Panels},
    {"LINES", 0, Lines},
};

}  // namespace

namespace {

// A kill inside a step finds on disk only what the step itself made durable: with the store's
// own flusher held, no write behind the step's back hides a missing flush.
std::string StoreCommand(const std::vector<std::string>& w)
{
    if (w.size() != 2 || (w[1] != "HOLD" && w[1] != "FREE")) return "ERR STORE takes HOLD or FREE";
    const bool hold = w[1] == "HOLD";
    if (hold && !registry::Store::Flush()) return "ERR the store's file cannot be written";
    registry::Store::HoldFlusherForTests(hold);
    return "OK";
}

// The program stopped dead at a durable write, as a power cut there would stop it: the writes
// announced since the command are counted, and the n-th one whose name holds the text (any name
// without one) kills the process once it is done. Any thread may make such a write. STOPAT's
// point stops the process instead (SIGSTOP), so that a test can change the world under it (a
// soft PLC restarted right after that write) and let it go on (SIGCONT).
struct KillPoint {
    std::mutex lock;
    long left = 0;
    int signal = SIGKILL;
    std::string match;
    std::vector<std::string> seen;
    std::string exitFile;  // WRITES EXIT's
};

KillPoint& TheKillPoint()
{
    static KillPoint k;
    return k;
}

void OnDurableWrite(const std::string& what)
{
    KillPoint& k = TheKillPoint();
    std::lock_guard<std::mutex> hold(k.lock);
    k.seen.push_back(what);
    if (k.left > 0 && what.find(k.match) != std::string::npos && --k.left == 0)
        ::kill(::getpid(), k.signal);
}

// A flow that ends the program (a setup's OK closes it for the restart that takes its values)
// can no longer be asked for its writes: after "WRITES EXIT <path>" the writes announced since
// the last KILLAT or WRITES are left in that file, one a line, as the program ends.
void WritesAtExit()
{
    KillPoint& k = TheKillPoint();
    std::lock_guard<std::mutex> hold(k.lock);
    if (k.exitFile.empty()) return;
    if (std::FILE* out = std::fopen(k.exitFile.c_str(), "w")) {
        for (const std::string& what : k.seen) std::fprintf(out, "%s\n", OneLine(what).c_str());
        std::fclose(out);
    }
}

void Observe()
{
    static std::once_flag once;
    // The kill point first: the exit handler runs before it goes.
    std::call_once(once, [] {
        (void)TheKillPoint();
        std::atexit(WritesAtExit);
    });
    rtl::durable::SetObserver(OnDurableWrite);
}

std::string KillAtCommand(const std::string& line, const std::vector<std::string>& w)
{
    Observe();
    KillPoint& k = TheKillPoint();
    std::lock_guard<std::mutex> hold(k.lock);
    if (w.size() == 2 && w[1] == "OFF") {
        k.left = 0;
        return "OK";
    }
    char* end = nullptr;
    const long n = w.size() >= 2 ? std::strtol(w[1].c_str(), &end, 10) : 0;
    if (w.size() < 2 || n < 1 || *end != '\0') return "ERR " + w[0] + " takes OFF or <n> [<text>]";
    k.left = n;
    k.signal = w[0] == "STOPAT" ? SIGSTOP : SIGKILL;
    k.match = w.size() > 2 ? RestAfter(line, 2) : std::string();
    k.seen.clear();
    return "OK";
}

// The durable writes announced since the last KILLAT or WRITES, one a line; "WRITES EXIT <path>"
// starts the count afresh and names the file the writes are left in as the program ends.
std::string WritesCommand(const std::string& line, const std::vector<std::string>& w)
{
    if (w.size() != 1 && (w.size() < 3 || w[1] != "EXIT"))
        return "ERR WRITES takes nothing or EXIT <path>";
    Observe();
    KillPoint& k = TheKillPoint();
    std::lock_guard<std::mutex> hold(k.lock);
    if (w.size() > 1) {
        k.exitFile = RestAfter(line, 2);
        k.seen.clear();
        return "OK";
    }
    std::string out;
    for (const std::string& what : k.seen) out += OneLine(what) + "\n";
    out += "OK " + std::to_string(k.seen.size());
    k.seen.clear();
    return out;
}

// The scripts MODAL queued, by lower-case form name, each for one showing.
struct QueuedModals {
    std::mutex lock;
    std::map<std::string, std::deque<std::vector<std::string>>> next;
};
QueuedModals& TheQueuedModals()
{
    static QueuedModals q;
    return q;
}

std::string Lower(std::string text)
{
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// "MODAL form|step|...": the steps a KAVRON_TEST_MODAL line gives, for the form's next modal
// showing only, so that a test says what the operator presses in a window at the moment it opens
// it through its menu, whatever showings came before.
std::string ModalCommand(const std::string& line, const std::vector<std::string>& w)
{
    if (w.size() < 2) return "ERR MODAL takes form|step|...";
    std::vector<std::string> steps;
    const std::string script = RestAfter(line, 1);
    for (size_t at = 0;;) {
        const size_t bar = script.find('|', at);
        steps.push_back(script.substr(at, bar - at));
        if (bar == std::string::npos) break;
        at = bar + 1;
    }
    const std::string form = steps.front();
    steps.erase(steps.begin());
    if (form.empty()) return "ERR MODAL takes form|step|...";
    QueuedModals& q = TheQueuedModals();
    std::lock_guard<std::mutex> hold(q.lock);
    q.next[Lower(form)].push_back(steps);
    return "OK";
}

}  // namespace

bool TakeQueuedModalScript(const std::string& form, std::vector<std::string>& steps)
{
    QueuedModals& q = TheQueuedModals();
    std::lock_guard<std::mutex> hold(q.lock);
    auto it = q.next.find(Lower(form));
    if (it == q.next.end() || it->second.empty()) return false;
    steps = std::move(it->second.front());
    it->second.pop_front();
    return true;
}

std::vector<std::string> OperatorCommandNames()
{
    std::vector<std::string> names = {"PING",   "STORE", "KILLAT", "STOPAT",
                                      "WRITES", "FORMS", "MODAL"};
    for (const Command& c : kCommands)
        if (std::find(names.begin(), names.end(), c.name) == names.end()) names.push_back(c.name);
    return names;
}

std::string OperatorCommand(const std::string& line)
{
    const std::vector<std::string> w = Words(line);
    if (w.empty()) return "ERR empty command";
    const std::string& cmd = w[0];
    if (cmd == "PING") return "OK";
    if (cmd == "STORE") return StoreCommand(w);
    if (cmd == "KILLAT" || cmd == "STOPAT") return KillAtCommand(line, w);
    if (cmd == "WRITES") return WritesCommand(line, w);
    if (cmd == "MODAL") return ModalCommand(line, w);
    // Every form the program has made, by name in name order.
    if (cmd == "FORMS" && w.size() == 1) {
        std::vector<std::string> names;
        for (int i = 0; vcl::Screen && i < vcl::Screen->FormCount(); ++i)
            if (vcl::TForm* f = vcl::Screen->Forms(i); f && !f->Name().empty())
                names.push_back(f->Name());
        std::sort(names.begin(), names.end());
        std::string out;
        for (const std::string& n : names) out += (out.empty() ? "" : " ") + n;
        return "OK " + out;
    }
    if (w.size() < 2) return "ERR " + cmd + " takes a form";
    vcl::TForm* form = FindForm(w[1]);
    if (!form) return "ERR no form " + w[1];
    // A command of the form alone that gives no reply is not one of its words: the line goes on
    // to the commands of a control, and at the end is unknown.
    for (const Command& c : kCommands)
        if ((c.formWords == w.size() || c.formWords == kAnyWords) && cmd == c.name)
            if (Reply reply = c.run(Call{line, w, *form})) return *reply;
    if (w.size() < 3) return "ERR " + cmd + " takes a form and a control";
    auto* control = dynamic_cast<vcl::TControl*>(form->FindComponent(w[2]));
    if (!control) return "ERR no control " + w[2] + " on " + w[1];
    for (const Command& c : kCommands) {
        if (c.formWords != 0 || cmd != c.name) continue;
        if (Reply reply = c.run(Call{line, w, *form, control})) return *reply;
    }
    return "ERR unknown command: " + OneLine(line);
}

struct OperatorHook::State {
    int listenFd = -1;
    int wake[2] = {-1, -1};
    std::thread thread;

    // Waits until fd can be read; false once the hook is told to end (or polling fails).
    bool Readable(int fd) const
    {
        for (;;) {
            pollfd fds[2] = {{fd, POLLIN, 0}, {wake[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) >= 0) return fds[1].revents == 0;
            if (errno != EINTR) return false;
        }
    }

    void Serve(int fd)
    {
        std::string pending;
        char buffer[4096];
        while (Readable(fd)) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;
            pending.append(buffer, size_t(n));
            for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
                std::string line = pending.substr(0, end);
                pending.erase(0, end + 1);
                if (!line.empty() && line.back() == '\r') line.pop_back();
                std::string reply = "ERR the program is ending";
                vcl::Synchronize([&] { reply = OperatorCommand(line); });
                if (!WriteAll(fd, reply + "\n")) return;
            }
        }
    }

    void Main()
    {
        while (Readable(listenFd)) {
            const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            Serve(fd);
            ::close(fd);
        }
    }
};

OperatorHook::OperatorHook(int listenFd) : state_(std::make_unique<State>())
{
    state_->listenFd = listenFd;
    if (::pipe2(state_->wake, O_CLOEXEC) != 0) return;
    state_->thread = std::thread([s = state_.get()] { s->Main(); });
}

OperatorHook::~OperatorHook()
{
    if (state_->wake[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] ssize_t n = ::write(state_->wake[1], &byte, 1);
    }
    if (state_->thread.joinable()) state_->thread.join();
    for (int fd : {state_->listenFd, state_->wake[0], state_->wake[1]})
        if (fd >= 0) ::close(fd);
}

std::unique_ptr<OperatorHook> StartOperatorHook()
{
    const char* path = std::getenv("KAVRON_TEST_OPERATOR");
    if (!path || !*path) return nullptr;
    const auto fail = [path](const char* why) {
        std::fprintf(stderr, "KAVRON_TEST_OPERATOR: %s: %s\n", path, why);
        return nullptr;
    };
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (std::strlen(path) >= sizeof address.sun_path) return fail("path too long for a socket");
    std::strcpy(address.sun_path, path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return fail(std::strerror(errno));
    ::unlink(path);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (!bound || ::chmod(path, 0600) != 0 || ::listen(fd, 4) != 0) {
        const int error = errno;
        ::close(fd);
        return fail(std::strerror(error));
    }
    return std::make_unique<OperatorHook>(fd);
}

}  // namespace starttest
