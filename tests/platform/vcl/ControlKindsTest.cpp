#include "platform/vcl/Buttons.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/StdCtrls.h"

#include <gtest/gtest.h>

namespace {

using namespace vcl;

// Every control kind is made the one way a design table makes it: T(owner), placed on its owner
// when the owner holds controls, named, and freed with it.
template <class T>
class ControlKind : public ::testing::Test {
};

using Kinds =
    ::testing::Types<TSpeedButton, TStaticText, TBevel, TShape, TImage, TRadioGroup, TSplitter,
                     TRichEdit, TTrackBar, TUpDown, TDateTimePicker, TStringGrid, TScrollBox>;
TYPED_TEST_SUITE(ControlKind, Kinds);

TYPED_TEST(ControlKind, MadeOnItsOwnerNamedAndFreedWithIt)
{
    auto* form = new TForm(nullptr);
    auto* panel = new TPanel(form);
    auto* control = new TypeParam(panel);
    EXPECT_EQ(control->Owner(), panel);
    EXPECT_EQ(control->Parent(), panel);
    EXPECT_EQ(control->Widget()->parentWidget(), panel->ClientWidget());
    control->setName("ctlUnderTest");
    EXPECT_EQ(control->Widget()->objectName(), "ctlUnderTest");
    EXPECT_EQ(form->template find<TypeParam>("ctlUnderTest"), control);
    control->setAlign(alNone);  // a splitter comes aligned to the left, where its bounds go
    control->SetBounds(4, 5, 60, 30);
    EXPECT_EQ(control->Left(), 4);
    EXPECT_EQ(control->Top(), 5);
    control->setTag(9);
    EXPECT_EQ(control->Tag(), 9);
    form->Show();

    auto* loose = new TypeParam(nullptr);  // no owner: no parent until given one
    EXPECT_EQ(loose->Parent(), nullptr);
    loose->setParent(form);
    EXPECT_EQ(loose->Parent(), form);
    delete loose;
    delete form;  // frees the panel and the control
}

}  // namespace
