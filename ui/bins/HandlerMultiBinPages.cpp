// The handler multi-bin pages "Handler Multi Bin 1" (modules A1 to A3) and "Handler Multi Bin
// 2" (A4, A5): the module and bin controls made at construction, found again by component name,
// kept in step with the handler bin model; the naming files and the daily multi-bin log.
#include "ui/bins/DisplayBinsQty.h"

#include "core/Base.h"
#include "model/HandlerBinSorter.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/Dialogs.h"
#include "sequence/CycleDisplay.h"

#include <string>

namespace {

// Creates and maintains the on-screen controls for five modules of four bins each. The MultiBins
// records are the centre: InitMultiBinModules fills in names and texts, CreateHandlerMultiBinPages
// adds page and bin numbers and makes the controls, and later reads and updates go from a
// component name through the record to the page, its group box and the control. The log folders
// must be set first, since the naming file is written during initialisation.
// RebuildHandlerMultiBinPages then copies names, counters and activation from the handler model
// and refills both selection lists.
constexpr int kModules = 5;
// Bins with a higher number within their module may exist in the model but get no label or counter
// here.
constexpr int kShownBins = 4;
constexpr const char* kCreateCaption = "Handler Bin - Multi Bin";

// Layout of a module column (pixels).
constexpr int kModuleLeft = 20;
constexpr int kBinLeft = 20;
// One column needs 215 + 40 = 255 pixels for label and counter, so this leaves 10 between
// neighbouring columns.
constexpr int kColumnWidth = 265;
constexpr int kModuleTop = 20;
constexpr int kFirstBinTop = 60;
// Must stay above the control height of 30, or the lines of bins overlap.
constexpr int kBinPitch = 40;
constexpr int kLabelWidth = 210;
constexpr int kLabelHeight = 30;
constexpr int kEditWidth = 40;
constexpr int kEditHeight = 30;
// The counter starts 5 pixels after the end of the 210 pixel label.
constexpr int kEditOffset = 215;

// A component name from a display text: no blanks, no dashes.
AnsiString ComponentNameOf(const AnsiString& text)
{
    // "Multi Bin A1-Bin 2" becomes "MultiBinA1Bin2". VCL component names must be valid
    // identifiers, so blanks and dashes cannot stay.
    AnsiString name;
    for (char c : text)
        if (c != ' ' && c != '-') name += c;
    return name;
}

AnsiString Dec(int64_t v) { return std::to_string(v); }

// The year comes first, so the files sort by day; naming files written on the same day share one
// name.
AnsiString Today() { return FormatDateTime("yyyy_mm_dd", Now()); }

}  // namespace

void TfrmDisplayBinsQty::InitMultiBinLogFolders()
{
    // The paths are relative, so they depend on the working directory of the process. They end in
    // a separator because file names are appended to them directly.
    MultiBinLogFolder = "MachineLog\\";
    MultiBinCounterLogFolder = "MachineLog\\MultiBinCounter\\";
    MultiBinGUILogFolder = "MachineLog\\MultiBinCounter\\GUI\\";
    CBase base;
    // Listed from the outside in, so a parent folder is there before the folder inside it.
    for (const AnsiString& folder :
         {MultiBinLogFolder, MultiBinCounterLogFolder, MultiBinGUILogFolder})
        base.EnsureDirectory(folder);
}

void TfrmDisplayBinsQty::InitMultiBinModules()
{
    // The text is built up by appending, so it is emptied first to keep a repeated call from
    // doubling it.
    DefaultNaming.clear();
    for (int m = 1; m <= kModules; ++m) {
        // Modules are numbered from 1 in names and texts but stored from 0: A1 is in slot 0, A5 in
        // slot 4.
        structMultiBin& module = MultiBins[size_t(m - 1)];
        const AnsiString text = "Multi Bin A" + Dec(m);
        module.ModuleText = text;
        module.ModuleLabelName = "lbl" + ComponentNameOf(text);
        // A placeholder; the real page index is stored once the module's label has been created.
        module.PageIndex = 0;
        AnsiString line = module.ModuleLabelName + ":" + text + ",";
        for (int k = 1; k <= kShownBins; ++k) {
            structBinLabel& label = module.BinLabels[size_t(k - 1)];
            // Both texts start equal. SetBinLabelText later replaces CurrentText alone, so the
            // default name remains available.
            label.DefaultText = label.CurrentText = text + "-Bin " + Dec(k);
            label.ComponentName = "lbl" + ComponentNameOf(label.DefaultText);
            // 0 stands for "no bin yet", in line with BinNoOfLabelText, which returns 0 when it
            // finds nothing.
            label.HandlerBinNo = 0;
            structBinMaskEdit& edit = module.BinMaskEdits[size_t(k - 1)];
            edit.ComponentName = "medit" + ComponentNameOf(label.DefaultText);
            edit.HandlerBinNo = 0;
            // One line per module, beginning "lblMultiBinA1:Multi Bin A1,lblMultiBinA1Bin1:Multi
            // Bin A1-Bin 1,meditMultiBinA1Bin1,". Labels are written as name and text, counters as
            // the name alone.
            line += label.ComponentName + ":" + label.DefaultText + "," + edit.ComponentName + ",";
        }
        DefaultNaming += line + "\n";
    }
    WriteNamingFile("_GUI_Default_Naming.RTF", DefaultNaming);
}

int TfrmDisplayBinsQty::ModulesOnPage(int pageIndex) const
{
    // Modules left over after the pages before this one, three to a page. The first page has 5
    // left and shows 3, the second has 5 - 3 = 2 and shows 2, and a third would have -1 and show
    // 0.
    const int n = kModules - 3 * (pageIndex - FirstMultiBinPageIndex);
    return n >= 3 ? 3 : n > 0 ? n : 0;
}

bool TfrmDisplayBinsQty::CreateHandlerMultiBinPages()
{
    // Counts the modules placed on earlier pages, so the second page continues with slot 3.
    int done = 0;
    for (int p = 0; p < ctlPageControl->PageCount(); ++p) {
        vcl::TTabSheet* page = ctlPageControl->Pages(p);
        if (page->Name() != "ctlTabHandlerMultiBin1" && page->Name() != "ctlTabHandlerMultiBin2")
            continue;
        // Has to be set before ModulesOnPage is called, and before the second page is reached,
        // because both the split of the modules and the search for the group box count from this
        // index.
        if (page->Name() == "ctlTabHandlerMultiBin1") FirstMultiBinPageIndex = p;
        const int modules = ModulesOnPage(p);
        for (int j = 0; j < modules; ++j) {
            // The slot in MultiBins, while j is the column on the page: module A4 is slot 3 and
            // column 0.
            const int module = done + j;
            for (int k = 0; k < kShownBins; ++k) {
                if (k == 0) {
                    // The module's label is made once, along with its first bin. The page index is
                    // stored only on success, which is the return value 1; other values are error
                    // codes.
                    if (CreateMultiBinModuleLabel(module, j) == 1)
                        MultiBins[size_t(module)].PageIndex = int16_t(p);
                    else
                        vcl::Dialogs::MessageBox("Fail to create module.", kCreateCaption,
                                                 vcl::MB_OK);
                }
                const int bin = HandlerBinNoOf(module + 1, k + 1);
                // The numbers must be in the records before the controls are made, because
                // CreateMultiBinBinControls copies them into the tags that the double click relies
                // on.
                MultiBins[size_t(module)].BinLabels[size_t(k)].HandlerBinNo = bin;
                MultiBins[size_t(module)].BinMaskEdits[size_t(k)].HandlerBinNo = uint16_t(bin);
                if (CreateMultiBinBinControls(module, k, j) != 1)
                    vcl::Dialogs::MessageBox("Fail to create bin.", kCreateCaption,
                                             vcl::MB_OK | vcl::MB_ICONERROR);
            }
        }
        done += modules;
    }
    // Failed labels or bins are reported in boxes along the way and do not change the result.
    return true;
}

vcl::TGroupBox* TfrmDisplayBinsQty::GetMultiBinGroupBox(vcl::TTabSheet* page,
                                                        int relativeIndex) const
{
    if (!page) return nullptr;
    // The index is relative to the first multi-bin page: 0 selects the first box, any other value
    // the second.
    const AnsiString name =
        relativeIndex == 0 ? "groupBoxHandlerMultiBin1" : "groupBoxHandlerMultiBin2";
    // Looks at the sheet's direct children only; a box nested inside another control would not be
    // found.
    for (int i = 0; i < page->ControlCount(); ++i)
        if (page->Controls(i)->Name() == name)
            return dynamic_cast<vcl::TGroupBox*>(page->Controls(i));
    return nullptr;
}

int TfrmDisplayBinsQty::CreateMultiBinModuleLabel(int module, int column)
{
    // The module's page is the one being built: the first when the module is one of its three.
    const int page = FirstMultiBinPageIndex + module / 3;
    vcl::TGroupBox* box =
        GetMultiBinGroupBox(ctlPageControl->Pages(page), page - FirstMultiBinPageIndex);
    const structMultiBin& record = MultiBins[size_t(module)];
    // The caller sees the code as "not 1" and shows its own box; the log line holds the detail.
    if (!box) {
        AddMultiBinLogLine("Fail to get module group box. Module Index : " + Dec(module) +
                           ", Code : 101");
        return 101;
    }
    // The box is made the owner as well as the parent. Ownership lets FindComponent on the box
    // find the label by name later and frees it together with the box; the parent is what makes it
    // appear.
    auto* label = new vcl::TLabel(box);
    label->setParent(box);
    label->setName(record.ModuleLabelName);
    // Switched off before the bounds are set, or the label would shrink to its caption.
    label->setAutoSize(false);
    label->SetBounds(kModuleLeft + kColumnWidth * column, kModuleTop, kLabelWidth, kLabelHeight);
    label->setCaption(record.ModuleText);
    label->setLayout(vcl::tlCenter);
    label->Font()->setStyle(vcl::fsBold);
    return 1;
}

int TfrmDisplayBinsQty::CreateMultiBinBinControls(int module, int bin, int column)
{
    const int page = FirstMultiBinPageIndex + module / 3;
    vcl::TGroupBox* box =
        GetMultiBinGroupBox(ctlPageControl->Pages(page), page - FirstMultiBinPageIndex);
    if (!box) {
        AddMultiBinLogLine("Fail to get bin group box. Bin Index : " + Dec(bin) + ", Code : 201");
        return 201;
    }
    const structBinLabel& record = MultiBins[size_t(module)].BinLabels[size_t(bin)];
    const int left = kBinLeft + kColumnWidth * column;
    // Bin index 0 is at 60, index 3 at 60 + 3 * 40 = 180.
    const int top = kFirstBinTop + kBinPitch * bin;
    auto* label = new vcl::TLabel(box);
    label->setParent(box);
    label->setName(record.ComponentName);
    label->setAutoSize(false);
    label->SetBounds(left, top, kLabelWidth, kLabelHeight);
    label->setCaption(record.CurrentText);
    label->setTag(record.HandlerBinNo);
    label->setLayout(vcl::tlCenter);
    auto* edit = new vcl::TMaskEdit(box);
    edit->setParent(box);
    edit->setName(MultiBins[size_t(module)].BinMaskEdits[size_t(bin)].ComponentName);
    edit->SetBounds(left + kEditOffset, top, kEditWidth, kEditHeight);
    // The double-click handler gets nothing but the sender, so this tag is how it learns which bin
    // to clear.
    edit->setTag(record.HandlerBinNo);
    edit->OnDblClick = vcl::Bind(this, &TfrmDisplayBinsQty::HandlerMultiBinEditDblClick);
    // The counter shows the model's value and cannot be typed over; clearing goes through the
    // double click.
    edit->setReadOnly(true);
    // Up to four digits, each optional, with blanks for empty places.
    edit->setEditMask("9999;0; ");
    edit->setText("");
    edit->setColor(vcl::clInfoBk);
    return 1;
}

// ---- Look-up by component name ----

vcl::TControl* TfrmDisplayBinsQty::FindMultiBinControl(MultiBinRecord kind, const AnsiString& name,
                                                       const char* const texts[4])
{
    // -1 marks a name that no record holds; real page indexes start at 0.
    int page = -1;
    for (const structMultiBin& m : MultiBins) {
        bool found = false;
        if (kind == MultiBinRecord::Module) found = m.ModuleLabelName == name;
        // Searches the four bins for a label or a counter, depending on kind. For a module the
        // condition is false for each bin, so the result of the line above stands.
        for (int k = 0; k < kShownBins && !found; ++k)
            found = kind == MultiBinRecord::BinLabel
                        ? m.BinLabels[size_t(k)].ComponentName == name
                        : kind == MultiBinRecord::BinMaskEdit &&
                              m.BinMaskEdits[size_t(k)].ComponentName == name;
        if (found) {
            page = m.PageIndex;
            break;
        }
    }
    // An empty name, as BinLabelNameOf returns for a bin without controls, also ends here with a
    // log line and a null result.
    if (page < 0) {
        const int code = kind == MultiBinRecord::Module     ? 103
                         : kind == MultiBinRecord::BinLabel ? 204
                                                            : 205;
        AddMultiBinLogLine(texts[0] + name + ", Code : " + Dec(code));
        return nullptr;
    }
    // The index is compared with the page count first, so a record with a page that does not exist
    // gives a log line instead of an invalid access.
    vcl::TTabSheet* sheet =
        page < ctlPageControl->PageCount() ? ctlPageControl->Pages(page) : nullptr;
    if (!sheet) {
        AddMultiBinLogLine(texts[1] + name + ", Page Index : " + Dec(page));
        return nullptr;
    }
    const int relative = page - FirstMultiBinPageIndex;
    vcl::TGroupBox* box = GetMultiBinGroupBox(sheet, relative);
    if (!box) {
        AddMultiBinLogLine(texts[2] + name + ", Group Box Index : " + Dec(relative));
        return nullptr;
    }
    // Works because the labels and counters were created with the box as their owner.
    vcl::TComponent* c = box->FindComponent(name);
    // The cast follows the kind, so a look-up for a counter returns a TMaskEdit or null.
    // SetBinMaskEditValue depends on this for its static cast.
    vcl::TControl* control = kind == MultiBinRecord::BinMaskEdit
                                 ? static_cast<vcl::TControl*>(dynamic_cast<vcl::TMaskEdit*>(c))
                                 : dynamic_cast<vcl::TLabel*>(c);
    if (!control) AddMultiBinLogLine(texts[3] + name);
    return control;
}

namespace {

// The order is fixed by FindMultiBinControl: 0 for the page index, 1 for the tab sheet, 2 for the
// group box, 3 for the control itself. The component name is appended to the text.
const char* const kModuleTexts[4] = {"Fail to get module page index. Component Name : ",
                                     "Fail to get module tab sheet. Component Name : ",
                                     "Fail to get module group box. Component Name : ",
                                     "Fail to get module label. Component Name : "};
const char* const kGetBinTexts[4] = {
    "Fail to get bin page index. Component Name : ", "Fail to get bin tab sheet. Component Name : ",
    "Fail to get module group box. Component Name : ", "Fail to get bin label. Component Name : "};
// Differs from the reading texts in the group box message, so the log tells a failed update from a
// failed read at that step.
const char* const kSetBinTexts[4] = {
    "Fail to get bin page index. Component Name : ", "Fail to get bin tab sheet. Component Name : ",
    "Fail to get bin group box. Component Name : ", "Fail to get bin label. Component Name : "};
const char* const kEditTexts[4] = {"Fail to get mask edit page index. Component Name : ",
                                   "Fail to get mask edit tab sheet. Component Name : ",
                                   "Fail to get mask edit group box. Component Name : ",
                                   "Fail to get maskedit. Component Name : "};

}  // namespace

void TfrmDisplayBinsQty::SetModuleLabelText(const AnsiString& name, const AnsiString& text)
{
    vcl::TControl* label = FindMultiBinControl(MultiBinRecord::Module, name, kModuleTexts);
    if (!label) return;
    // Record and caption change together, and only once the control has been found, so the two do
    // not drift apart.
    for (structMultiBin& m : MultiBins) {
        if (m.ModuleLabelName != name) continue;
        m.ModuleText = text;
        label->setCaption(text);
        return;
    }
    AddMultiBinLogLine("Fail to update module struct value. Component Name : " + name);
}

AnsiString TfrmDisplayBinsQty::GetBinLabelText(const AnsiString& name)
{
    vcl::TControl* label = FindMultiBinControl(MultiBinRecord::BinLabel, name, kGetBinTexts);
    // Reads the caption on screen; a label that cannot be found gives an empty text.
    return label ? label->Caption() : AnsiString();
}

void TfrmDisplayBinsQty::SetBinLabelText(const AnsiString& name, const AnsiString& text)
{
    vcl::TControl* label = FindMultiBinControl(MultiBinRecord::BinLabel, name, kSetBinTexts);
    if (!label) return;
    for (structMultiBin& m : MultiBins)
        for (structBinLabel& b : m.BinLabels)
            if (b.ComponentName == name) {
                // The record must follow the caption: the selection lists are filled from
                // CurrentText, and BinNoOfLabelText compares against it.
                b.CurrentText = text;
                label->setCaption(text);
                return;
            }
    AddMultiBinLogLine("Fail to update bin struct value. Component Name : " + name);
}

bool TfrmDisplayBinsQty::IsBinLabelVisible(const AnsiString& name)
{
    vcl::TControl* label = FindMultiBinControl(MultiBinRecord::BinLabel, name, kGetBinTexts);
    // A label that cannot be found counts as visible.
    return !label || label->Visible();
}

void TfrmDisplayBinsQty::SetBinLabelVisible(const AnsiString& name, bool on)
{
    if (vcl::TControl* label = FindMultiBinControl(MultiBinRecord::BinLabel, name, kSetBinTexts))
        label->setVisible(on);
}

void TfrmDisplayBinsQty::SetBinMaskEditValue(const AnsiString& name, int value)
{
    // The static cast is valid because the look-up has already checked the type for this kind.
    if (auto* edit = static_cast<vcl::TMaskEdit*>(
            FindMultiBinControl(MultiBinRecord::BinMaskEdit, name, kEditTexts)))
        edit->setText(Dec(value));
}

void TfrmDisplayBinsQty::SetBinMaskEditColor(const AnsiString& name, vcl::TColor colour)
{
    if (vcl::TControl* edit = FindMultiBinControl(MultiBinRecord::BinMaskEdit, name, kEditTexts))
        edit->setColor(colour);
}

bool TfrmDisplayBinsQty::IsBinMaskEditVisible(const AnsiString& name)
{
    vcl::TControl* edit = FindMultiBinControl(MultiBinRecord::BinMaskEdit, name, kEditTexts);
    return !edit || edit->Visible();
}

void TfrmDisplayBinsQty::SetBinMaskEditVisible(const AnsiString& name, bool on)
{
    if (vcl::TControl* edit = FindMultiBinControl(MultiBinRecord::BinMaskEdit, name, kEditTexts))
        edit->setVisible(on);
}

// Gives an empty name for a bin number that has no label on the two pages, which the look-up then
// treats as not found.
AnsiString TfrmDisplayBinsQty::BinLabelNameOf(int bin) const
{
    for (const structMultiBin& m : MultiBins)
        for (const structBinLabel& b : m.BinLabels)
            if (b.HandlerBinNo == bin) return b.ComponentName;
    return AnsiString();
}

AnsiString TfrmDisplayBinsQty::BinMaskEditNameOf(int bin) const
{
    for (const structMultiBin& m : MultiBins)
        for (const structBinMaskEdit& e : m.BinMaskEdits)
            if (e.HandlerBinNo == bin) return e.ComponentName;
    return AnsiString();
}

// The reverse way, from a list item to a bin number. If two bins carry the same text, the first in
// module order is returned.
int TfrmDisplayBinsQty::BinNoOfLabelText(const AnsiString& text) const
{
    for (const structMultiBin& m : MultiBins)
        for (const structBinLabel& b : m.BinLabels)
            if (b.CurrentText == text) return b.HandlerBinNo;
    return 0;
}

void TfrmDisplayBinsQty::ResetBinMaskEditColor(int bin)
{
    // The same colour the counter was given when it was created.
    SetBinMaskEditColor(BinMaskEditNameOf(bin), vcl::clInfoBk);
}

void TfrmDisplayBinsQty::ShowHandlerMultiBin(int bin, bool visible)
{
    const AnsiString label = BinLabelNameOf(bin);
    // Label and counter are checked separately and touched only if their state differs, so a pair
    // that has got out of step is brought back together.
    if (IsBinLabelVisible(label) != visible) SetBinLabelVisible(label, visible);
    const AnsiString edit = BinMaskEditNameOf(bin);
    if (IsBinMaskEditVisible(edit) != visible) SetBinMaskEditVisible(edit, visible);
}

// ---- Refresh ----

void TfrmDisplayBinsQty::RebuildHandlerMultiBinPages()
{
    CHandlerBinSorter* handler = peers_.HandlerBinSorter();
    for (int m = 1; m <= kModules; ++m) {
        const structMultiBin& module = MultiBins[size_t(m - 1)];
        // The module captions change from "Multi Bin A1" to "MULTI BIN A1" here; the default
        // naming text was built earlier and keeps the first form.
        SetModuleLabelText(module.ModuleLabelName, "MULTI BIN A" + Dec(m));
        for (int k = 1; k <= kShownBins; ++k) {
            const CHandlerBin* b =
                handler ? handler->GetBin(unsigned(HandlerBinNoOf(m, k))) : nullptr;
            // A bin the model does not know keeps the text it had.
            if (b) SetBinLabelText(module.BinLabels[size_t(k - 1)].ComponentName, b->BinModuleName);
        }
    }
    // Without a model there are no counters or activation to show, but the lists are still
    // refilled and then hold "ALL" alone.
    if (!handler) return FillHandlerMultiBinCombos();
    for (int m = 1; m <= kModules; ++m)
        for (int k = 1; k <= kShownBins; ++k)
            if (const CHandlerBin* b = handler->GetBin(unsigned(HandlerBinNoOf(m, k))))
                SetBinMaskEditValue(
                    MultiBins[size_t(m - 1)].BinMaskEdits[size_t(k - 1)].ComponentName,
                    int(b->CounterCurrent));
    // Multi-bins start at number 33 and the count itself is a valid number, hence the inclusive
    // end. Bins beyond the fourth in their module are skipped because they have no controls to
    // show or hide.
    for (unsigned n = 33; n <= handler->GetBinCount(); ++n) {
        const CHandlerBin* b = handler->GetBin(n);
        if (b && b->BinNumberIndex <= kShownBins) ShowHandlerMultiBin(int(n), b->IsActivated);
    }
    // Comes last because the lists take their texts from the labels renamed above.
    FillHandlerMultiBinCombos();
}

void TfrmDisplayBinsQty::FillHandlerMultiBinCombos()
{
    const CHandlerBinSorter* handler = peers_.HandlerBinSorter();
    // Both lists get the same items, covering all five modules, so either page can act on a bin
    // shown on the other.
    cmbHandlerBinMultiBinNo->Clear();
    cmbHandlerBinMultiBinNo2->Clear();
    for (int m = 1; m <= kModules; ++m)
        for (int k = 1; k <= kShownBins; ++k) {
            const CHandlerBin* b =
                handler ? handler->GetBin(unsigned(HandlerBinNoOf(m, k))) : nullptr;
            if (!b || !b->IsActivated) continue;
            // Taken from the record and not from the model, so that the text can be traced back to
            // its bin number.
            const AnsiString& text = MultiBins[size_t(m - 1)].BinLabels[size_t(k - 1)].CurrentText;
            cmbHandlerBinMultiBinNo->Items()->Add(text);
            cmbHandlerBinMultiBinNo2->Items()->Add(text);
        }
    // Must remain the last item, since SelectedOf recognises the "all" choice by its position at
    // the end.
    cmbHandlerBinMultiBinNo->Items()->Add("ALL");
    cmbHandlerBinMultiBinNo2->Items()->Add("ALL");
}

// ---- Files ----

void TfrmDisplayBinsQty::AddMultiBinLogLine(const AnsiString& text)
{
    try {
        CBase().AppendDailyLog(MultiBinCounterLogFolder, text);
    } catch (const std::exception&) {
        // A log that cannot be written must not stop the page it reports on.
    }
}

void TfrmDisplayBinsQty::WriteNamingFile(const AnsiString& suffix, const AnsiString& text)
{
    try {
        // The name is folder, day and suffix, so the default and the actual naming of a day lie
        // side by side.
        rtl::WriteFileAtomic(MultiBinGUILogFolder + Today() + suffix, text + "\r\n");
    } catch (const std::exception&) {
        // As the daily log: the pages work without their naming file.
    }
}

bool TfrmDisplayBinsQty::SaveActualNaming()
{
    // The file has the same layout as the default naming, one line per module, so the two can be
    // compared line by line.
    const CHandlerBinSorter* handler = peers_.HandlerBinSorter();
    AnsiString text;
    for (int m = 1; m <= kModules; ++m) {
        const structMultiBin& module = MultiBins[size_t(m - 1)];
        text += module.ModuleLabelName + ":" + module.ModuleText + ",";
        for (int k = 1; k <= kShownBins; ++k) {
            const CHandlerBin* b =
                handler ? handler->GetBin(unsigned(HandlerBinNoOf(m, k))) : nullptr;
            // The bin's text comes straight from the model, not from the label on screen, and is
            // empty for a bin the model does not know. The component names come from the records.
            text += module.BinLabels[size_t(k - 1)].ComponentName + ":" +
                    (b ? b->BinModuleName : AnsiString()) + "," +
                    module.BinMaskEdits[size_t(k - 1)].ComponentName + ",";
        }
        text += "\n";
    }
    WriteNamingFile("_GUI_Actual_Naming.RTF", text);
    // WriteNamingFile swallows write errors, so the result says nothing about whether the file was
    // written.
    return true;
}
