// The variant's count window through its buttons, against the soft PLC in this process and the
// vision PC's simulator on loopback: the 68 retests ("UR" with the class code, the vision PC told
// first), the refusals, the pages chosen by the other-reject bins, the top-vision bin
// assignments and the retest by reject-bin scan.
#include "reports/VarianceCount.h"

#include "core/StringTable.h"
#include "model/CFTVarianceCount.h"
#include "model/OtherRejectBin.h"
#include "model/OtherRejectBinSorter.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Mask.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "platform/vcl/UITypes.h"
#include "plc/PCPLC.h"
#include "sim/visionpc/VisionPC.h"
#include "tests/plc/SoftPlcFixture.h"
#include "tests/reports/CountFormSupport.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeLinkTimer.h"
#include "visiontcp/VisionTCPIP.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Each class of the count window, side A's and side B's buttons with the class code and
// other-reject bin of side A (side B: + 200), side A's count edit, the confirmation messages.
struct ClassRow {
    const char* buttonA;
    const char* buttonB;
    // The button press should reach the soft PLC as "UR" with this number. It equals the bin for
    // the vision classes but not for the last five rows: the O/S row has code 94 and bin 103, so
    // side B sends 294 and counts in bin 303.
    int code;
    int bin;
    const char* editA;
    // Both numbers are stored because side B's text has no fixed distance from side A's: 3039
    // pairs with 3239, but 3289 with 3290 and 3023 with 3029.
    int messageA, messageB;
};
// The 34 rows clicked on two sides make the 68 buttons. The names are lookup keys for the form's
// find(), which gives null for a name the form does not have, so spellings such as "Restest" must
// match the form's own.
const ClassRow kRows[34] = {
    {"btnBottomVisionAllRejectA", "btnBottomVisionAllRejectB", 10, 10, "edtBottomVisionAllRejectA",
     3039, 3239},
    {"btnBottomVisionOrientationRejectA", "btnBottomVisionOrientationRejectB", 11, 11,
     "edtBottomVisionOrientationRejectA", 3040, 3240},
    {"btnBottomVisionMarkRejectA", "btnBottomVisionMarkRejectB", 12, 12,
     "edtBottomVisionMarkRejectA", 3041, 3241},
    {"btnBottomVisionPackageRejectA", "btnBottomVisionPackageRejectB", 13, 13,
     "edtBottomVisionPackageRejectA", 3042, 3242},
    {"btnBottomVisionLeadRejectA", "btnBottomVisionLeadRejectB", 14, 14,
     "edtBottomVisionLeadRejectA", 3043, 3243},
    {"btnTopVisionAllRejectA", "btnTopVisionAllRejectB", 20, 20, "edtTopVisionAllRejectA", 3049,
     3249},
    {"btnTopVisionOrientationRejectA", "btnTopVisionOrientationRejectB", 21, 21,
     "edtTopVisionOrientationRejectA", 3050, 3250},
    {"btnTopVisionMarkRejectA", "btnTopVisionMarkRejectB", 22, 22, "edtTopVisionMarkRejectA", 3051,
     3251},
    {"btnTopVisionPackageRejectA", "btnTopVisionPackageRejectB", 23, 23,
     "edtTopVisionPackageRejectA", 3052, 3252},
    {"btnTopVisionLeadRejectA", "btnTopVisionLeadRejectB", 24, 24, "edtTopVisionLeadRejectA", 3053,
     3253},
    {"btnTopVisionIncomingRejectA", "btnTopVisionIncomingRejectB", 25, 25,
     "edtTopVisionIncomingRejectA", 3054, 3254},
    {"btnTopVisionDMCRejectA", "btnTopVisionDMCRejectB", 26, 26, "edtTopVisionDMCRejectA", 3055,
     3255},
    {"btnTopVisionForeignMaterialA", "btnTopVisionForeignMaterialB", 27, 27,
     "edtTopVisionForeignMaterialA", 3056, 3256},
    {"btnSideVisionRejectA", "btnSideVisionRejectB", 30, 30, "edtSideVisionAllRejectA", 3059, 3259},
    {"btnSideVisionOrientationRejectA", "btnSideVisionOrientationRejectB", 31, 31,
     "edtSideVisionOrientationRejectA", 3060, 3260},
    {"btnSideVisionMarkRejectA", "btnSideVisionMarkRejectB", 32, 32, "edtSideVisionMarkRejectA",
     3061, 3261},
    {"btnSideVisionOPackageRejectA", "btnSideVisionOPackageRejectB", 33, 33,
     "edtSideVisionPackageRejectA", 3062, 3262},
    {"btnSideVisionLeadRejectA", "btnSideVisionLeadRejectB", 34, 34, "edtSideVisionLeadRejectA",
     3063, 3263},
    {"btn3DVisionAllRejectA", "btn3DVisionAllRejectB", 40, 40, "edt3DVisionAllRejectA", 3069, 3269},
    {"btn3DVisionOrientationRejectA", "btn3DVisionOrientationRejectB", 41, 41,
     "edt3DVisionOrientationRejectA", 3070, 3270},
    {"btn3DVisionMarkRejectA", "btn3DVisionMarkRejectB", 42, 42, "edt3DVisionMarkRejectA", 3071,
     3271},
    {"btn3DVisionPackageRejectA", "btn3DVisionPackageRejectB", 43, 43, "edt3DVisionPackageRejectA",
     3072, 3272},
    {"btn3DVisionLeadRejectA", "btn3DVisionLeadRejectB", 44, 44, "edt3DVisionLeadRejectA", 3073,
     3273},
    {"btn5SVisionAllRejectA", "btn5SVisionAllRejectB", 50, 50, "edt5SVisionAllRejectA", 3079, 3279},
    {"btn5SVisionOrientationRejectA", "btn5SVisionOrientationRejectB", 51, 51,
     "edt5SVisionOrientationRejectA", 3080, 3280},
    {"btn5SVisionMarkRejectA", "btn5SVisionMarkRejectB", 52, 52, "edt5SVisionMarkRejectA", 3081,
     3281},
    {"btn5SVisionPackageRejectA", "btn5SVisionPackageRejectB", 53, 53, "edt5SVisionPackageRejectA",
     3082, 3282},
    {"btn5SVisionLeadRejectA", "btn5SVisionLeadRejectB", 54, 54, "edt5SVisionLeadRejectA", 3083,
     3283},
    {"btnOrientationVisionAllRejectA", "btnOrientationVisionAllRejectB", 60, 60,
     "edtOrientationVisionAllRejectA", 3289, 3290},
    {"btnOSRejectRestestAWithUR", "btnOSRejectRestestBWithUR", 94, 103, "edtOSRejectBinAWithUR",
     3023, 3029},
    {"btnClearBinTurretRetestAWithUR", "btnClearBinTurretRetestBWithUR", 90, 99,
     "edtClearBinTurretAWithUR", 3024, 3030},
    {"btnClearBinClamperRetestAWithUR", "btnClearBinClamperRetestBWithUR", 91, 100,
     "edtClearBinClamperAWithUR", 3025, 3031},
    {"btnTurretRetestAWithUR", "btnTurretRetestBWithUR", 92, 101, "edtTurretRetestAWithUR", 3035,
     3037},
    {"btnTurnTableRetestAWithUR", "btnTurnTableRetestBWithUR", 93, 102, "edtTurnTableRetestAWithUR",
     3036, 3038},
};

// Expects side A's code: 220 would answer false although it is a top-vision class. Eight
// top-vision codes and code 50 make nine classes a side.
bool TellsVisionPC(int code) { return (code >= 20 && code <= 27) || code == 50; }

// One instance per test, reached by reference from the peers of each form built. A test can
// therefore change a text or colour after the form exists and see it at the next RefreshCounts.
// The pointers own nothing; the fixture's members do.
struct PeerState {
    TPCPLC* plc = nullptr;
    COtherRejectBinSorter* others = nullptr;
    TVisionTCPIP* vision = nullptr;
    // What the soft PLC had logged when the vision PC was told, per retest told.
    std::vector<size_t> plcLogAtVisionSend;
    // Asked at the moment of the send, so the number recorded is also the index of the next line
    // the soft PLC will log.
    std::function<size_t()> plcLogSize;
    std::array<AnsiString, 35> text;
    // Value-initialised to zero here; the fixture's constructor fills it with the plain window
    // colour so that no class starts out looking alerted.
    std::array<vcl::TColor, 35> colour{};
};

// Answers the form's questions about the rest of the program from PeerState. The methods are
// const, yet SendVisionRetest can still record into the state because the class holds it by
// reference.
class Peers : public IVarianceCountPeers {
public:
    explicit Peers(PeerState& s) : s_(s) {}
    int MachineType() const override { return 0; }
    bool LoggedIn() const override { return true; }
    TPCPLC* PCPLC() const override { return s_.plc; }
    // The peers these tests do not supply are null, so the form has to be built and clicked
    // without a bin sorter, a vision reject-bin sorter, a tape station or a print dialog.
    CBinSorter* BinSorter() const override { return nullptr; }
    COtherRejectBinSorter* OtherRejectBinSorter() const override { return s_.others; }
    CVisionRejectBinSorter* VisionRejectBinSorter() const override { return nullptr; }
    CTapeStation* TapeStation(int) const override { return nullptr; }
    vcl::TPrintDialog* PrintDialog() const override { return nullptr; }
    // Hands out pointers into PeerState's own arrays, not copies. They stay valid because the
    // state outlives each form, and the arrays have a fixed size and never reallocate.
    RejectClassDisplay RejectClasses() const override
    {
        return {s_.text.data(), s_.colour.data(), s_.text.size(), nullptr};
    }
    bool ConnectVision() const override { return s_.vision && s_.vision->ConnectVision(); }
    bool SendVisionRetest(const AnsiString& id, int bin, int quantity) const override
    {
        // Must come before the send: recorded afterwards, the number could no longer show that the
        // soft PLC had not yet got the command. It is recorded even when the send then fails, so
        // an empty list means the form never tried.
        s_.plcLogAtVisionSend.push_back(s_.plcLogSize());
        return s_.vision && s_.vision->SendRetest(id, bin, unsigned(quantity));
    }

private:
    PeerState& s_;
};

class VarianceCountTest : public SoftPlcFixture {
protected:
    // The 400 bins leave room for the highest one used, 303 (side B of the row with bin 103). Port
    // 0 lets the system pick a free port, which is read back once the simulator has started.
    VarianceCountTest() : others_(400), pc_("127.0.0.1", 0)
    {
        s_.plc = &link_;
        s_.others = &others_;
        s_.plcLogSize = [this] { return Log().size(); };
        s_.colour.fill(vcl::clWindow);
        // A dialog blocks the test's thread, so the soft PLC's scans are run from inside it.
        // Without them a command sent just before a box would stay in the mailbox while the box is
        // open.
        dialogs_.whileOpen = [this] { Scans(2); };
        std::string error;
        // A fatal assertion cannot be used in a constructor, so a failed start is recorded as a
        // plain failure with the simulator's error text.
        EXPECT_TRUE(pc_.Start(&error)) << error;
        // The fake timers are handed over without keeping a pointer, so no test here can advance
        // them and no timer of the link fires by the wall clock.
        vision_ = std::make_unique<TVisionTCPIP>(TVisionLinks{}, nullptr,
                                                 std::make_unique<kvtest::FakeLinkTimer>(),
                                                 std::make_unique<kvtest::FakeLinkTimer>());
        vision_->SetIPAddress("127.0.0.1");
        vision_->SetIPPort(pc_.Port());
        s_.vision = vision_.get();
    }

    // Each call makes new peers over the same state, so several forms in one test share the sorter
    // and the links. The sorter's activation has to be set before the call: the pages test gets
    // other pages from a second form built after the switch.
    std::unique_ptr<TTfrmVarianceCount> Form()
    {
        return std::make_unique<TTfrmVarianceCount>(nullptr, std::make_unique<Peers>(s_));
    }
    void ConnectVision()
    {
        vision_->SetConnectVision(true);
        vision_->Connect();
        // Waits for both ends: the link can report itself connected before the simulator has a
        // handler for the connection, and a retest needs both.
        ASSERT_TRUE(kvtest::SpinUntil([&] { return vision_->Connected() && pc_.HasHandler(); }));
    }
    // Gives -1 when the key or the value is missing, which lets a test prove that nothing was
    // written. The key is opened without creating it, so the question leaves no trace.
    static int RegistryInt(const AnsiString& key, const AnsiString& name)
    {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        if (!reg.OpenKey(key, false) || !reg.ValueExists(name)) return -1;
        return reg.ReadInteger(name);
    }

    // Members are destroyed in reverse order, so the vision link goes before the simulator it
    // talks to and before the sorter and the PLC link. Keep vision_ below pc_.
    kvtest::ScanningDialogs dialogs_;
    TPCPLC link_;
    COtherRejectBinSorter others_;
    visionpcsim::VisionPC pc_;
    std::unique_ptr<TVisionTCPIP> vision_;
    PeerState s_;
};

// Every button of both sides: its confirmation, "UR" with its code to the soft PLC, the class's
// count moved to the bin's retest counter, the alert colour gone; the top-vision and 5S
// all-reject classes are told to the vision PC first, with their bin and the count read before.
TEST_F(VarianceCountTest, EachOfThe68ButtonsSendsItsCodeWithTheVisionPcToldFirst)
{
    others_.SetActivated(true);
    others_.SetActivateVisionRejectBinRetest(true);
    ConnectVision();
    auto form = Form();
    // Side 1 is B and index 4 is the lead class, code 24. The other top-vision assignments are
    // left alone and are expected to go out as 0.
    form->VarianceCount->SetTopVisionBinAssignment(1, 4, 12);  // side B lead
    size_t told = 0;
    for (unsigned side = 0; side < 2; ++side) {
        for (const ClassRow& r : kRows) {
            const int code = r.code + 200 * int(side), bin = r.bin + 200 * int(side);
            const char* button = side ? r.buttonB : r.buttonA;
            COtherRejectBin* b = others_.GetBin(unsigned(bin));
            ASSERT_NE(b, nullptr) << bin;
            // Gives each class of a side its own non-zero count, so a count taken from the wrong
            // bin shows up: code 24 gives 54 and code 94 gives 124.
            const int count = 30 + code % 100;
            b->SetCurrentCounter(uint32_t(count));
            const int retestBefore = int(b->RetestAccumulatedCounter);
            // The answer has to be queued before the click, because the confirmation opens and
            // closes inside Click().
            dialogs_.answer(vcl::IDYES);
            const size_t boxes = dialogs_.boxes().size();
            form->find<vcl::TButton>(button)->Click();
            // Lets the soft PLC take and log the command. It also empties the mailbox for the next
            // button, whose "UR" would otherwise be refused.
            Scans(2);
            // Exactly one more box means the confirmation came and no error box followed it.
            ASSERT_EQ(dialogs_.boxes().size(), boxes + 1) << button;
            EXPECT_EQ(dialogs_.boxes().back().text,
                      CStringTable::LoadStr(side ? r.messageB : r.messageA));
            EXPECT_EQ(LogCount("MAILBOX UR " + std::to_string(code)), 1u) << button;
            EXPECT_EQ(int(b->RetestAccumulatedCounter), retestBefore + count) << button;
            // Asked with side A's code on both sides, as the function knows no codes above 200.
            if (TellsVisionPC(r.code)) {
                ++told;
                // The command crosses a socket, so its arrival is waited for. Comparing with the
                // running total ensures that the last command read below belongs to this button.
                ASSERT_TRUE(kvtest::SpinUntil([&] { return pc_.CommandCount() >= told; }))
                    << button;
                const visionpcsim::Command c = pc_.Commands().back();
                EXPECT_EQ(c.word, "Retest");
                const bool top = r.code != 50;
                EXPECT_EQ(c.station, top ? (side ? "TopVisionB" : "TopVisionA") : "5sVision");
                // The 5S class goes out with bin 1 on either side, and its station name carries no
                // side. A top-vision class goes out with its assignment, which is 12 for side B's
                // lead and 0 for the rest.
                const int expectedBin = !top ? 1 : (side == 1 && r.code == 24 ? 12 : 0);
                EXPECT_EQ(c.bin, std::to_string(expectedBin)) << button;
                EXPECT_EQ(c.quantity, std::to_string(count)) << button;
                // The vision PC heard of it before the soft PLC had this class's command.
                const size_t atSend = s_.plcLogAtVisionSend.back();
                EXPECT_LT(atSend, Log().size());
                EXPECT_NE(Log()[atSend], "");
                for (size_t i = 0; i < atSend; ++i)
                    EXPECT_NE(Log()[i], "MAILBOX UR " + std::to_string(code));
            }
        }
    }
    // Nine classes on two sides. The simulator's own count has to agree, so no other button sent
    // it anything.
    EXPECT_EQ(told, 18u);
    EXPECT_EQ(pc_.CommandCount(), 18u);
    // The Part's own texts.
    EXPECT_EQ(CStringTable::LoadStr(3039),
              "Are you sure want to retest Bottom Vision All Reject A?");
    EXPECT_EQ(CStringTable::LoadStr(3056),
              "Are you sure want to retest Top Vision Foreign Material A?");
    EXPECT_EQ(CStringTable::LoadStr(3290),
              "Are you sure want to retest Orientation Vision All Reject B?");
}

// The engine's count of a class moves to its retest total and the alert colour goes, whatever
// the worker cycle had shown.
TEST_F(VarianceCountTest, ARetestEmptiesTheEngineCountAndClearsTheAlert)
{
    others_.SetActivated(true);
    auto form = Form();
    s_.colour[5] = vcl::clYellow;  // top vision all reject A at its limit
    s_.text[5] = "40";
    form->RefreshCounts();
    EXPECT_EQ(form->find<vcl::TEdit>("edtTopVisionAllRejectA")->Color(), vcl::clYellow);
    // The engine keeps its own count by vision, side and class, apart from the sorter's bin
    // counter. Here only the engine's count is set, to show that the retest moves it.
    form->VarianceCount->SetClassRejectQty(CCFTVarianceCount::kTopVision, 0, 0, 40);
    dialogs_.answer(vcl::IDYES);
    form->find<vcl::TButton>("btnTopVisionAllRejectA")->Click();
    EXPECT_EQ(form->VarianceCount->GetClassRejectQty(CCFTVarianceCount::kTopVision, 0, 0), 0);
    EXPECT_EQ(form->VarianceCount->GetClassRetest(CCFTVarianceCount::kTopVision, 0, 0), 40);
    // The retest total is also written to the registry, under the class's name with the side's
    // letter.
    EXPECT_EQ(RegistryInt("\\Software\\Velmarke\\Kavron\\CFT\\TopVisionRetest", "AllRejectA"), 40);
    form->RefreshCounts();
    // The test never resets the shared colour itself, so the plain colour after a fresh
    // RefreshCounts can only come from the retest.
    EXPECT_EQ(form->find<vcl::TEdit>("edtTopVisionAllRejectA")->Color(), vcl::clWindow);
    EXPECT_EQ(form->find<vcl::TEdit>("edtTopVisionAllRejectA")->Text(), "40");
}

// With "ActivateVisionRejectBinRetest" off the vision PC hears nothing, connected or not, and the
// retest goes straight to the soft PLC.
TEST_F(VarianceCountTest, WithoutVisionRetestsTheVisionPcIsNotTold)
{
    others_.SetActivated(true);
    // The link is really up here, so the silence checked below comes from the switch and not from
    // a missing connection.
    ConnectVision();
    auto form = Form();
    others_.GetBin(250)->SetCurrentCounter(4);
    dialogs_.answer(vcl::IDYES);
    form->find<vcl::TButton>("btn5SVisionAllRejectB")->Click();
    Scans(2);
    EXPECT_EQ(LogCount("MAILBOX UR 250"), 1u);
    EXPECT_EQ(others_.GetBin(250)->RetestAccumulatedCounter, 4u);
    EXPECT_EQ(pc_.CommandCount(), 0u);
    // This holds without waiting on the socket: the form never called the peers' send at all.
    EXPECT_TRUE(s_.plcLogAtVisionSend.empty());
}

// No, a vision PC that cannot be told, and a refused command each leave everything as it was.
TEST_F(VarianceCountTest, RefusedRetestsChangeNothing)
{
    others_.SetActivated(true);
    others_.SetActivateVisionRejectBinRetest(true);
    vision_->SetConnectVision(true);  // set, but the socket is not up
    auto form = Form();
    COtherRejectBin* top = others_.GetBin(220);
    top->SetCurrentCounter(9);

    dialogs_.answer(vcl::IDNO);
    form->find<vcl::TButton>("btnTopVisionAllRejectB")->Click();
    Scans(2);
    EXPECT_EQ(Log().size(), 0u);

    // Two answers for two boxes: Yes to the confirmation, then OK to the message about the vision
    // connection.
    dialogs_.answer(vcl::IDYES);
    dialogs_.answer(vcl::IDOK);
    form->find<vcl::TButton>("btnTopVisionAllRejectB")->Click();
    Scans(2);
    // One box from the refused confirmation, then the second confirmation and its error.
    ASSERT_GE(dialogs_.boxes().size(), 3u);
    const vcl::DialogBox box = dialogs_.last();
    EXPECT_EQ(box.text,
              "Unable to proceed retest process with TopVisionB All Reject Bin !\r\n"
              "Please check for Vision connection first before proceed to retest !");
    EXPECT_EQ(box.caption, "TopVisionB Retest");
    // The vision PC is told first, so its failure has to stop the retest before the PLC hears
    // anything.
    EXPECT_EQ(Log().size(), 0u);
    EXPECT_EQ(top->RetestAccumulatedCounter, 0u);

    // The mailbox still holds a command the soft PLC has not taken: "UR" is refused.
    dialogs_.whileOpen = nullptr;
    ASSERT_TRUE(link_.SendClearOtherRejectBinQty(1));
    // Bin 103 is side A's O/S bin. This class is not announced to the vision PC, so the missing
    // vision connection cannot be what refuses it.
    COtherRejectBin* os = others_.GetBin(103);
    os->SetCurrentCounter(5);
    dialogs_.answer(vcl::IDYES);
    dialogs_.answer(vcl::IDOK);
    dialogs_.answer(vcl::IDOK);
    form->find<vcl::TButton>("btnOSRejectRestestAWithUR")->Click();
    const std::vector<vcl::DialogBox> boxes = dialogs_.boxes();
    ASSERT_GE(boxes.size(), 2u);
    // The failed send reports first and the class's own message follows, so the two are read from
    // the end of the list.
    EXPECT_EQ(boxes[boxes.size() - 2].text, "Send command unsuccessful !");
    EXPECT_EQ(boxes.back().text, "Fail to clear O/S Bin Qty A!");
    EXPECT_EQ(boxes.back().caption, "Clear Bin - OS BinQty A");
    EXPECT_EQ(os->RetestAccumulatedCounter, 0u);
}

// The pages follow the other-reject bins' activation, side B's groups stay hidden.
TEST_F(VarianceCountTest, ThePagesFollowTheOtherRejectBins)
{
    auto plain = Form();
    EXPECT_EQ(kvtest::ShownTabs(*plain),
              (std::vector<AnsiString>{"Tape Station", "Sorter Bin 1-64", "Sorter Bin 65-128",
                                       "Other Output"}));
    // The button is absent, not merely hidden: find() gives null.
    EXPECT_EQ(plain->find<vcl::TButton>("btnQARestestA"), nullptr);
    others_.SetActivated(true);
    auto classes = Form();
    // Activation adds the six vision pages and the variance page, and replaces "Other Output" with
    // its "UR" page.
    EXPECT_EQ(kvtest::ShownTabs(*classes),
              (std::vector<AnsiString>{"Tape Station", "Sorter Bin 1-64", "Sorter Bin 65-128",
                                       "Bottom Vision", "Top Vision", "Side Vision", "3D Vision",
                                       "5S Vision", "Orientation Vision", "Other Output (UR)",
                                       "Variance Counter"}));
    for (const char* group :
         {"grpBottomVisionB", "grpTopVisionB", "grpOtherOutput2WithUR", "grpVarianceB"})
        EXPECT_FALSE(classes->find<vcl::TGroupBox>(group)->Visible()) << group;
    EXPECT_TRUE(classes->find<vcl::TGroupBox>("grpTopVisionA")->Visible());
    // The two blanks before the side's letter are part of the caption.
    EXPECT_EQ(classes->find<vcl::TLabel>("lblClearBinTurretAWithUR")->Caption(),
              "Clear Bin Turret  A");
}

// The bin assignments show with three digits when the page shows, and one edited is stored.
TEST_F(VarianceCountTest, TopVisionBinAssignmentsShowAndStore)
{
    others_.SetActivated(true);
    auto off = Form();
    off->VarianceCount->SetTopVisionBinAssignment(0, 4, 12);
    off->PageControl1->setActivePage(off->find<vcl::TTabSheet>("tabTopVisionReject"));
    EXPECT_FALSE(off->find<vcl::TMaskEdit>("meTopVisionABinAssignment5")->Visible());

    // The switch is set before a second form is built. The 12 stored through the first form's
    // engine must appear in the second, so the assignment is not private to one form.
    others_.SetActivateVisionRejectBinRetest(true);
    auto form = Form();
    form->PageControl1->setActivePage(form->find<vcl::TTabSheet>("tabTopVisionReject"));
    // The field names and TopVisionBinAssignmentField count from 1 while the engine counts from 0,
    // so field 5 is the engine's index 4.
    auto* lead = form->find<vcl::TMaskEdit>("meTopVisionABinAssignment5");
    EXPECT_TRUE(lead->Visible());
    EXPECT_EQ(lead->Text(), "012");
    // The leading zero is only padding: "012" is read as decimal 12.
    EXPECT_EQ(form->TopVisionBinAssignmentField(0, 5), 12);
    EXPECT_TRUE(lead->ReadOnly());

    // Leaving without a change writes nothing.
    TRegistry reg;
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey("\\Software\\Velmarke\\Kavron\\CFT\\TopVisionRetest", false));
    // With the stored value deleted, any write on leaving the field would bring it back. The -1
    // read below therefore proves that an unchanged field writes nothing.
    reg.DeleteValue("TopVisionABinAssignment5");
    lead->OnExit(lead);
    EXPECT_EQ(RegistryInt("\\Software\\Velmarke\\Kavron\\CFT\\TopVisionRetest",
                          "TopVisionABinAssignment5"),
              -1);

    // The field is read-only until it is double-clicked. Leaving it after an edit stores the
    // number and locks it again.
    lead->OnDblClick(lead);
    EXPECT_FALSE(lead->ReadOnly());
    lead->setText("007");
    lead->OnExit(lead);
    EXPECT_TRUE(lead->ReadOnly());
    EXPECT_EQ(form->VarianceCount->GetTopVisionBinAssignment(0, 4), 7);
    EXPECT_EQ(RegistryInt("\\Software\\Velmarke\\Kavron\\CFT\\TopVisionRetest",
                          "TopVisionABinAssignment5"),
              7);
}

// A reject bin's scanned label moves the class's count to its retest total and nothing else.
TEST_F(VarianceCountTest, ARejectBinScanMovesOnlyTheEngineCount)
{
    auto off = Form();
    off->VarianceCount->SetClassRejectQty(CCFTVarianceCount::kBottomVision, 1, 2, 6);
    // With the other-reject bins not activated the scan is ignored, and the count of 6 stays.
    off->RetestRejectBinByScan("RD12", "D");
    EXPECT_EQ(off->VarianceCount->GetClassRejectQty(CCFTVarianceCount::kBottomVision, 1, 2), 6);

    others_.SetActivated(true);
    auto form = Form();
    CCFTVarianceCount& e = *form->VarianceCount;
    e.SetClassRejectQty(CCFTVarianceCount::kBottomVision, 1, 2, 6);
    e.SetClassRejectQty(CCFTVarianceCount::kOrientationVision, 0, 0, 4);
    // The digits are side A's class code and the letter picks the side: 12 is index 2 of the
    // bottom vision, and D is side 1. Further down, C with 94 reaches the O/S count of side 0.
    form->RetestRejectBinByScan("RD12", "D");
    EXPECT_EQ(e.GetClassRetest(CCFTVarianceCount::kBottomVision, 1, 2), 6);
    EXPECT_EQ(e.GetClassRejectQty(CCFTVarianceCount::kBottomVision, 1, 2), 0);
    // This label moves nothing: the orientation count of 4 stays where it was.
    form->RetestRejectBinByScan("RA60", "A");
    EXPECT_EQ(e.GetClassRejectQty(CCFTVarianceCount::kOrientationVision, 0, 0), 4);
    e.SetOSRejectQty(0, 3);
    form->RetestRejectBinByScan("RC94", "C");
    EXPECT_EQ(e.GetOSRetest(0), 3);
    // The characters after the two-letter prefix must be a number; "x1" raises the conversion
    // error to the caller.
    EXPECT_THROW(form->RetestRejectBinByScan("RBx1", "B"), EConvertError);
    // A scan asks for no confirmation and sends no command, unlike the buttons.
    EXPECT_EQ(Log().size(), 0u);
    EXPECT_TRUE(dialogs_.boxes().empty());
}

}  // namespace
