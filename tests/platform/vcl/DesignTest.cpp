#include "platform/vcl/Buttons.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/FormTable.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/ScrollBox.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/db/DB.h"
#include "platform/vcl/db/DBCtrls.h"
#include "platform/vcl/db/DBGrids.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace vcl;

// A form whose table each test gives.
class TfrmProbe : public TForm {
public:
    using Design = std::function<void(TfrmProbe&)>;
    explicit TfrmProbe(const Design& design) : TForm(nullptr) { design(*this); }

    TPanel* pnlMain = nullptr;
    TButton* btnOK = nullptr;
    TLabel* lblTitle = nullptr;
    TEdit* edtLot = nullptr;
    TControl* ctlAny = nullptr;
    TTimer* tmrPoll = nullptr;
    std::array<TPanel*, 6> pnlTape{};
    std::array<TLabel*, 6> lblTapeQty{};

    int clicks = 0;
    TObject* lastSender = nullptr;
    void btnOKClick(TObject* sender)
    {
        ++clicks;
        lastSender = sender;
    }
};

using P = TfrmProbe;
using design::MakeArrayRow;
using design::MakeMemberRow;
using design::MakeRow;

// The rows a form writes with VCL_ROW inside its constructor, written for the probe here.
#define ROW(member) MakeMemberRow<std::remove_pointer_t<decltype(P::member)>>(&P::member, #member)

FormRow Probe() { return FormRow("frmProbe").Caption("Probe").Bounds(10, 20, 400, 300); }

TEST(Design, BuildsTheRowsInOrderWithTheirNamesAndSettings)
{
    TfrmProbe form([](P& f) {
        Build(f, Probe().BorderIcons(biSystemMenu),
              {
                  ROW(pnlMain).Caption("").Bounds(0, 0, 200, 100).Color(clNavy),
                  ROW(lblTitle)
                      .In("pnlMain")
                      .Caption("Lot")
                      .Hint("The lot")
                      .Bounds(4, 4, 60, 18)
                      .FontHeight(-13)
                      .FontStyle(fsBold)
                      .AutoSize(false)
                      .Alignment(taCenter),
                  ROW(btnOK)
                      .In("pnlMain")
                      .Caption("OK")
                      .Bounds(4, 40, 75, 25)
                      .TabOrder(0)
                      .Init([](TButton& b) { b.setModalResult(mrOk); })
                      .OnClick(&P::btnOKClick),
                  ROW(edtLot).Caption("").Bounds(210, 4, 100, 21).Enabled(false).Tag(5),
                  MakeRow<TLabel, P>("lblFree")
                      .Caption("free")
                      .Bounds(210, 40, 50, 15)
                      .Visible(false),
              });
    });
    const std::vector<AnsiString> expected = {
        "TfrmProbe frmProbe \"Probe\" 10,20 400x300 border=bsSizeable icons=biSystemMenu hidden",
        "TPanel pnlMain in frmProbe 0,0 200x100 \"\"",
        "TLabel lblTitle in pnlMain 4,4 60x18 \"Lot\" hint=\"The lot\" font=\"" +
            form.lblTitle->Font()->Name() + "\",-13,bold",
        "TButton btnOK in pnlMain 4,40 75x25 \"OK\" tab=0",
        "TEdit edtLot in frmProbe 210,4 100x21 \"\" tab=1 disabled",
        "TLabel lblFree in frmProbe 210,40 50x15 \"free\" hidden",
    };
    EXPECT_EQ(FormTable(form), expected);

    // Members, Qt object names, typed settings and handlers.
    EXPECT_EQ(form.find<TButton>("btnOK"), form.btnOK);
    EXPECT_EQ(form.btnOK->Widget()->objectName().toStdString(), "btnOK");
    EXPECT_EQ(form.btnOK->Owner(), &form);
    EXPECT_EQ(form.btnOK->Parent(), form.pnlMain);
    EXPECT_EQ(form.btnOK->ModalResult(), mrOk);
    EXPECT_EQ(form.edtLot->Tag(), 5);
    EXPECT_EQ(form.lblTitle->Alignment(), taCenter);
    form.btnOK->Click();
    EXPECT_EQ(form.clicks, 1);
    EXPECT_EQ(form.lastSender, form.btnOK);
}

// A form that derives from another adds its own table to the one of its base.
TEST(Design, ALaterTablePlacesItsControlsOnAnEarlierTablesControls)
{
    TfrmProbe form([](P& f) {
        Build(f, Probe(), {ROW(pnlMain).Bounds(0, 0, 200, 100)});
        Build(f, Probe(), {ROW(btnOK).In("pnlMain").Bounds(4, 4, 75, 25)});
    });
    EXPECT_EQ(form.btnOK->Parent(), form.pnlMain);
    try {
        TfrmProbe again([](P& f) {
            Build(f, Probe(), {ROW(pnlMain)});
            Build(f, Probe(), {MakeRow<TPanel, P>("PNLMAIN")});
        });
        ADD_FAILURE() << "a name of the earlier table was given again";
    } catch (const EDesignError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "frmProbe, row 1 PNLMAIN: the form already has a component of that name");
    }
}

TEST(Design, EventsOfAnyClassBindToHandlersOrCallables)
{
    AnsiString seen;
    TfrmProbe form([&seen](P& f) {
        Build(f, Probe(), {ROW(edtLot).On(&TEdit::OnChange, [&seen](TObject* s) {
                  seen = static_cast<TEdit*>(s)->Text();
              })});
    });
    form.edtLot->setText("LOT-1");
    EXPECT_EQ(seen, "LOT-1");
}

TEST(Design, ARowTemplateRepeatsWithTheDigitInNamesParentsCaptionsAndHints)
{
    TfrmProbe form([](P& f) {
        Build(f, Probe(),
              {
                  MakeArrayRow(&P::pnlTape, "pnlTape#", 1, 6)
                      .Caption("")
                      .Bounds(1, 1, 95, 115)
                      .Init([](TPanel& p, int n) { p.setLeft(1 + (n - 1) * 96); }),
                  MakeArrayRow(&P::lblTapeQty, "lblTape#Qty", 1, 6)
                      .In("pnlTape#")
                      .Caption("#")
                      .Hint("Tape# Product Required Quantity (## #)")
                      .AutoSize(false)
                      .Bounds(2, 75, 45, 18),
              });
    });
    for (int n = 1; n <= 6; ++n) {
        const AnsiString d = std::to_string(n);
        TPanel* panel = form.pnlTape[size_t(n - 1)];
        TLabel* qty = form.lblTapeQty[size_t(n - 1)];
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(qty, nullptr);
        EXPECT_EQ(panel->Name(), "pnlTape" + d);
        EXPECT_EQ(panel->Left(), 1 + (n - 1) * 96);
        EXPECT_EQ(qty->Name(), "lblTape" + d + "Qty");
        EXPECT_EQ(qty->Parent(), panel);
        EXPECT_EQ(qty->Caption(), d);
        EXPECT_EQ(qty->Hint(), "Tape" + d + " Product Required Quantity (# " + d + ")");
        EXPECT_EQ(form.find<TLabel>("lblTape" + d + "Qty"), qty);
    }
}

// Each fault of a table, and the message that names the form and the row.
TEST(Design, AFaultyTableFailsAtCreationNamingTheFormAndTheRow)
{
    const struct {
        const char* fault;
        TfrmProbe::Design design;
        const char* message;
    } cases[] = {
        {"no name",
         [](P& f) {
             Build(f, Probe(), {ROW(pnlMain), MakeRow<TLabel, P>("")});
         },
         "frmProbe, row 2 (no name): has no name"},
        {"doubled name",
         [](P& f) {
             Build(f, Probe(), {ROW(pnlMain), ROW(lblTitle), MakeRow<TLabel, P>("LBLTITLE")});
         },
         "frmProbe, row 3 LBLTITLE: the name is given twice (rows 2 and 3)"},
        {"doubled by a template",
         [](P& f) {
             Build(f, Probe(),
                   {MakeRow<TLabel, P>("lblTape3Qty"),
                    MakeArrayRow(&P::lblTapeQty, "lblTape#Qty", 1, 6)});
         },
         "frmProbe, row 2 lblTape3Qty: the name is given twice (rows 1 and 2)"},
        {"the form's own name", [](P& f) { Build(f, Probe(), {MakeRow<TLabel, P>("frmProbe")}); },
         "frmProbe, row 1 frmProbe: has the form's own name"},
        {"missing parent", [](P& f) { Build(f, Probe(), {ROW(btnOK).In("pnlMissing")}); },
         "frmProbe, row 1 btnOK: its parent pnlMissing is not an earlier row"},
        {"parent after its child",
         [](P& f) {
             Build(f, Probe(), {ROW(btnOK).In("pnlMain"), ROW(pnlMain)});
         },
         "frmProbe, row 1 btnOK: its parent pnlMain is not an earlier row"},
        {"parent that holds nothing",
         [](P& f) {
             Build(f, Probe(), {ROW(lblTitle), ROW(btnOK).In("lblTitle")});
         },
         "frmProbe, row 2 btnOK: its parent lblTitle is a TLabel, which cannot hold controls"},
        {"member of another kind",
         [](P& f) { Build(f, Probe(), {MakeMemberRow<TLabel>(&P::btnOK, "btnOK")}); },
         "frmProbe, row 1 btnOK: is a TLabel, but its member is a TButton"},
        {"settings of another kind",
         [](P& f) {
             Build(f, Probe(), {ROW(lblTitle).Init([](TButton& b) { b.setModalResult(mrOk); })});
         },
         "frmProbe, row 1 lblTitle: is a TLabel, its settings are for a TButton"},
        {"event of another kind",
         [](P& f) { Build(f, Probe(), {ROW(lblTitle).On(&TEdit::OnChange, &P::btnOKClick)}); },
         "frmProbe, row 1 lblTitle: is a TLabel, which has no event of a TCustomEdit"},
        {"a property the kind lacks",
         [](P& f) { Build(f, Probe(), {ROW(btnOK).Alignment(taCenter)}); },
         "frmProbe, row 1 btnOK: TButton has no Alignment"},
        {"tab order without focus", [](P& f) { Build(f, Probe(), {ROW(lblTitle).TabOrder(0)}); },
         "frmProbe, row 1 lblTitle: is a TLabel, which takes no focus and has no tab order"},
        {"member bound twice",
         [](P& f) {
             Build(f, Probe(), {ROW(btnOK), MakeMemberRow<TButton>(&P::btnOK, "btnOther")});
         },
         "frmProbe, row 2 btnOther: its member is bound already by row 1"},
        {"template wider than its member",
         [](P& f) { Build(f, Probe(), {MakeArrayRow(&P::pnlTape, "pnlTape#", 1, 7)}); },
         "frmProbe, row 1 pnlTape7: lies outside its member's 6 places"},
        {"template without a digit",
         [](P& f) { Build(f, Probe(), {MakeArrayRow(&P::pnlTape, "pnlTape", 1, 6)}); },
         "frmProbe, row 1 pnlTape: repeats over a range, but its name has no '#' for the digit"},
    };
    for (const auto& c : cases) {
        try {
            TfrmProbe form(c.design);
            ADD_FAILURE() << c.fault << ": built";
        } catch (const EDesignError& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.fault;
        }
    }
}

// A class the builder has never heard of needs nothing to be a row's kind, and the inspector
// names it from its type.
class TfrmProbeDial : public TPanel {
public:
    explicit TfrmProbeDial(TComponent* owner) : TPanel(owner) {}
    int Max() const { return max_; }
    void setMax(int max) { max_ = max; }

private:
    int max_ = 0;
};

TEST(Design, AnyControlClassIsARowKind)
{
    TfrmProbe form([](P& f) {
        Build(f, Probe(),
              {MakeMemberRow<TfrmProbeDial>(&P::ctlAny, "dlSpeed")
                   .Bounds(1, 2, 30, 40)
                   .Init([](TfrmProbeDial& d) { d.setMax(9); })});
    });
    auto* dial = dynamic_cast<TfrmProbeDial*>(form.ctlAny);
    ASSERT_NE(dial, nullptr);
    EXPECT_EQ(dial->Max(), 9);
    EXPECT_EQ(FormTable(form).at(1), "TfrmProbeDial dlSpeed in frmProbe 1,2 30x40 \"\"");
}

// Components that are no control (timers) are rows too, without parent, place or looks.
TEST(Design, ATimerIsARowWithItsOwnSettingsAndEvent)
{
    TfrmProbe form([](P& f) {
        Build(f, Probe(),
              {ROW(tmrPoll)
                   .Enabled(false)
                   .Tag(3)
                   .Init([](TTimer& t) { t.setInterval(250); })
                   .On(&TTimer::OnTimer, &P::btnOKClick)});
    });
    ASSERT_NE(form.tmrPoll, nullptr);
    EXPECT_EQ(form.tmrPoll->Name(), "tmrPoll");
    EXPECT_EQ(form.tmrPoll->Owner(), &form);
    EXPECT_FALSE(form.tmrPoll->Enabled());
    EXPECT_EQ(form.tmrPoll->Interval(), 250u);
    EXPECT_EQ(form.tmrPoll->Tag(), 3);
    form.tmrPoll->OnTimer(form.tmrPoll);
    EXPECT_EQ(form.clicks, 1);
    EXPECT_EQ(FormTable(form).back(), "TTimer tmrPoll");

    try {
        TfrmProbe placed([](P& f) { Build(f, Probe(), {ROW(tmrPoll).Bounds(0, 0, 1, 1)}); });
        ADD_FAILURE() << "a timer with a place was built";
    } catch (const EDesignError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "frmProbe, row 1 tmrPoll: is a TTimer, which is no control: it has no parent, "
                  "place or looks");
    }
}

// A form with one control of every kind the layer has beyond the basic ones.
class TfrmEveryKind : public TForm {
public:
    explicit TfrmEveryKind(bool notifyOnUpDown = false);

    TSpeedButton* sbtRun;
    TStaticText* stxTitle;
    TBevel* bvlFrame;
    TShape* shpLamp;
    TImage* imgLogo;
    TRichEdit* redLog;
    TRadioGroup* rgpMode;
    TStringGrid* grdBins;
    TPopupMenu* pmnGrid;
    TTrackBar* trkSpeed;
    TEdit* edtCount;
    TUpDown* udCount;
    TDateTimePicker* dtpFrom;
    TPanel* pnlLeft;
    TSplitter* splLeft;
    TScrollBox* sbxBins;
    TLabel* lblInBox;
    TDataSource* dsBins;
    TDBGrid* dbgBins;
    TDBEdit* dbeTag;
    TDBText* dbtTag;
    TDBComboBox* dbcTag;
    TDBLookupComboBox* dblCategory;
    TDBNavigator* dbnBins;

    std::vector<TUDBtnType> steps;
    int notifies = 0;
    void udCountClick(TObject*, TUDBtnType button) { steps.push_back(button); }
    void AnyClick(TObject*) { ++notifies; }
};

TfrmEveryKind::TfrmEveryKind(bool notifyOnUpDown) : TForm(nullptr)
{
    auto upDown = VCL_ROW(udCount).Bounds(81, 220, 16, 21).Init([](TUpDown& u) {
        u.setMin(0);
        u.setMax(10);
    });
    if (notifyOnUpDown)
        upDown.OnClick(&TfrmEveryKind::AnyClick);
    else
        upDown.OnClick(&TfrmEveryKind::udCountClick);
    Build(*this, FormRow("frmEveryKind").Caption("Every kind").Bounds(0, 0, 800, 600),
          {
              VCL_ROW(sbtRun).Caption("Run").Bounds(0, 0, 60, 25).OnClick(&TfrmEveryKind::AnyClick),
              VCL_ROW(stxTitle).Caption("Title").Bounds(70, 0, 60, 17),
              VCL_ROW(bvlFrame).Bounds(140, 0, 50, 50),
              VCL_ROW(shpLamp).Bounds(200, 0, 20, 20),
              VCL_ROW(imgLogo).Bounds(230, 0, 40, 40),
              VCL_ROW(redLog).Bounds(280, 0, 100, 60),
              VCL_ROW(rgpMode).Caption("Mode").Bounds(390, 0, 100, 80).Init([](TRadioGroup& g) {
                  g.Items()->Add("Sort");
                  g.Items()->Add("Tape");
              }),
              VCL_ROW(grdBins).Bounds(0, 100, 200, 100),
              VCL_ROW(pmnGrid),
              VCL_ROW(trkSpeed).Bounds(210, 100, 100, 30),
              VCL_ROW(edtCount).Caption("0").Bounds(0, 220, 81, 21),
              std::move(upDown),
              VCL_ROW(dtpFrom).Bounds(110, 220, 120, 21),
              VCL_ROW(pnlLeft).Caption("").Align(alLeft).Bounds(0, 0, 50, 600),
              VCL_ROW(splLeft).Align(alLeft).Bounds(50, 0, 3, 600),
              VCL_ROW(sbxBins).Bounds(300, 220, 100, 100),
              VCL_ROW(lblInBox).In("sbxBins").Caption("in the box").Bounds(4, 4, 60, 15),
              VCL_ROW(dsBins),
              VCL_ROW(dbgBins).Bounds(0, 340, 200, 100),
              VCL_ROW(dbeTag).Bounds(210, 340, 60, 21),
              VCL_ROW(dbtTag).Bounds(280, 340, 60, 17),
              VCL_ROW(dbcTag).Bounds(350, 340, 60, 21),
              VCL_ROW(dblCategory).Bounds(420, 340, 80, 21),
              VCL_ROW(dbnBins).Bounds(0, 450, 240, 25),
          });
    grdBins->setPopupMenu(pmnGrid);
    udCount->setAssociate(edtCount);
    dbgBins->setDataSource(dsBins);
}

TEST(Design, EveryKindOfTheLayerIsARowAndDumpsAsItsKind)
{
    TfrmEveryKind form;
    const std::vector<AnsiString> table = FormTable(form);
    const std::vector<std::pair<const char*, const char*>> expected = {
        {"TSpeedButton", "sbtRun"},
        {"TStaticText", "stxTitle"},
        {"TBevel", "bvlFrame"},
        {"TShape", "shpLamp"},
        {"TImage", "imgLogo"},
        {"TRichEdit", "redLog"},
        {"TRadioGroup", "rgpMode"},
        {"TStringGrid", "grdBins"},
        {"TTrackBar", "trkSpeed"},
        {"TEdit", "edtCount"},
        {"TUpDown", "udCount"},
        {"TDateTimePicker", "dtpFrom"},
        {"TPanel", "pnlLeft"},
        {"TSplitter", "splLeft"},
        {"TScrollBox", "sbxBins"},
        {"TLabel", "lblInBox"},
        {"TDBGrid", "dbgBins"},
        {"TDBEdit", "dbeTag"},
        {"TDBText", "dbtTag"},
        {"TDBComboBox", "dbcTag"},
        {"TDBLookupComboBox", "dblCategory"},
        {"TDBNavigator", "dbnBins"},
        {"TPopupMenu", "pmnGrid"},
        {"TDataSource", "dsBins"},
    };
    for (const auto& [kind, name] : expected) {
        const AnsiString head = AnsiString(kind) + " " + name;
        const bool found = std::any_of(table.begin(), table.end(), [&](const AnsiString& line) {
            return line == head || line.rfind(head + " ", 0) == 0;
        });
        EXPECT_TRUE(found) << head << " in\n" << DumpForm(form);
    }
    EXPECT_NE(std::find(table.begin(), table.end(),
                        "TLabel lblInBox in sbxBins 4,4 60x15 \"in the box\""),
              table.end())
        << DumpForm(form);
    EXPECT_EQ(form.lblInBox->Parent(), form.sbxBins);
    EXPECT_EQ(form.splLeft->ResizeControl(), form.pnlLeft);
    EXPECT_EQ(form.rgpMode->Items()->Count(), 2);
    EXPECT_EQ(form.dbgBins->DataSource(), form.dsBins);
}

// An up-down's OnClick carries the button: a row binds the up-down's own event, and refuses a
// handler that would bind the plain click it never fires.
TEST(Design, AnUpDownRowBindsItsOwnClick)
{
    TfrmEveryKind form;
    form.udCount->ClickButton(btNext);
    form.udCount->ClickButton(btPrev);
    EXPECT_EQ(form.steps, (std::vector<TUDBtnType>{btNext, btPrev}));
    EXPECT_EQ(form.notifies, 0);
    form.sbtRun->Click();
    EXPECT_EQ(form.notifies, 1);

    try {
        TfrmEveryKind wrong(true);
        ADD_FAILURE() << "a notify handler was bound to an up-down";
    } catch (const EDesignError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "frmEveryKind, row 12 udCount: is a TUpDown, whose OnClick is (Sender, "
                  "TUDBtnType Button)");
    }
}

TEST(Design, KindNamesComeFromTheTypeWithoutNamespaces)
{
    EXPECT_EQ(design::KindName(typeid(TButton)), "TButton");
    EXPECT_EQ(design::KindName(typeid(TfrmProbe)), "TfrmProbe");
    EXPECT_EQ(design::KindName(typeid(int)), "int");
}

TEST(FormTable, QuotesCaptionsSoThatEachControlStaysOnItsLine)
{
    TfrmProbe form([](P& f) {
        Build(f, Probe(), {ROW(lblTitle).Caption("a \"b\"\r\nc\\d").Bounds(0, 0, 65, 17)});
    });
    EXPECT_EQ(FormTable(form).at(1),
              "TLabel lblTitle in frmProbe 0,0 65x17 \"a \\\"b\\\"\\r\\nc\\\\d\"");
}

}  // namespace
