#include "platform/rtl/StringList.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/platform/vcl/Pump.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace vcl;

TEST(Controls, CheckBoxSetFromCodeFiresOnClick)
{
    TForm form(nullptr);
    auto* chk = new TCheckBox(&form);
    int clicks = 0;
    chk->OnClick = [&](TObject* sender) {
        EXPECT_EQ(sender, chk);
        ++clicks;
    };
    chk->setChecked(true);
    EXPECT_TRUE(chk->Checked());
    EXPECT_EQ(clicks, 1);
    chk->setChecked(true);  // no change, no click
    EXPECT_EQ(clicks, 1);
    chk->setChecked(false);
    EXPECT_EQ(clicks, 2);
}

TEST(Controls, RadioButtonClicksOnlyWhenItBecomesChecked)
{
    TForm form(nullptr);
    auto* a = new TRadioButton(&form);
    auto* b = new TRadioButton(&form);
    int aClicks = 0, bClicks = 0;
    a->OnClick = [&](TObject*) { ++aClicks; };
    b->OnClick = [&](TObject*) { ++bClicks; };
    a->setChecked(true);
    b->setChecked(true);
    EXPECT_FALSE(a->Checked());
    EXPECT_EQ(aClicks, 1);
    EXPECT_EQ(bClicks, 1);
    b->setChecked(false);  // the class library allows none checked
    EXPECT_FALSE(b->Checked());
    EXPECT_EQ(bClicks, 1);
}

TEST(Controls, ComboBoxItemIndexFromCodeFiresOnChange)
{
    TForm form(nullptr);
    auto* cmb = new TComboBox(&form);
    cmb->setStyle(csDropDownList);
    int changes = 0;
    cmb->OnChange = [&](TObject*) { ++changes; };
    cmb->Items()->Assign({"10ms", "100ms", "1s"});
    EXPECT_EQ(cmb->ItemIndex(), -1);  // filling the list selects nothing
    EXPECT_EQ(changes, 0);
    cmb->setItemIndex(1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(cmb->Text(), "100ms");
    cmb->setItemIndex(1);
    EXPECT_EQ(changes, 1);
    cmb->setText("1S");  // a drop-down list selects the matching item
    EXPECT_EQ(cmb->ItemIndex(), 2);
    EXPECT_EQ(changes, 2);
    cmb->Items()->Delete(2);  // the selected item goes: nothing is selected
    EXPECT_EQ(cmb->ItemIndex(), -1);
    EXPECT_EQ(cmb->Items()->Count(), 2);
    EXPECT_THROW(cmb->Items()->Get(5), EStringListError);
}

// With the text helpers' string lists and the layer's both in sight, as in a form, the error has
// one name and one class: either list's error is caught as the other's.
TEST(Controls, StringListsOfBothLayersRaiseOneError)
{
    static_assert(std::is_same_v<vcl::EStringListError, ::EStringListError>);
    TStringList plain;
    TForm form(nullptr);
    auto* cmb = new TComboBox(&form);
    EXPECT_THROW(plain.Strings(0), vcl::EStringListError);
    EXPECT_THROW(cmb->Items()->Get(0), ::EStringListError);
    try {
        cmb->Items()->Get(3);
        ADD_FAILURE() << "no error";
    } catch (const EStringListError& e) {
        EXPECT_STREQ(e.what(), "List index out of bounds (3)");
    }
}

TEST(Controls, EditableComboBoxTypedTextIsNoSelection)
{
    TForm form(nullptr);
    auto* cmb = new TComboBox(&form);
    cmb->Items()->Assign({"COM1", "COM2"});
    cmb->setItemIndex(0);
    EXPECT_EQ(cmb->Text(), "COM1");
    cmb->setText("COM9");
    EXPECT_EQ(cmb->ItemIndex(), -1);
    EXPECT_EQ(cmb->Text(), "COM9");
}

// MaxLength limits what the operator types, not what the program sets: a creation time stamp
// longer than its edit's limit keeps its "PM".
TEST(Controls, EditMaxLengthLimitsTypingNotTheProgramsText)
{
    TForm form(nullptr);
    auto* edt = new TEdit(&form);
    edt->setMaxLength(20);
    edt->setText("19/12/2026 06:43:01 PM");
    EXPECT_EQ(edt->Text(), "19/12/2026 06:43:01 PM");
    EXPECT_EQ(edt->MaxLength(), 20);
    auto* line = static_cast<QLineEdit*>(edt->Widget());
    line->insert("x");  // as typed: nothing more fits
    EXPECT_EQ(edt->Text(), "19/12/2026 06:43:01 PM");
    line->setSelection(0, 5);
    line->insert("");  // the operator shortens it to 17
    line->insert("abcdef");
    EXPECT_EQ(edt->Text().size(), 20u) << "typing stops at the limit";
    edt->setText("short");
    line->end(false);
    line->insert("0123456789abcdefghij");
    EXPECT_EQ(edt->Text(), "short0123456789abcde");
}

TEST(Controls, ComboBoxDroppedDownShowsAndHidesItsList)
{
    TForm form(nullptr);
    form.Show();
    auto* cmb = new TComboBox(&form);
    cmb->setStyle(csDropDownList);
    EXPECT_FALSE(cmb->DroppedDown());
    cmb->setDroppedDown(true);  // no items: no list to show
    EXPECT_FALSE(cmb->DroppedDown());
    cmb->Items()->Assign({"No", "Yes"});
    cmb->setDroppedDown(true);
    EXPECT_TRUE(cmb->DroppedDown());
    EXPECT_TRUE(cmb->Combo()->view()->isVisible());
    cmb->setDroppedDown(true);  // already shown: stays so
    EXPECT_TRUE(cmb->DroppedDown());
    cmb->setDroppedDown(false);
    EXPECT_FALSE(cmb->DroppedDown());
    EXPECT_FALSE(cmb->Combo()->view()->isVisible());
    cmb->Combo()->showPopup();  // the operator opens it
    EXPECT_TRUE(cmb->DroppedDown());
    cmb->Combo()->hidePopup();
    EXPECT_FALSE(cmb->DroppedDown());
}

TEST(Controls, EditFiresOnChangeForTextFromCode)
{
    TForm form(nullptr);
    auto* edt = new TEdit(&form);
    std::vector<AnsiString> seen;
    edt->OnChange = [&](TObject*) { seen.push_back(edt->Text()); };
    edt->setText("LOT\xE9");  // 8-bit text survives the Qt boundary
    edt->setText("LOT\xE9");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "LOT\xE9");
}

TEST(Controls, MemoLinesAndText)
{
    TForm form(nullptr);
    auto* memo = new TMemo(&form);
    int changes = 0;
    memo->OnChange = [&](TObject*) { ++changes; };
    EXPECT_EQ(memo->Lines()->Count(), 0);
    memo->Lines()->Add("first");
    memo->Lines()->Add("second");
    memo->Lines()->Insert(1, "middle");
    EXPECT_EQ(memo->Lines()->Count(), 3);
    EXPECT_EQ(memo->Text(), "first\r\nmiddle\r\nsecond\r\n");
    memo->Lines()->Delete(0);
    memo->Lines()->setStrings(1, "last");
    EXPECT_EQ(memo->Lines()->Text(), "middle\r\nlast\r\n");
    EXPECT_GT(changes, 0);
    memo->setText("a\r\nb");
    EXPECT_EQ(memo->Lines()->Count(), 2);
    memo->Lines()->Delete(1);
    EXPECT_EQ(memo->Text(), "a");
}

// A memo given its vertical bar keeps it, so a list longer than the memo can be scrolled to its
// end; a bar it is not given never shows.
TEST(Controls, MemoScrollBarsAreTheOnesGiven)
{
    TForm form(nullptr);
    auto* memo = new TMemo(&form);
    memo->SetBounds(0, 0, 200, 60);
    for (int i = 0; i < 40; ++i) memo->Lines()->Add("BIN " + std::to_string(i));
    memo->setScrollBars(ssVertical);
    form.Show();
    EXPECT_EQ(memo->ScrollBars(), ssVertical);
    QPlainTextEdit* editor = memo->Editor();
    EXPECT_EQ(editor->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(editor->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_GT(editor->verticalScrollBar()->maximum(), 0);
    memo->setScrollBars(ssNone);
    EXPECT_EQ(editor->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

// The operator's click on a check box: press and release. A box whose OnMouseDown sets its state
// is changed by that handler alone; a plain box toggles on the release, as ever.
TEST(Controls, ACheckBoxSetByItsMouseDownIsNotToggledAgain)
{
    TForm form(nullptr);
    auto* box = new TCheckBox(&form);
    box->SetBounds(0, 0, 200, 22);
    int clicks = 0;
    box->OnClick = [&](TObject*) { ++clicks; };
    const auto click = [&] {
        QWidget* w = box->Widget();
        const QPointF at(8, 10);
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
            QApplication::sendEvent(w, &e);
        }
    };
    click();
    EXPECT_TRUE(box->Checked());
    EXPECT_EQ(clicks, 1);

    box->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) {
        box->setChecked(!box->Checked());
    };
    click();
    EXPECT_FALSE(box->Checked());
    click();
    EXPECT_TRUE(box->Checked());
    EXPECT_EQ(clicks, 3);  // one for each state the handler set, none from the releases
}

// A handled context popup keeps the edit's own menu (with its Paste) from showing.
TEST(Controls, AHandledContextPopupShowsNoMenu)
{
    TForm form(nullptr);
    auto* edt = new TEdit(&form);
    form.Show();
    bool handle = true;
    int asked = 0;
    edt->OnContextPopup = [&](TObject*, const TPoint&, bool& handled) {
        ++asked;
        handled = handle;
    };
    const auto rightClick = [&] {
        QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(5, 5),
                            edt->Widget()->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(edt->Widget(), &e);
        QWidget* popup = QApplication::activePopupWidget();
        if (popup) popup->close();
        return popup != nullptr;
    };
    EXPECT_FALSE(rightClick());
    handle = false;
    EXPECT_TRUE(rightClick());
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(edt->Widget()->acceptDrops());  // no text comes in by a drop either
}

TEST(Controls, ListBoxItemIndexFromCodeIsQuiet)
{
    TForm form(nullptr);
    auto* lst = new TListBox(&form);
    int clicks = 0;
    lst->OnClick = [&](TObject*) { ++clicks; };
    lst->Items()->Assign({"a", "b", "c"});
    EXPECT_EQ(lst->ItemIndex(), -1);
    lst->setItemIndex(2);
    EXPECT_EQ(lst->ItemIndex(), 2);
    EXPECT_EQ(clicks, 0);
    lst->List()->setCurrentRow(0);  // as the operator's selection arrives
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(lst->Items()->IndexOf("B"), 1);
}

// A page smaller than what it holds scrolls to its lowest control instead of cutting it off;
// a control anchored to the far edges follows the page and never holds it large.
TEST(Controls, APageSmallerThanItsControlsScrolls)
{
    TForm form(nullptr);
    auto* pc = new TPageControl(&form);
    pc->setAlign(alClient);
    auto* sheet = new TTabSheet(&form);
    sheet->setPageControl(pc);
    auto* low = new TEdit(sheet);
    low->SetBounds(8, 400, 80, 24);
    auto* wide = new TPanel(sheet);
    wide->SetBounds(0, 0, 300, 30);
    wide->setAnchors(akLeft | akTop | akRight);
    form.SetBounds(0, 0, 320, 240);
    form.Show();
    ASSERT_TRUE(vcltest::PumpUntil([&] { return sheet->Widget()->isVisible(); }));
    vcltest::PumpUntil([] { return false; }, std::chrono::milliseconds(50));

    EXPECT_GE(sheet->Height(), 424);
    auto* area = qobject_cast<QScrollArea*>(sheet->Widget()->parentWidget()->parentWidget());
    ASSERT_NE(area, nullptr);
    EXPECT_LT(area->viewport()->height(), 424);
    EXPECT_TRUE(area->verticalScrollBar()->isVisible());
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    const QPoint shown = low->Widget()->mapTo(area->viewport(), QPoint(0, 23));
    EXPECT_LT(shown.y(), area->viewport()->height());

    // Narrower: the anchored panel shrinks with the page, no side scroll bar appears.
    form.SetBounds(0, 0, 260, 240);
    vcltest::PumpUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_LE(sheet->Width(), area->viewport()->width());
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
    form.Hide();
}

TEST(Controls, PageControlPagesAndTabs)
{
    TForm form(nullptr);
    auto* pc = new TPageControl(&form);
    auto* first = new TTabSheet(&form);
    first->setPageControl(pc);
    first->setCaption("Clamps");
    auto* second = new TTabSheet(&form);
    second->setPageControl(pc);
    second->setCaption("Tape No. 1");
    int changes = 0;
    pc->OnChange = [&](TObject*) { ++changes; };
    bool allow = false;
    pc->OnChanging = [&](TObject*, bool& a) {
        EXPECT_EQ(pc->ActivePage(), first);  // still the old page while asked
        a = allow;
    };
    EXPECT_EQ(pc->PageCount(), 2);
    EXPECT_EQ(pc->Tabs()->tabText(1), "Tape No. 1");
    EXPECT_EQ(second->PageIndex(), 1);

    pc->Tabs()->setCurrentIndex(1);  // the operator picks a tab: refused
    EXPECT_EQ(pc->ActivePage(), first);
    EXPECT_EQ(changes, 0);
    allow = true;
    pc->Tabs()->setCurrentIndex(1);
    EXPECT_EQ(pc->ActivePage(), second);
    EXPECT_EQ(changes, 1);

    pc->setActivePageIndex(0);  // from code: no events
    EXPECT_EQ(pc->ActivePageIndex(), 0);
    EXPECT_EQ(changes, 1);
    second->setTabVisible(false);
    EXPECT_FALSE(pc->Tabs()->isTabVisible(1));
    EXPECT_EQ(pc->Pages(1), second);

    delete second;  // leaves quietly
    EXPECT_EQ(pc->PageCount(), 1);
    EXPECT_EQ(changes, 1);
}

// A page's OnShow comes whenever it becomes the active page, by the operator's tab or by code,
// and not for a refused change or for the page that is active already.
TEST(Controls, APageShowsWhenItBecomesActive)
{
    TForm form(nullptr);
    auto* pc = new TPageControl(&form);
    auto* first = new TTabSheet(&form);
    first->setPageControl(pc);
    auto* second = new TTabSheet(&form);
    second->setPageControl(pc);
    std::vector<TObject*> shown;
    first->OnShow = [&](TObject* s) { shown.push_back(s); };
    second->OnShow = [&](TObject* s) { shown.push_back(s); };
    bool allow = false;
    pc->OnChanging = [&](TObject*, bool& a) { a = allow; };
    pc->Tabs()->setCurrentIndex(1);
    EXPECT_TRUE(shown.empty());
    allow = true;
    pc->Tabs()->setCurrentIndex(1);
    pc->setActivePage(second);
    pc->setActivePage(first);
    EXPECT_EQ(shown, (std::vector<TObject*>{second, first}));
}

TEST(Controls, OwnershipNamesTagsAndFind)
{
    auto* form = new TForm(nullptr);
    form->setName("frmSetup");
    auto* grp = new TGroupBox(form);
    grp->setName("grpLimits");
    auto* btn = new TButton(form);
    btn->setName("btnOK");
    btn->setParent(grp);
    btn->setTag(7);
    auto* lbl = new TLabel(form);
    lbl->setName("lblTitle");
    lbl->setCaption("&Limits");

    EXPECT_EQ(form->find<TButton>("BTNOK"), btn);     // names compare without case
    EXPECT_EQ(form->find<TLabel>("btnOK"), nullptr);  // another type
    EXPECT_EQ(btn->Widget()->objectName(), "btnOK");
    EXPECT_EQ(btn->Widget()->parentWidget(), grp->Widget());
    EXPECT_EQ(btn->ParentForm(), form);
    EXPECT_EQ(btn->Tag(), 7);
    EXPECT_EQ(static_cast<QLabel*>(lbl->Widget())->text(), "Limits");
    EXPECT_THROW(lbl->setName("btnok"), EComponentError);
    EXPECT_EQ(grp->ControlCount(), 1);

    // A parent frees its controls; the owner forgets them.
    const int owned = form->ComponentCount();
    delete grp;
    EXPECT_EQ(form->ComponentCount(), owned - 2);
    EXPECT_EQ(form->find<TButton>("btnOK"), nullptr);
    delete form;
}

TEST(Controls, HintsFollowTheParentUntilSet)
{
    TForm form(nullptr);
    auto* edt = new TEdit(&form);
    edt->setHint("Tube Limit (1 to 2000)|long help");
    EXPECT_FALSE(edt->ShowHint());
    EXPECT_TRUE(edt->Widget()->toolTip().isEmpty());
    form.setShowHint(true);
    EXPECT_EQ(edt->Widget()->toolTip(), "Tube Limit (1 to 2000)");
    edt->setShowHint(false);
    EXPECT_TRUE(edt->Widget()->toolTip().isEmpty());
}

TEST(Controls, ProgressBarHoldsPositionInRange)
{
    TForm form(nullptr);
    auto* bar = new TProgressBar(&form);
    bar->setMax(50);
    bar->setPosition(80);
    EXPECT_EQ(bar->Position(), 50);
    bar->setPosition(-3);
    EXPECT_EQ(bar->Position(), 0);
}

TEST(Controls, StatusBarPanelsAndSimpleText)
{
    TForm form(nullptr);
    auto* sb = new TStatusBar(&form);
    sb->Panels()->Add()->setText("Ready");
    sb->Panels()->Add()->setWidth(120);
    EXPECT_EQ(sb->Panels()->Count(), 2);
    EXPECT_EQ(sb->Panels()->Items(0)->Text(), "Ready");
    EXPECT_EQ(sb->Panels()->Items(2), nullptr);
    sb->setSimplePanel(true);
    sb->setSimpleText("Loading");
    EXPECT_EQ(sb->SimpleText(), "Loading");
}

// The panels stand side by side at their widths from the bar's left edge and the last reaches
// to its end; on a bar narrower than they are, what lies past the right edge is cut off (a
// panel wholly past it shows nowhere) and no panel is drawn over another.
TEST(Controls, StatusBarPanelsStandSideBySideAndAreCutOffAtTheRightEdge)
{
    TForm form(nullptr);
    auto* sb = new TStatusBar(&form);
    sb->setParent(&form);
    for (int width : {150, 150, 150, 150, 150}) sb->Panels()->Add()->setWidth(width);
    sb->Panels()->Items(1)->setText("a text far wider than its panel of one hundred and fifty");
    form.SetBounds(0, 0, 500, 300);
    form.Show();
    ASSERT_TRUE(vcltest::PumpUntil([&] { return sb->Widget()->width() >= 480; }));
    vcl::Application->ProcessMessages();
    const int width = sb->Widget()->width();
    ASSERT_LT(width, 600) << "the bar widened the form";

    const TRect first = sb->PanelRect(0);
    EXPECT_LE(first.Left, 4);
    EXPECT_EQ(first.Width(), 150);
    const TRect second = sb->PanelRect(1);
    EXPECT_EQ(second.Left, first.Right);
    EXPECT_EQ(second.Width(), 150) << "a long text does not widen its panel";
    const TRect third = sb->PanelRect(2);
    EXPECT_EQ(third.Left, second.Right);
    EXPECT_EQ(third.Width(), 150);
    const TRect fourth = sb->PanelRect(3);
    EXPECT_EQ(fourth.Left, third.Right);
    EXPECT_GT(fourth.Width(), 0);
    EXPECT_LT(fourth.Width(), 150) << "cut off at the bar's edge";
    EXPECT_LE(fourth.Right, width);
    EXPECT_EQ(sb->PanelRect(4), TRect{}) << "wholly past the edge";
    EXPECT_EQ(sb->PanelRect(5), TRect{}) << "no such panel";

    // Room for them all: the last reaches to the bar's end.
    form.SetBounds(0, 0, 900, 300);
    ASSERT_TRUE(vcltest::PumpUntil([&] { return sb->Widget()->width() >= 880; }));
    vcl::Application->ProcessMessages();
    const TRect last = sb->PanelRect(4);
    EXPECT_EQ(last.Left, sb->PanelRect(3).Right);
    EXPECT_EQ(sb->PanelRect(3).Width(), 150);
    EXPECT_GT(last.Width(), 150);
    EXPECT_GE(last.Right, sb->Widget()->width() - 24) << "up to the size grip at most";

    sb->setSimplePanel(true);
    EXPECT_EQ(sb->PanelRect(0), TRect{}) << "the simple text shows instead";
}

TEST(Controls, MenuItemsClickWhenEnabled)
{
    TForm form(nullptr);
    auto* menu = new TMainMenu(&form);
    EXPECT_EQ(form.Menu(), menu);
    auto* file = new TMenuItem(&form);
    file->setCaption("&File");
    menu->Items()->Add(file);
    auto* exitItem = new TMenuItem(&form);
    exitItem->setName("mnuExit");
    exitItem->setCaption("E&xit");
    exitItem->setTag(3);
    file->Add(exitItem);
    int clicks = 0;
    exitItem->OnClick = [&](TObject*) { ++clicks; };

    EXPECT_EQ(menu->MenuBar()->actions().size(), 1);
    EXPECT_EQ(file->Items(0), exitItem);
    exitItem->Action()->trigger();
    exitItem->setEnabled(false);
    exitItem->Click();
    EXPECT_EQ(clicks, 1);
    exitItem->setChecked(true);
    EXPECT_TRUE(exitItem->Action()->isChecked());
    EXPECT_EQ(form.find<TMenuItem>("mnuExit")->Tag(), 3);
}

TEST(Controls, TimerTicksOnTheGuiThreadWhileEnabled)
{
    TForm form(nullptr);
    auto* tmr = new TTimer(&form);
    tmr->setEnabled(false);
    tmr->setInterval(5);
    int ticks = 0;
    tmr->OnTimer = [&](TObject*) {
        if (++ticks == 3) tmr->setEnabled(false);
    };
    tmr->setEnabled(true);
    ASSERT_TRUE(vcltest::PumpUntil([&] { return ticks >= 3; }));
    Application->ProcessMessages();
    EXPECT_EQ(ticks, 3);
}

}  // namespace

namespace {

// The application's hint is the long part of the hint of the control the pointer entered; each
// change fires OnHint once, and leaving the control empties it.
TEST(Controls, EnteringAControlSetsTheApplicationsHint)
{
    vcl::TForm form(nullptr);
    auto* plain = new vcl::TButton(&form);
    plain->setParent(&form);
    plain->setHint("Plain hint");
    auto* split = new vcl::TButton(&form);
    split->setParent(&form);
    split->setHint("Short|Long part");
    std::vector<AnsiString> seen;
    vcl::Application->OnHint = [&](vcl::TObject*) { seen.push_back(vcl::Application->Hint()); };
    const auto send = [](vcl::TControl* c, QEvent::Type type) {
        QEvent e(type);
        QCoreApplication::sendEvent(c->Widget(), &e);
    };
    send(plain, QEvent::Enter);
    send(plain, QEvent::Enter);  // no change: no event
    send(plain, QEvent::Leave);
    send(split, QEvent::Enter);
    vcl::Application->OnHint = nullptr;
    send(split, QEvent::Leave);
    EXPECT_EQ(seen, (std::vector<AnsiString>{"Plain hint", "", "Long part"}));
    EXPECT_EQ(vcl::Application->Hint(), "");
}

// A form places a group's first row of controls just below its caption (manual mode's check boxes
// at 18), as the caption's frame line runs through the caption's middle. The line must pass above
// that row, not through it, in the station's font and in a taller one, for the group boxes and the
// radio groups alike; the caption is still drawn, over the line.
TEST(Controls, AGroupsFrameRunsThroughItsCaptionAboveTheFirstRow)
{
    struct Case {
        int pixelSize;  // 0: the application's font
        int firstRow;   // where a form puts the group's first control
    };
    for (const Case& k : {Case{0, 18}, Case{24, 18}}) {
        TForm form(nullptr);
        auto* group = new TGroupBox(&form);
        group->setParent(&form);
        group->setCaption("Misc Controls");
        auto* radios = new TRadioGroup(&form);
        radios->setParent(&form);
        radios->setCaption("Bins");
        for (TWinControl* c : std::vector<TWinControl*>{group, radios}) {
            if (k.pixelSize > 0) {
                QFont font = c->Widget()->font();
                font.setPixelSize(k.pixelSize);
                c->Widget()->setFont(font);
            }
            c->Widget()->resize(200, 100);
            const QImage shot = c->Widget()->grab().toImage();
            const std::string title = static_cast<QGroupBox*>(c->Widget())->title().toStdString() +
                                      " at " + std::to_string(k.pixelSize) + " px";
            // The frame's top line, at the right where no caption is drawn: the first row that
            // differs from the top row, which lies above the frame.
            const int x = shot.width() - 12;
            const QRgb outside = shot.pixel(x, 0);
            int line = -1;
            for (int y = 1; y < shot.height() / 2 && line < 0; ++y)
                if (shot.pixel(x, y) != outside) line = y;
            ASSERT_GT(line, 0) << title << ": no frame line";
            EXPECT_LT(line + 1, k.firstRow) << title << ": the frame crosses the first row";
            // The caption, left of the frame's end, is drawn in the rows above the first row.
            int inked = 0;
            for (int y = 0; y < k.firstRow; ++y)
                for (int cx = 8; cx < 40; ++cx)
                    if (qGray(shot.pixel(cx, y)) < 96) ++inked;
            EXPECT_GT(inked, 10) << title << ": the caption is not drawn";
        }
    }
}

}  // namespace
