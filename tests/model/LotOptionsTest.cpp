// The QM master-host options, the dual-lot manager and the tape stations.
#include "hostlink/HostFileLink.h"
#include "hostlink/DualLotSelection.h"
#include "hostlink/LotManager.h"
#include "model/QMHostLink.h"
#include "model/QuelmMaster.h"
#include "model/TapeStation.h"
#include "tests/model/ModelTestSupport.h"
#include "tests/support/PrimaryOnly.h"
#include "tests/support/PtyPair.h"
#include "platform/vcl/UITypes.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// Checks each object through two views: its own members, and the values it leaves in the registry,
// which the tests read back or overwrite behind its back to see whether a setter wrote. Objects
// load their saved values when constructed, so building a second one on the same key plays the
// part of a restart. The bytes meant for the host go over a pseudo-terminal and are read at its
// far end. Several tests begin by expecting default values, so they depend on keys left by another
// test being gone.
const std::string kQuelm = CQuelmMaster::RegistryKey;
const std::string kDualLot = CLotManager::RegistryKey;

// A QM-host line on a pseudo-terminal: the lot commands go out on the port as the tester link
// puts them, the far end is the host.
class PtyHostLink : public IQMHostLink {
public:
    // O_NOCTTY keeps the pseudo-terminal from becoming the test process's controlling terminal. A
    // failed open leaves -1 in fd_, which IsPortOpen reports as closed.
    explicit PtyHostLink(const std::string& device)
        : fd_(::open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC))
    {
    }
    ~PtyHostLink() { Close(); }
    void Close()
    {
        if (fd_ >= 0) ::close(fd_);
        // The reset lets the destructor call Close again after a test has closed the port, without
        // closing a descriptor number that may since belong to something else.
        fd_ = -1;
    }
    bool IsPortOpen() const override { return fd_ >= 0; }
    // The hex escape ends before L, which is no hex digit, so the command is five bytes: 1b, L, M,
    // CR and LF. That is the 5 the tests pass to Receive.
    bool CombineLot() override { return Send("\x1bLM\r\n"); }
    bool EndLot(const std::function<void()>& out) override
    {
        const bool sent = Send("\x1bLE\r\n");
        // The callback runs only once the bytes are written, and an empty function is passed over.
        if (sent && out) out();
        return sent;
    }

private:
    // On a closed port write gets descriptor -1 and returns -1, so the command reports false.
    bool Send(const std::string& bytes) { return ::write(fd_, bytes.data(), bytes.size()) > 0; }
    int fd_;
};

TEST(QuelmMaster, NotActivatedSendsNothingAndChangesNothing)
{
    kvtest::PtyPair line;
    PtyHostLink link(line.DevicePath());
    CQuelmMaster qm;
    EXPECT_EQ(kvtest::Value(kQuelm, "Activated"), "dword:0");
    // The variant keeps three more switches.
    EXPECT_EQ(kvtest::Snapshot(kQuelm).size(), kvtest::VariantBuild() ? 9u : 6u);
    // While the option is off the link is refused, not kept for later, so Link is still null.
    qm.SetLink(&link);
    EXPECT_EQ(qm.Link, nullptr);
    kvtest::PutInteger(kQuelm, "CombinedLot", 0);
    // With the option off both commands report success without sending, so true alone does not
    // mean that the host was told.
    EXPECT_TRUE(qm.CombineLot());
    EXPECT_TRUE(qm.EndLot());
    EXPECT_FALSE(qm.CombinedLot);
    EXPECT_FALSE(qm.TakeCommandAcknowledged());
    EXPECT_EQ(line.Receive(1, 50), "");
}

TEST(QuelmMaster, ALotCommandGoesOutAndIsAcknowledgedOnce)
{
    kvtest::PtyPair line;
    PtyHostLink link(line.DevicePath());
    // Declared after the link and so destroyed before it: the master holds a plain pointer to the
    // link.
    CQuelmMaster qm;
    // Activation has to come before SetLink, which has no effect while the option is off.
    qm.SetActivated(true);
    EXPECT_EQ(kvtest::Value(kQuelm, "Activated"), "dword:1");
    qm.SetLink(&link);
    ASSERT_EQ(qm.Link, &link);

    EXPECT_TRUE(qm.CombineLot());
    EXPECT_EQ(line.Receive(5), "\x1bLM\r\n");
    EXPECT_EQ(kvtest::Value(kQuelm, "CombinedLot"), "dword:1");
    EXPECT_TRUE(qm.TakeCommandAcknowledged());
    // Taking the acknowledgement also clears it, so each command sent can be taken once.
    EXPECT_FALSE(qm.TakeCommandAcknowledged());

    EXPECT_TRUE(qm.EndLot());
    EXPECT_EQ(line.Receive(5), "\x1bLE\r\n");
    EXPECT_EQ(kvtest::Value(kQuelm, "CombinedLot"), "dword:0");
    EXPECT_TRUE(qm.TakeCommandAcknowledged());
}

TEST(QuelmMaster, WithoutAnOpenPortTheCommandFailsAndNothingIsSaved)
{
    kvtest::PtyPair line;
    PtyHostLink link(line.DevicePath());
    CQuelmMaster qm;
    qm.SetActivated(true);
    EXPECT_FALSE(qm.CombineLot());  // no link
    // The member already says combined although sending failed; only the saved value waits for the
    // command to go out. Member and registry therefore differ here.
    EXPECT_TRUE(qm.CombinedLot);
    EXPECT_EQ(kvtest::Value(kQuelm, "CombinedLot"), "dword:0");
    qm.SetLink(&link);
    // The master still points at the link; it is the closed port that makes the next command fail.
    link.Close();
    EXPECT_FALSE(qm.CombineLot());
    EXPECT_FALSE(qm.TakeCommandAcknowledged());
    EXPECT_EQ(kvtest::Value(kQuelm, "CombinedLot"), "dword:0");
    // Switching the mode drops the link until the next user sets it.
    PtyHostLink other(line.DevicePath());
    qm.SetLink(&other);
    qm.SetActivated(false);
    qm.SetActivated(true);
    EXPECT_EQ(qm.Link, nullptr);
}

TEST(QuelmMaster, SwitchesSaveAsTheirSettersSay)
{
    CQuelmMaster qm;
    qm.SetPartialOrFullReelAbortFeature(true);
    qm.SetActivateQMBinSummaryReport(true);
    qm.SetPreRunEndHandlerClear(true);
    qm.SetPreRunEndWtZNStartLot(true);
    // Overwritten behind the object's back: which setter writes an unchanged value again?
    for (const char* name : {"PartialOrFullReelAbortFeature", "ActivateQMBinSummaryReport",
                             "PreRunEndHandlerClear", "PreRunEndWtZNStartLot"}) {
        // A switch is saved as 0 or 1, so a 7 that is still there later proves that the setter
        // wrote nothing.
        kvtest::PutInteger(kQuelm, name, 7);
    }
    qm.SetActivateQMBinSummaryReport(true);
    EXPECT_EQ(kvtest::Value(kQuelm, "ActivateQMBinSummaryReport"), "dword:7");
    qm.SetPartialOrFullReelAbortFeature(true);
    // The variant saves only a changed value here too.
    EXPECT_EQ(kvtest::Value(kQuelm, "PartialOrFullReelAbortFeature"),
              kvtest::VariantBuild() ? "dword:7" : "dword:1");
    // The two switches checked below still hold 7 in the registry, so this also shows that a
    // nonzero number loads as true.
    CQuelmMaster restarted;
    EXPECT_TRUE(restarted.PreRunEndHandlerClear);
    EXPECT_TRUE(restarted.PreRunEndWtZNStartLot);
}

// The two host file-link sides as the tester form makes them, on a twin machine.
std::unique_ptr<COrvoNet> HostSide(const char* side, const char* key)
{
    return std::make_unique<COrvoNet>(side, key, 1, nullptr, nullptr, nullptr, nullptr, nullptr,
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

// Owns both sides, each under its own registry key. A second Sides in the same test reads the same
// keys and so sees what the first one saved.
struct Sides {
    std::unique_ptr<COrvoNet> sideA = HostSide("1", "\\Software\\Velmarke\\Kavron\\Orvonet");
    std::unique_ptr<COrvoNet> sideB = HostSide("2", "\\Software\\Velmarke\\Kavron\\Orvonet2");
    // Members are initialised in the order of their declaration, so the references must stay below
    // the pointers they are bound from.
    COrvoNet& a = *sideA;
    COrvoNet& b = *sideB;
};

TEST(LotManager, SideBOnlyForExactlyBWhileDualLotIsActive)
{
    Sides sides;
    CLotManager twin(&sides.a, &sides.b, true);
    EXPECT_EQ(kvtest::Value(kDualLot, "Activated"), "dword:0");
    EXPECT_EQ(twin.CurrentSide, &sides.a);
    EXPECT_FALSE(twin.IsDualLotActive());
    // With dual lot off, even "B" gives side A.
    EXPECT_EQ(twin.SelectSide("B"), &sides.a);
    twin.SetActivated(true);
    EXPECT_TRUE(twin.IsDualLotActive());
    // The side is compared exactly: a small letter or a leading blank is not trimmed or folded but
    // falls back to side A.
    const struct {
        const char* side;
        bool b;
    } cases[] = {{"B", true}, {"b", false}, {"A", false}, {"", false}, {" B", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(twin.SelectSide(c.side), c.b ? &sides.b : &sides.a) << c.side;
        EXPECT_EQ(twin.CurrentSide, c.b ? &sides.b : &sides.a);
    }
    // Machine type 2 is no twin machine.
    CLotManager single(&sides.a, &sides.b, false);
    // This manager loads the 1 that the twin manager saved under the shared key. The switch alone
    // is not enough: dual lot is active only with the switch on and a twin machine.
    EXPECT_TRUE(single.Activated);
    EXPECT_FALSE(single.IsDualLotActive());
    EXPECT_EQ(single.SelectSide("B"), &sides.a);
}

TEST(LotManager, AnEqualSwitchWritesNothingAndTheSidesTellTheirRuns)
{
    Sides sides;
    CLotManager lots(&sides.a, &sides.b, true);
    lots.SetActivated(true);
    kvtest::PutInteger(kDualLot, "Activated", 5);
    lots.SetActivated(true);
    EXPECT_EQ(kvtest::Value(kDualLot, "Activated"), "dword:5");
    sides.a.AllowMachineToRun = false;
    sides.b.AllowMachineToRun = true;
    EXPECT_FALSE(lots.IsSideARunAllowed());
    EXPECT_TRUE(lots.IsSideBRunAllowed());
    // The side's lot state comes from its settings.
    sides.b.LotID = "LB1";
    sides.b.SaveSettings();
    // Built while the first pair still exists, so the lot ID can only have come through the saved
    // settings.
    Sides again;
    EXPECT_EQ(again.b.LotID, "LB1");
    EXPECT_EQ(kvtest::Value("\\Software\\Velmarke\\Kavron\\Orvonet2\\Settings", "LotID"), "sz:LB1");
}

TEST(TapeStation, CountsCarryOverARestartedCounterAndSurviveARestart)
{
    const std::string key = std::string(CTapeStation::RegistryKey) + "\\Tape3";
    {
        CTapeStation station(3);
        // Construction alone already writes the defaults, before any setter is called.
        const auto fresh = kvtest::Snapshot(key);
        EXPECT_EQ(fresh.size(), kvtest::VariantBuild() ? 7u : 6u);  // the variant's empty pockets
        EXPECT_EQ(fresh.at("QATapeSampleQty"), "dword:60");
        EXPECT_EQ(fresh.at("ProductNumber"), "sz:");
        station.SetCounterCurrent(500);
        // A reading below the last one counts as a restart: the 500 moves to the accumulated count
        // and the total becomes 500 + 3 = 503. The same 3 again is no drop, so nothing more is
        // added.
        station.SetCounterCurrent(3);  // the soft PLC restarted its counter
        EXPECT_EQ(station.CounterAccumulated, 500u);
        EXPECT_EQ(station.GetTotal(), 503u);
        station.SetCounterCurrent(3);
        EXPECT_EQ(station.GetTotal(), 503u);
        station.SetProduct("P1", "", "S");
        EXPECT_EQ(station.GetProductText(), "P1");
    }
    CTapeStation restarted(3);
    // The block above never calls Save, yet counts and product are back.
    EXPECT_EQ(restarted.GetTotal(), 503u);
    EXPECT_EQ(restarted.ProductSerial, "S");
    restarted.QATapeSampleQty = 80;
    restarted.Save(true);
    // Clear drops the counts and the product but leaves the sample quantity, here the 80 saved
    // just before.
    EXPECT_TRUE(restarted.Clear());
    EXPECT_EQ(restarted.GetTotal(), 0u);
    EXPECT_EQ(restarted.GetProductText(), "");
    EXPECT_EQ(kvtest::Value(key, "QATapeSampleQty"), "dword:80");
    restarted.ProductGroup = "G";
    EXPECT_EQ(restarted.GetProductText(), "");  // a group without a number
    // Station 0 lives in memory only.
    CTapeStation none(0);
    none.SetProduct("X", "Y", "Z");
    EXPECT_TRUE(kvtest::Snapshot(std::string(CTapeStation::RegistryKey) + "\\Tape0").empty());
}

TEST(DualLotSelection, ShowsTheRunningSidesAndKeepsTheLastChoice)
{
    Sides sides;
    CLotManager lots(&sides.a, &sides.b, true);
    lots.SetActivated(true);
    // The null is the owner, so the dialog belongs to this scope; it reads the sides through the
    // manager, which must outlive it.
    TfrmDualLotSelection dialog(nullptr);
    dialog.LotManager = &lots;
    sides.a.AllowMachineToRun = false;
    sides.a.LotID = "LA9";
    sides.b.AllowMachineToRun = true;
    sides.b.LotID = "LB1";
    // FormShow copies the state of the sides into the controls, so the sides are set up before it.
    dialog.FormShow(&dialog);
    EXPECT_EQ(dialog.pnlSideB->Color(), vcl::clLime);
    EXPECT_EQ(dialog.lblSideBLotID->Caption(), "LB1");
    EXPECT_EQ(dialog.btnLotSelectB->Hint(), "LB1");
    EXPECT_EQ(dialog.pnlSideA->Color(), vcl::clGray);
    // Side A does have a lot, LA9, but may not run, so its lot ID is shown neither as caption nor
    // as hint.
    EXPECT_EQ(dialog.lblSideALotID->Caption(), "");
    EXPECT_EQ(dialog.pnlSideA->Hint(), "");

    dialog.btnLotSelectBClick(&dialog);
    EXPECT_EQ(dialog.SelectedSide, "B");
    EXPECT_EQ(dialog.SideSuffix, "_SideB");
    EXPECT_FALSE(dialog.Cancelled);
    // The close box after the next showing is the cancel; the last choice stays.
    dialog.FormShow(&dialog);
    vcl::TCloseAction action = vcl::caHide;
    dialog.FormClose(&dialog, action);
    EXPECT_TRUE(dialog.Cancelled);
    EXPECT_EQ(dialog.SelectedSide, "B");

    // Dual lot off: a side button chooses no side.
    lots.SetActivated(false);
    dialog.FormShow(&dialog);
    dialog.btnLotSelectBClick(&dialog);
    // No side and a cancel are different results: the side is empty here while Cancelled stays
    // false, so a caller has to look at both.
    EXPECT_EQ(dialog.SelectedSide, "");
    EXPECT_EQ(dialog.SideSuffix, "");
    EXPECT_FALSE(dialog.Cancelled);
}

}  // namespace
