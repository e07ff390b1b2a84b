#include "core/StringTable.h"

#include <gtest/gtest.h>

namespace {

// The seven messages the variant's table holds otherwise than the primary's; every other text is
// the shared one.
TEST(VariantStringTable, SevenMessagesDifferAndTheQaBinRetestsAreGone)
{
    const CStringTable table;
    struct Case {
        int Number;
        const char* Text;
    };
    const Case cases[] = {
        {310, "Cannot find previous ChipType !"},
        {521, "End Lot"},
        {3015, "Are you sure want to trigger Vision Polarity ?"},
        {3289, "Are you sure want to retest Orientation Vision All Reject A?"},
        {3290, "Are you sure want to retest Orientation Vision All Reject B?"},
        {3089, ""},
        {3090, ""},
        {102, "Application's registry not properly set up ! (1)"},
        {3038, "Are you sure want to retest TurnTable Retest Bin B?"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CStringTable::LoadStr(c.Number), c.Text) << c.Number;
    }
    // The accessors read the same table.
    EXPECT_EQ(table.GetMsgConfirmEndLotShort(), "End Lot");
    EXPECT_EQ(table.GetMsgPreviousChipTypeNotFound(), "Cannot find previous ChipType !");
    EXPECT_EQ(table.GetMsgConfirmVisionOrientation(),
              "Are you sure want to trigger Vision Polarity ?");
}

}  // namespace
