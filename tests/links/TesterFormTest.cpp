#include "links/tester/Tester.h"

#include <gtest/gtest.h>

#include "platform/vcl/Forms.h"

// The tester form is created once at start like every other form; it must come up and go away
// without a peer attached.
TEST(TesterForm, CreatesAndDestroysWithoutPeers)
{
    auto* form = new TfrmTester(nullptr);
    EXPECT_EQ(form->Name(), "frmTester");
    delete form;
}
