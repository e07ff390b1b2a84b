/*
 * Checks the static table that ties a manual operation's name and id to its request bit in DB9,
 * its two-character code and its dialog caption. Codes are compared both with literal cases and
 * with CodeOf, which derives them from byte and bit. Lookups by name, by bit and by id must lead
 * to the same row objects. Row counts and some free bits differ in the variant build, so those
 * tests ask kvtest::VariantBuild first.
 */
#include "plc/ManualRequestTable.h"

#include "tests/support/PrimaryOnly.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using Table = TManualRequestTable;

// Turns the row's C string into a std::string so that comparisons and the set below work on the
// characters and not on pointers.
std::string Code(const TManualRequest& r) { return r.Code; }

TEST(ManualRequestTable, OneRowPerOperationOfBothStationGroups)
{
    // 188 operations of the process stations and 81 of the bins, pushers and knocker; the
    // variant program adds its four table precisers' and four top turners' 32 (DBX31.3 to
    // DBX35.2).
    const size_t rows = kvtest::VariantBuild() ? 301 : 269;
    // The variant's 32 extra rows are 5 bits of byte 31, 24 of bytes 32 to 34 and 3 of byte 35,
    // and 269 + 32 = 301.
    EXPECT_EQ(Table::Rows().size(), rows);
    EXPECT_EQ(Table::Size, rows);
}

TEST(ManualRequestTable, NamesBitsAndCodesAreUnique)
{
    std::set<std::string> names, codes;
    std::set<int> bits;
    for (const TManualRequest& r : Table::Rows()) {
        EXPECT_TRUE(names.insert(r.Name).second) << r.Name;
        EXPECT_TRUE(codes.insert(Code(r)).second) << r.Name << " " << r.Code;
        // Byte and bit become one number, 3.7 giving 31 and 4.0 giving 32. This is unique only
        // while Bit stays within 0 to 7, which the next test checks.
        EXPECT_TRUE(bits.insert(r.Byte * 8 + r.Bit).second) << r.Name;
    }
}

TEST(ManualRequestTable, EveryCodeFollowsTheRuleOfItsBit)
{
    for (const TManualRequest& r : Table::Rows()) {
        EXPECT_TRUE(Table::IsRequestByte(r.Byte)) << r.Name;
        EXPECT_LE(r.Bit, 7) << r.Name;
        EXPECT_EQ(Code(r), Table::CodeOf(r.Byte, r.Bit)) << r.Name;
        EXPECT_EQ(Code(r).size(), 2u) << r.Name;
    }
}

TEST(ManualRequestTable, RuleCases)
{
    struct Case {
        int byte, bit;
        const char* code;
    };
    // The second character counts the bits through a group of four bytes: 1 to 9 for the first
    // nine, then A to W for the other 23. For 46.4 the group starts at byte 44, so the index is 2
    // * 8 + 4 = 20, and 20 - 9 = 11 letters after A is L. Bytes 24 to 27 use two first letters, O
    // for 24.0 and P for 24.1, while the count runs on from 1 to 2. An empty code means that the
    // bit is no request bit.
    const Case cases[] = {
        {0, 0, "M1"},
        {0, 7, "M8"},
        {1, 0, "M9"},
        {1, 1, "MA"},
        {3, 7, "MW"},
        {4, 0, "E1"},
        {8, 0, "N1"},
        {11, 7, "NW"},
        {20, 0, "F1"},
        {23, 7, "FW"},
        {24, 0, "O1"},
        {24, 1, "P2"},
        {27, 7, "PW"},
        {28, 1, "G2"},
        {32, 0, "Q1"},
        {35, 7, "QW"},
        {36, 0, "H1"},
        {41, 1, "RA"},
        {44, 0, "I1"},
        {46, 4, "IL"},
        {47, 7, "IW"},
        // no request bits: the mailbox bytes, beyond the block, bits outside a byte
        {12, 0, ""},
        {19, 7, ""},
        {48, 0, ""},
        {-1, 0, ""},
        {0, 8, ""},
        {0, -1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Table::CodeOf(c.byte, c.bit), c.code) << c.byte << "." << c.bit;
}

TEST(ManualRequestTable, RowsOfTheStationsAsListed)
{
    struct Case {
        const char* name;
        int byte, bit;
        const char* code;
        const char* caption;
    };
    const Case cases[] = {
        {"RequestTurntableSingleStep", 0, 0, "M1", "Manual Mode"},
        {"RequestHalfIndex", 3, 7, "MW", "Manual Mode"},
        {"RequestAbortTape1Reel", 2, 7, "MO", "Manual Mode"},
        {"RequestInsertion1Open", 9, 0, "N9", "Manual Mode - Insertion1"},
        {"RequestPrecisor6Open", 20, 0, "F1", "Manual Mode - Active Precisor6"},
        {"RequestTransfer2Open", 24, 0, "O1", "Manual Mode - Transfer2"},
        {"RequestTransfer2Close", 24, 1, "P2", "Manual Mode - Transfer2"},
        {"RequestMotorizedTape4On", 28, 1, "G2", "Manual Mode - Motorise Tape4 Energize"},
        {"RequestColletOrClamperDeactivation", 35, 6, "QV",
         "Module Setup: Maintenance-Collet Or Clamper"},
        {"RequestVision4SingleStep", 35, 3, "QS", "Manual Mode"},
        {"RequestHYB1ClamperOpen", 35, 7, "QW", "Manual Mode - HYB 1 Clamper Open"},
        {"RequestHYB1ClamperClose", 36, 0, "H1", "Manual Mode - HYB 1 Clamper close"},
        {"RequestVision7SingleStep", 41, 1, "RA", "Manual Mode"},
        {"RequestVision8PusherDown", 43, 2, "RR", "Manual Mode - Vision 8 Pusher Down"},
        {"RequestMultiBin2PusherDown", 44, 0, "I1", "Manual Mode - MultiBin2 Pusher Down"},
        {"RequestKnockerClamperOpen", 46, 1, "II", "Manual Mode - Knocker Clamper Open"},
        {"RequestKnockerClamperClose", 46, 2, "IJ", "Manual Mode - Knocker Clamper Close"},
        {"RequestKnockerPusherUp", 46, 3, "IK", "Manual Mode - Knocker Pusher Up"},
        {"RequestKnockerPusherDown", 46, 4, "IL", "Manual Mode - Knocker Pusher Down"},
    };
    for (const Case& c : cases) {
        const TManualRequest* r = Table::Find(c.name);
        // ASSERT stops here on an unknown name, since the checks that follow dereference the row.
        ASSERT_NE(r, nullptr) << c.name;
        EXPECT_EQ(r->Byte, c.byte) << c.name;
        EXPECT_EQ(r->Bit, c.bit) << c.name;
        EXPECT_STREQ(r->Code, c.code) << c.name;
        EXPECT_STREQ(r->Caption, c.caption) << c.name;
        // Compares addresses: the lookup by bit must return the very row found by name, not an
        // equal copy.
        EXPECT_EQ(Table::FindBit(c.byte, c.bit), r) << c.name;
    }
    EXPECT_EQ(Table::Find("RequestNothing"), nullptr);
}

TEST(ManualRequestTable, VisionEightPusherUpHasACaptionOfItsOwn)
{
    const TManualRequest* up = Table::Find("RequestVision8PusherUp");
    const TManualRequest* down = Table::Find("RequestVision8PusherDown");
    ASSERT_NE(up, nullptr);
    ASSERT_NE(down, nullptr);
    EXPECT_STREQ(up->Code, "RQ");
    EXPECT_STREQ(up->Caption, "Manual Mode - Vision 8 Pusher Up");
    EXPECT_STRNE(up->Caption, down->Caption);
}

TEST(ManualRequestTable, BitsWithoutAnOperation)
{
    // The mailbox bytes hold no requests; of group "I" these bits are spare.
    for (int byte = 12; byte <= 19; ++byte)
        for (int bit = 0; bit < 8; ++bit) EXPECT_EQ(Table::FindBit(byte, bit), nullptr);
    const std::pair<int, int> spare[] = {{44, 3}, {44, 4}, {45, 3}, {45, 7}, {46, 0},
                                         {46, 5}, {47, 0}, {47, 7}, {32, 0}, {35, 2}};
    for (auto [byte, bit] : spare) {
        // The variant program's table precisers and top turners hold DBX31.3 to DBX35.2.
        const bool own = kvtest::VariantBuild() && (byte == 32 || byte == 35);
        EXPECT_EQ(Table::FindBit(byte, bit) == nullptr, !own) << byte << "." << bit;
    }
}

TEST(ManualRequestTable, IdsIndexTheirRows)
{
    EXPECT_STREQ(Table::Row(TManualRequestId::RequestTurntableSingleStep).Name,
                 "RequestTurntableSingleStep");
    EXPECT_STREQ(Table::Row(TManualRequestId::RequestKnockerPusherDown).Name,
                 "RequestKnockerPusherDown");
    // The id's numeric value is the row's index. Comparing addresses also shows that Row refers
    // into Rows, so the ids and the table must keep the same order.
    for (size_t i = 0; i < Table::Size; ++i)
        EXPECT_EQ(&Table::Row(TManualRequestId(i)), &Table::Rows()[i]);
}

}  // namespace
