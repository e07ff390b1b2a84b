// A window's cut texts, measured as the operator will see the window.
#include "platform/vcl/TextsFit.h"

#include "platform/vcl/CaptionFit.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <QFontMetrics>
#include <QMainWindow>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace vcl;

// A form never shown: its radio group's items are measured in the columns the group's layout
// gives them, so an item with room shows whole and one without is still cut.
TEST(TextsFit, ARadioGroupNotShownIsMeasuredAsLaidOut)
{
    const char* items[] = {"Continue Test Program", "New Test Program", "Load From Scanner"};
    const struct {
        int width;
        bool cut;
    } cases[] = {{900, false}, {150, true}};
    for (const auto& c : cases) {
        TForm form(nullptr);
        form.setName("frmOptions");
        form.setClientWidth(c.width + 40);
        auto* group = new TRadioGroup(&form);
        group->setName("rgOptions");
        group->SetBounds(20, 20, c.width, 40);
        group->setColumns(3);
        for (const char* item : items) group->Items()->Add(item);
        LayOutUnshown(*form.Window());
        EXPECT_EQ(!CutTexts(*form.Window()).empty(), c.cut) << c.width;
    }
}

class TfrmFrame : public TForm {
public:
    explicit TfrmFrame(TComponent* owner) : TForm(owner)
    {
        setName("frmFrame");
        setFormStyle(fsMDIForm);
    }
};

class TfrmNarrow : public TForm {
public:
    explicit TfrmNarrow(TComponent* owner) : TForm(owner)
    {
        setName("frmNarrow");
        setFormStyle(fsMDIChild);
        auto* label = new TLabel(this);
        label->setName("lblNarrow");
        label->setAutoSize(false);
        label->setCaption("A caption far wider than its box");
        label->SetBounds(8, 8, 20, 13);
    }
};

// A window open in the frame's MDI area is a form of its own: its cut texts are its own, not the
// frame's.
TEST(TextsFit, AFrameLeavesItsMdiChildrenToThemselves)
{
    TfrmFrame* frame = nullptr;
    TfrmNarrow* child = nullptr;
    Application->CreateForm(frame);
    Application->CreateForm(child);
    frame->Show();
    ASSERT_EQ(frame->MDIChildCount(), 1);
    EXPECT_EQ(CutTexts(*frame->Window()), std::vector<std::string>{});
    const std::vector<std::string> own = CutTexts(*child->Window());
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0].rfind("lblNarrow \"A caption far wider than its box\" needs ", 0), 0u)
        << own[0];
    frame->Free();
}

// A heading whose box and font the design fixes: a caption the box holds keeps its font's size;
// one the station's face makes wider than the box is drawn smaller, whole, in the same box and
// with the same Font.
TEST(TextsFit, ACaptionFittedToItsBoxShowsWholeInIt)
{
    const struct {
        int width;
        bool shrinks;
    } cases[] = {{900, false}, {360, true}};
    for (const auto& c : cases) {
        TForm form(nullptr);
        form.setName("frmHeading");
        form.setClientWidth(c.width + 40);
        auto* label = new TLabel(&form);
        label->setName("lblHeading");
        label->setCaption("Machine Running Mode");
        label->Font()->setHeight(-33);
        label->Font()->setStyle(fsBold);
        label->SetBounds(20, 20, c.width, 37);
        FitCaptionToBox(*label);
        EXPECT_EQ(CutTexts(*form.Window()), std::vector<std::string>{}) << c.width;
        EXPECT_EQ(label->Width(), c.width);
        EXPECT_EQ(label->Height(), 37);
        EXPECT_EQ(label->Font()->Height(), -33);
        EXPECT_EQ(label->Widget()->font().pixelSize() < 33, c.shrinks) << c.width;
        EXPECT_GE(label->Widget()->font().pixelSize(), 20) << c.width;
    }
}

}  // namespace
