#include "platform/rtl/DateTime.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QSlider>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace vcl;

TEST(TrackBar, PositionChangesFireOnChange)
{
    TForm form(nullptr);
    auto* trk = new TTrackBar(&form);
    int changes = 0;
    trk->OnChange = [&](TObject*) { ++changes; };
    EXPECT_EQ(trk->Min(), 0);
    EXPECT_EQ(trk->Max(), 10);
    struct Step {
        const char* what;
        std::function<void()> act;
        int min, max, position, changes;
    };
    const Step steps[] = {
        {"position from code", [&] { trk->setPosition(4); }, 0, 10, 4, 1},
        {"same position: nothing", [&] { trk->setPosition(4); }, 0, 10, 4, 1},
        {"beyond Max: held at Max", [&] { trk->setPosition(50); }, 0, 10, 10, 2},
        {"Max below the position drags it", [&] { trk->setMax(6); }, 0, 6, 6, 3},
        {"Min above Max moves Max", [&] { trk->setMin(8); }, 8, 8, 8, 4},
        {"a wider range keeps the position", [&] { trk->setMax(100); }, 8, 100, 8, 4},
        {"the operator drags", [&] { trk->Slider()->setSliderPosition(30); }, 8, 100, 30, 5},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(trk->Min(), s.min);
        EXPECT_EQ(trk->Max(), s.max);
        EXPECT_EQ(trk->Position(), s.position);
        EXPECT_EQ(changes, s.changes);
    }
    trk->setFrequency(5);
    trk->setOrientation(trVertical);
    trk->setTickStyle(tsNone);
    trk->setPageSize(10);
    EXPECT_EQ(trk->Frequency(), 5);
    EXPECT_EQ(trk->Slider()->tickInterval(), 5);
    EXPECT_EQ(trk->Orientation(), trVertical);
    EXPECT_EQ(trk->Slider()->orientation(), Qt::Vertical);
    EXPECT_EQ(trk->Slider()->tickPosition(), QSlider::NoTicks);
    EXPECT_EQ(trk->PageSize(), 10);
    EXPECT_EQ(changes, 5);
}

struct UpDownForm {
    TForm form{nullptr};
    TEdit* edt = new TEdit(&form);
    TUpDown* ud = new TUpDown(&form);
    std::vector<std::string> events;
    bool allow = true;
    UpDownForm()
    {
        edt->SetBounds(10, 10, 100, 24);
        ud->OnChanging = [this](TObject*, bool& a) {
            events.push_back("changing " + std::to_string(ud->Position()));
            a = allow;
        };
        ud->OnChangingEx = [this](TObject*, bool&, short value, TUpDownDirection d) {
            events.push_back("ex " + std::to_string(value) + (d == updUp ? " up" : " down"));
        };
        ud->OnClick = [this](TObject*, TUDBtnType b) {
            events.push_back(b == btNext ? "click next" : "click prev");
        };
    }
};

TEST(UpDown, AssociateShowsAndReadsThePosition)
{
    UpDownForm f;
    f.ud->setMax(2000);
    f.ud->setPosition(1234);
    f.ud->setAssociate(f.edt);
    EXPECT_EQ(f.ud->Associate(), f.edt);
    EXPECT_EQ(f.edt->Text(), "1,234");
    EXPECT_EQ(f.edt->Width(), 100 - f.ud->Width());  // the up-down takes the edit's right end
    EXPECT_EQ(f.ud->Left(), f.edt->Left() + f.edt->Width());
    EXPECT_EQ(f.ud->Top(), 10);
    f.ud->setThousands(false);
    EXPECT_EQ(f.edt->Text(), "1234");
    f.edt->setText(" 77 ");  // typed by the operator
    EXPECT_EQ(f.ud->Position(), 77);
    f.edt->setText("junk");
    EXPECT_EQ(f.ud->Position(), 1234);  // unreadable text: the last position
    f.edt->setText("99999");
    EXPECT_EQ(f.ud->Position(), 2000);
    EXPECT_TRUE(f.events.empty());  // nothing set from code fires the up-down's events

    delete f.edt;
    EXPECT_EQ(f.ud->Associate(), nullptr);
    f.ud->setPosition(5);  // no edit to write to any more
    EXPECT_EQ(f.ud->Position(), 5);
}

TEST(UpDown, ArrowClicksStepAskAndClick)
{
    UpDownForm f;
    f.ud->setMin(0);
    f.ud->setMax(10);
    f.ud->setIncrement(4);
    f.ud->setPosition(5);
    f.ud->setAssociate(f.edt);
    struct Step {
        const char* what;
        std::function<void()> act;
        int position;
        std::vector<std::string> events;
    };
    const Step steps[] = {
        {"up", [&] { f.ud->ClickButton(btNext); }, 9, {"changing 5", "ex 9 up", "click next"}},
        {"up at the end: held at Max",
         [&] { f.ud->ClickButton(btNext); },
         10,
         {"changing 9", "ex 10 up", "click next"}},
        {"refused: stays, still clicks",
         [&] {
             f.allow = false;
             f.ud->ClickButton(btPrev);
             f.allow = true;
         },
         10,
         {"changing 10", "ex 6 down", "click prev"}},
        {"wrap past Max to Min",
         [&] {
             f.ud->setWrap(true);
             f.ud->ClickButton(btNext);
         },
         0,
         {"changing 10", "ex 0 up", "click next"}},
        {"typed text counts",
         [&] {
             f.edt->setText("3");
             f.ud->ClickButton(btNext);
         },
         7,
         {"changing 3", "ex 7 up", "click next"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        f.events.clear();
        s.act();
        EXPECT_EQ(f.ud->Position(), s.position);
        EXPECT_EQ(f.edt->Text(), std::to_string(s.position));
        EXPECT_EQ(f.events, s.events);
    }
    // The arrow keys in the edit click the arrows; other keys reach the edit.
    f.ud->setWrap(false);
    f.events.clear();
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QCoreApplication::sendEvent(f.edt->Widget(), &up);
    EXPECT_EQ(f.ud->Position(), 10);
    EXPECT_EQ(f.events.back(), "click next");
    f.ud->setArrowKeys(false);
    EXPECT_FALSE(f.ud->ArrowKeys());
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(f.edt->Widget(), &down);
    EXPECT_EQ(f.ud->Position(), 10);

    f.ud->setOrientation(udHorizontal);
    EXPECT_EQ(f.ud->Orientation(), udHorizontal);
    EXPECT_EQ(f.ud->Increment(), 4);
    EXPECT_FALSE(f.ud->Wrap());
}

TEST(DateTimePicker, DateAndTimePartsAndOnChange)
{
    TForm form(nullptr);
    auto* dtp = new TDateTimePicker(&form);
    int changes = 0;
    dtp->OnChange = [&](TObject*) { ++changes; };
    const TDateTime moment = EncodeDate(2026, 3, 14) + EncodeTime(15, 9, 26, 0);
    dtp->setDateTime(moment);
    EXPECT_DOUBLE_EQ(dtp->DateTime(), moment);
    EXPECT_DOUBLE_EQ(dtp->Date(), EncodeDate(2026, 3, 14));
    EXPECT_NEAR(dtp->Time(), EncodeTime(15, 9, 26, 0), 1e-9);
    dtp->setDate(EncodeDate(2027, 1, 2) + 0.75);  // the time is kept
    EXPECT_NEAR(dtp->DateTime(), EncodeDate(2027, 1, 2) + EncodeTime(15, 9, 26, 0), 1e-9);
    dtp->setTime(EncodeTime(6, 30, 0, 0) + 3);  // the date is kept
    EXPECT_NEAR(dtp->DateTime(), EncodeDate(2027, 1, 2) + EncodeTime(6, 30, 0, 0), 1e-9);
    EXPECT_EQ(changes, 0);  // set from code: no OnChange

    EXPECT_EQ(dtp->Kind(), dtkDate);
    EXPECT_EQ(dtp->Edit()->displayFormat(), "dd/MM/yyyy");
    EXPECT_TRUE(dtp->Edit()->calendarPopup());
    dtp->setKind(dtkTime);
    EXPECT_EQ(dtp->Edit()->displayFormat(), "HH:mm:ss");
    EXPECT_EQ(dtp->Edit()->text(), "06:30:00");
    dtp->setFormat("'Shift' HH:mm");
    EXPECT_EQ(dtp->Format(), "'Shift' HH:mm");
    EXPECT_EQ(dtp->Edit()->text(), "Shift 06:30");
    EXPECT_EQ(changes, 0);

    dtp->Edit()->setTime(QTime(7, 0));  // as the operator edits the field
    EXPECT_EQ(changes, 1);
    EXPECT_NEAR(dtp->Time(), EncodeTime(7, 0, 0, 0), 1e-9);
}

TEST(DateTimePicker, PickerPatternsInQtTerms)
{
    const std::pair<const char*, const char*> cases[] = {
        {"dd/MM/yyyy", "dd/MM/yyyy"},
        {"d-MMM-yy", "d-MMM-yy"},
        {"h:mm tt", "h:mm AP"},
        {"HH:mm:ss", "HH:mm:ss"},
        {"'at' H 'o''clock'", "'at' H 'o''clock'"},
        {"yyyyy dddddd", "yyyy dddd"},
        {"zone z", "'zone' 'z'"},
        {"'open", "'open'"},
    };
    for (const auto& [picker, qt] : cases) {
        EXPECT_EQ(TDateTimePicker::QtFormatOf(picker), qt) << picker;
    }
}

}  // namespace

namespace {

TEST(TreeView, NodesKeepTreeOrderAndOnlyAClickFiresOnClick)
{
    using namespace vcl;
    TForm form(nullptr);
    auto* tree = new TTreeView(&form);
    int clicks = 0;
    tree->OnClick = [&](TObject*) { ++clicks; };
    TTreeNode* a = tree->AddChild(nullptr, "A");
    TTreeNode* b = tree->AddChild(nullptr, "B");
    TTreeNode* b1 = tree->AddChild(b, "B1");
    TTreeNode* a1 = tree->AddChild(a, "A1");
    TTreeNode* a11 = tree->AddChild(a1, "A11");
    a11->setData(-7);
    std::vector<std::string> order;
    for (int i = 0; i < tree->Count(); ++i) order.push_back(tree->Item(i)->Text());
    EXPECT_EQ(order, (std::vector<std::string>{"A", "A1", "A11", "B", "B1"}));
    EXPECT_EQ(a11->Level(), 2);
    EXPECT_EQ(a11->Parent(), a1);
    EXPECT_EQ(a->Count(), 1);
    EXPECT_EQ(b->Item(0), b1);
    EXPECT_EQ(a11->Data(), -7);

    EXPECT_EQ(tree->Selected(), nullptr);
    b1->setSelected(true);  // from code: no click
    EXPECT_EQ(tree->Selected(), b1);
    EXPECT_TRUE(b1->Selected());
    EXPECT_EQ(clicks, 0);
    tree->ClickNode(a1);
    EXPECT_EQ(tree->Selected(), a1);
    EXPECT_EQ(clicks, 1);
    tree->Clear();
    EXPECT_EQ(tree->Count(), 0);
    EXPECT_EQ(tree->Selected(), nullptr);
}

}  // namespace
