// Every saver writes what its loader reads: each group's members are changed, saved, and loaded
// into a fresh settings object.

#include "core/GlobalVariable.h"
#include "core/SettingsRows.h"

#include "tests/core/SettingsRoundTrip.h"
#include "tests/core/SettingsTestSupport.h"
#include "tests/support/PrimaryOnly.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace {

using kvtest::Shown;
using settings::Rows;

// Calls f with a reference to the member a row names (nothing for a row without one).
template <class F>
void WithMember(TGlobalVariable& g, const settings::Row& row, F f)
{
    // Resolve binds the row to the given object, so one row can address the same member in two
    // objects. The comparison in the round-trip test relies on this when it nests two calls.
    std::visit(
        [&](const auto& m) {
            using M = std::decay_t<decltype(m)>;
            // The dereference is compiled only for the pointer alternatives; a row that resolves
            // to anything else is skipped without a failure.
            if constexpr (std::is_pointer_v<M>) f(*m);
        },
        row.Resolve(g));
}

// A value of the member's type that no first value or first-run value has.
void Change(TGlobalVariable& g, const settings::Row& row, int i)
{
    // The type of the member picks the branch at compile time, so a new kind of member needs a
    // look here: whatever is not a text, bool or float falls into the last branch and must be
    // constructible from an int.
    WithMember(g, row, [i](auto& m) {
        using T = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<T, AnsiString>) {
            // The last byte lies outside ASCII, so a text that is converted on its way through the
            // registry comes back different.
            m = "Value " + std::to_string(i) + " \xE9";
        } else if constexpr (std::is_same_v<T, bool>) {
            // Switches may start on or off, so the value is inverted instead of set. A switch
            // listed twice within one group would be flipped back and prove nothing.
            m = !m;
        } else if constexpr (std::is_same_v<T, float>) {
            // A quarter is exact in binary, so 3.25 for i = 3 survives the way from float to
            // double and back, and the test can compare for equality.
            m = float(i) + 0.25f;
        } else {
            // The numbers differ from member to member, so two values swapped between saver and
            // loader are noticed; 1000 + i also fits the 16-bit members.
            m = T(1000 + i);
        }
    });
}

using kvtest::Call;
using kvtest::CallVoid;
using kvtest::Group;

// The groups both programs have, then the program's own.
std::vector<Group> Groups()
{
    using G = TGlobalVariable;
    using namespace settings;
    std::vector<Group> groups = {
        {"DEFAULT with clampers, stations and activation",
         Call<&G::SaveDefaultSettings>,
         [](G& g) {
             // One saver writes what several loaders read, so all three must run before the
             // comparison. No separate call loads the ActivationRows here; the comparison holds
             // only if one of these loaders brings them in.
             return g.LoadDefaultSettings() && g.LoadClampSettings() &&
                    g.LoadTapeStationActivation();
         },
         {&DefaultLoadRows(), &ClampRows(), &TapeStationActivationRows(), &ActivationRows()}},
        {"tape-station activation",
         Call<&G::SaveTapeStationActivation>,
         Call<&G::LoadTapeStationActivation>,
         {&TapeStationActivationRows()}},
        {"activation",
         CallVoid<&G::SaveActivationSettings>,
         CallVoid<&G::LoadActivationSettings>,
         {&ActivationRows()}},
        {"SYSTEMDIR",
         Call<&G::SaveSystemDirSettings>,
         Call<&G::LoadSystemDirSettings>,
         {&SystemDirRows()}},
        {"App", Call<&G::SaveAppSettings>, Call<&G::LoadAppSettings>, {&AppRows()}},
        {"LastUseData", Call<&G::SaveLastUseData>, Call<&G::LoadLastUseData>, {&LastUseLoadRows()}},
        {"COMPORT", Call<&G::SaveComPortSettings>, Call<&G::LoadComPortSettings>, {&ComPortRows()}},
        {"Retest", Call<&G::SaveRetestSettings>, Call<&G::LoadRetestSettings>, {&RetestRows()}},
        {"TapeSetting",
         Call<&G::SaveTapeSettings>,
         Call<&G::LoadTapeSettings>,
         {&TapeSettingLoadRows()}},
        {"Test", Call<&G::SaveTestSettings>, Call<&G::LoadTestSettings>, {&TestRows()}},
        {"Vision", Call<&G::SaveVisionSettings>, Call<&G::LoadVisionSettings>, {&VisionLoadRows()}},
    };
    // The temporary vector lives until the loop ends, so its entries can be moved out instead of
    // copied.
    for (Group& group : kvtest::OwnRoundTripGroups()) groups.push_back(std::move(group));
    return groups;
}

class GlobalVariableRoundTripTest : public kvtest::SettingsTest {};

TEST_F(GlobalVariableRoundTripTest, EverySaverWritesWhatItsLoaderReads)
{
    for (const Group& group : Groups()) {
        SCOPED_TRACE(group.Name);
        // Each group starts from a store laid out anew, so nothing saved for one group can satisfy
        // the loader of the next.
        kvtest::DeleteTrees();
        FirstStart();
        TGlobalVariable saved;
        // The counter runs on across all row lists of the group, which keeps the values distinct
        // between lists too.
        int i = 0;
        for (const Rows* rows : group.Members) {
            for (const settings::Row& row : *rows) Change(saved, row, ++i);
        }
        ASSERT_TRUE(group.Save(saved));
        // A new object holds the first values, so a member that the loader leaves out shows up as
        // a difference.
        TGlobalVariable loaded;
        ASSERT_TRUE(group.Load(loaded));
        EXPECT_EQ(Boxes(), std::vector<Shown>{});
        for (const Rows* rows : group.Members) {
            for (const settings::Row& row : *rows) {
                WithMember(saved, row, [&](auto& want) {
                    WithMember(loaded, row, [&](auto& got) {
                        // The inner lambda is compiled for every pairing of member types, and some
                        // pairs have no comparison. At run time both objects resolve the same row,
                        // so the types match and the check is made.
                        if constexpr (std::is_same_v<decltype(want), decltype(got)>) {
                            EXPECT_EQ(got, want) << row.Name;
                        }
                    });
                });
            }
        }
    }
}

TEST_F(GlobalVariableRoundTripTest, LastUseDataSavesTheStartStampAndTheTapedQuantityEarlier)
{
    KV_PRIMARY_ONLY("the variant keeps no program name or base part and stamps the new lot");
    // FirstStart is not called here, so the names in the key come from the saver alone.
    TGlobalVariable g;
    ASSERT_TRUE(g.SaveLastUseData());
    // The vectors are compared element by element, so the order of writing counts as well as the
    // names: 15 names here, 30 for the tapes, 12 lengths and 2 at the end, 59 in all.
    std::vector<AnsiString> want = {
        "ChipType",   "ControlFile",          "MC1TestFile",     "MC2TestFile",
        "MC1CalFile", "MC2CalFile",           "StartLotNo",      "StaffID",
        "TimeStamp",  "TimeStampContinueLot", "TimeStampEndLot", "TimeStampStartLot",
        "ShiftID",    "OperatorID",           "LotInputQuantity"};
    for (int n = 1; n <= 6; ++n) {
        AnsiString t = "Tape" + std::to_string(n);
        for (const char* v :
             {"ScanLotNo", "ScanGroup", "DisplayTapeQty", "ScanQty", "ScanSerialNo"}) {
            want.push_back(t + v);
        }
    }
    for (const char* v : {"TapeLengthTS", "CTapeLengthTS"}) {
        for (int n = 1; n <= 6; ++n) want.push_back(v + std::to_string(n));
    }
    want.push_back("ProgramName");
    want.push_back("BasePart");
    kvtest::Key k("Software\\Orvo\\LastUseData");
    std::vector<AnsiString> names;
    k->GetValueNames(names);
    EXPECT_EQ(names, want);
    // The stamp keeps the single space that the constructor gives StartLotNo too; it is not stored
    // as an empty text.
    EXPECT_EQ(k->ReadString("TimeStampStartLot"), " ");
    EXPECT_EQ(k->GetDataType("TapeLengthTS1"), rdInteger);
}

}  // namespace
