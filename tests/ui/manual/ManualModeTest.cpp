// The manual-mode window: every plain button of its table against the soft PLC, the gates, the
// mode switches and the command mailbox.
#include "tests/ui/manual/ManualModeFixture.h"
#include "tests/support/LoginDropAtBox.h"
#include "tests/support/TextsFit.h"

#include <QMainWindow>

#include <set>

namespace {

// The plain buttons as the manual-mode pages give them: the caption of the box that asks, and the
// one DB9 request bit that OK sets.
struct PlainButton {
    // Handed to `Click`, which looks the control up by this exact name and fails the test if there
    // is none or it has no click handler.
    const char* name;
    // Compared character by character with the caption of the first box, so a blank at the end
    // counts as well.
    const char* boxCaption;
    // The byte offset within DB9 and the bit within that byte, 0 to 7; together they form the
    // `DBX` address that `RequestEntry` spells out.
    int byte, bit;
};
// Two tests walk this table: one presses each button with Cancel and then OK, the other drops the
// login while its question waits. The order of rows carries no meaning, but a name may appear only
// once. Captions may repeat, since paired buttons such as Open and Close often share one. Only
// listed buttons are pressed, so a new plain button needs its own row to be covered.
const PlainButton kPlainButtons[] = {
    {"btnManualOSActivate", "Manual Mode - Open Short", 0, 2},
    {"btnManualMCNo1Activate", "Manual Mode - Test1", 0, 7},
    {"btnManualMCNo2Activate", "Manual Mode - Test2", 1, 0},
    {"btnManualMCNo3Activate", "Manual Mode - Test3", 6, 2},
    {"btnManualMCNo4Activate", "Manual Mode - Test4", 6, 4},
    {"btnManualMCNo5Activate", "Manual Mode - Test5", 8, 4},
    {"btnManualMCNo6Activate", "Manual Mode - Test6", 8, 6},
    {"btnManualMCNo1SOT", "Manual Mode - Test1", 4, 0},
    {"btnManualMCNo2SOT", "Manual Mode - Test2", 4, 1},
    {"btnManualMCNo3SOT", "Manual Mode - Test3", 6, 3},
    {"btnManualMCNo4SOT", "Manual Mode - Test4", 6, 5},
    {"btnManualMCNo5SOT", "Manual Mode - Test5", 8, 5},
    {"btnManualMCNo6SOT", "Manual Mode - Test6", 8, 7},
    {"btnManualInsertionActivate", "Manual Mode - Insertion", 0, 1},
    {"btnManualInsertionCycleActivate", "Manual Mode - Insertion", 3, 6},
    {"btnManualInsertionOpen", "Manual Mode - Insertion", 9, 0},
    {"btnManualInsertionClose", "Manual Mode - Insertion", 9, 1},
    {"btnManualInsertion2Activate", "Manual Mode - Insertion2 Single Step", 30, 7},
    {"btnManualInsertion2CycleActivate", "Manual Mode - Insertion2 Cycle", 31, 0},
    {"btnManualInsertion2Open", "Manual Mode - Insertion2 Clamper Open", 31, 1},
    {"btnManualInsertion2Close", "Manual Mode - Insertion2 Clamper Close", 31, 2},
    {"btnManualTurntableActivate", "Manual Mode - Turret/TurnTable", 0, 0},
    {"btnHalfIndex", "Manual Mode - Turret/TurnTable", 3, 7},
    {"btnManualTFActivate", "Manual Mode", 0, 4},
    {"btnManualTF2Activate", "Manual Mode", 0, 3},
    {"btnHYB1ClamperOpen", "Manual Mode - HYB 1 Clamper", 35, 7},
    {"btnHYB1ClamperClose", "Manual Mode - HYB 1 Clamper", 36, 0},
    {"btnHYB1ActuatorLeft", "Manual Mode - HYB 1 Actuator", 36, 1},
    {"btnHYB1ActuatorRight", "Manual Mode - HYB 1 Actuator", 36, 2},
    {"btnHYB1SliderIn", "Manual Mode - HYB 1 Slider", 36, 3},
    {"btnHYB1SliderOut", "Manual Mode - HYB 1 Slider", 36, 4},
    {"btnHYB2ClamperOpen", "Manual Mode - HYB 2 Clamper", 36, 5},
    {"btnHYB2ClamperClose", "Manual Mode - HYB 2 Clamper", 36, 6},
    {"btnHYB2ActuatorLeft", "Manual Mode - HYB 2 Actuator", 36, 7},
    {"btnHYB2ActuatorRight", "Manual Mode - HYB 2 Actuator", 37, 0},
    {"btnHYB2SliderIn", "Manual Mode - HYB 2 Slider", 37, 1},
    {"btnHYB2SliderOut", "Manual Mode - HYB 2 Slider", 37, 2},
    {"btnHYB3ClamperOpen", "Manual Mode - HYB 3 Clamper", 37, 3},
    {"btnHYB3ClamperClose", "Manual Mode - HYB 3 Clamper", 37, 4},
    {"btnHYB3ActuatorLeft", "Manual Mode - HYB 3 Actuator", 37, 5},
    {"btnHYB3ActuatorRight", "Manual Mode - HYB 3 Actuator", 37, 6},
    {"btnHYB3SliderIn", "Manual Mode - HYB 3 Slider ", 37, 7},
    {"btnHYB3SliderOut", "Manual Mode - HYB 3 Slider", 38, 0},
    {"btnHYB4ClamperOpen", "Manual Mode - HYB 4 Clamper", 38, 1},
    {"btnHYB4ClamperClose", "Manual Mode - HYB 4 Clamper", 38, 2},
    {"btnHYB4ActuatorLeft", "Manual Mode - HYB 4 Actuator", 38, 3},
    {"btnHYB4ActuatorRight", "Manual Mode - HYB 4 Actuator", 38, 4},
    {"btnHYB4SliderIn", "Manual Mode - HYB 4 Slider", 38, 5},
    {"btnHYB4SliderOut", "Manual Mode - HYB 4 Slider", 38, 6},
    {"btnHYB5ClamperOpen", "Manual Mode - HYB 5 Clamper", 38, 7},
    {"btnHYB5ClamperClose", "Manual Mode - HYB 5 Clamper", 39, 0},
    {"btnHYB5ActuatorLeft", "Manual Mode - HYB 5 Actuator", 39, 1},
    {"btnHYB5ActuatorRight", "Manual Mode - HYB 5 Actuator", 39, 2},
    {"btnHYB5SliderIn", "Manual Mode - HYB 5 Slider", 39, 3},
    {"btnHYB5SliderOut", "Manual Mode - HYB 5 Slider", 39, 4},
    {"btnMultiBin1ClamperOpen", "Manual Mode - MultiBin 1 Clamper", 39, 5},
    {"btnMultiBin1ClamperClose", "Manual Mode - MultiBin 1 Clamper", 39, 6},
    {"btnMultiBin1ActuatorLeft", "Manual Mode - MultiBin 1 Actuator", 39, 7},
    {"btnMultiBin1ActuatorRight", "Manual Mode - MultiBin 1 Actuator", 40, 0},
    {"btnMultiBin1SliderIn", "Manual Mode - MultiBin 1 Slider", 40, 1},
    {"btnMultiBin1SliderOut", "Manual Mode - MultiBin 1 Slider", 40, 2},
    {"btnMultiBin1PusherUp", "Manual Mode - MultiBin 1 Pusher", 43, 5},
    {"btnMultiBin1PusherDown", "Manual Mode - MultiBin 1 Pusher", 43, 6},
    {"btnMultiBin2ClamperOpen", "Manual Mode - MultiBin 2 Clamper", 40, 3},
    {"btnMultiBin2ClamperClose", "Manual Mode - MultiBin 2 Clamper", 40, 4},
    {"btnMultiBin2ActuatorLeft", "Manual Mode - MultiBin 2 Actuator", 40, 5},
    {"btnMultiBin2ActuatorRight", "Manual Mode - MultiBin 2 Actuator", 40, 6},
    {"btnMultiBin2SliderIn", "Manual Mode - MultiBin 2 Slider", 40, 7},
    {"btnMultiBin2SliderOut", "Manual Mode - MultiBin 2 Slider", 41, 0},
    {"btnMultiBin2PusherUp", "Manual Mode - MultiBin 2 Pusher", 43, 7},
    {"btnMultiBin2PusherDown", "Manual Mode - MultiBin 2 Pusher", 44, 0},
    {"btnMultiBin3ClamperOpen", "Manual Mode - MultiBin 3 Clamper", 44, 5},
    {"btnMultiBin3ClamperClose", "Manual Mode - MultiBin 3 Clamper", 44, 6},
    {"btnMultiBin3ActuatorLeft", "Manual Mode - MultiBin 3 Actuator", 44, 7},
    {"btnMultiBin3ActuatorRight", "Manual Mode - MultiBin 3 Actuator", 45, 0},
    {"btnMultiBin3SliderIn", "Manual Mode - MultiBin 3 Slider", 45, 1},
    {"btnMultiBin3SliderOut", "Manual Mode - MultiBin 3 Slider", 45, 2},
    {"btnMultiBin3PusherUp", "Manual Mode - MultiBin 3 Pusher", 44, 1},
    {"btnMultiBin3PusherDown", "Manual Mode - MultiBin 3 Pusher", 44, 2},
    {"btnManualVisionOrientation", "Manual Mode - Vision Orientation", 6, 6},
    {"btnManualVisionOrientationPusherUp", "Manual Mode - Vision Orientation Pusher", 43, 3},
    {"btnManualVisionOrientationPusherDown", "Manual Mode - Vision Orientation Pusher", 43, 4},
    {"btnManualVision1", "Manual Mode - Vision 1", 6, 7},
    {"btnManualVisionPusher1Up", "Manual Mode - Vision 1 Pusher", 41, 3},
    {"btnManualVisionPusher1Down", "Manual Mode - Vision 1 Pusher", 41, 4},
    {"btnManualVision2", "Manual Mode - Vision 2", 7, 0},
    {"btnManualVisionPusher2Up", "Manual Mode - Vision 2 Pusher", 41, 5},
    {"btnManualVisionPusher2Down", "Manual Mode - Vision 2 Pusher", 41, 6},
    {"btnManualVision3", "Manual Mode - Vision 3", 7, 1},
    {"btnManualVisionPusher3Up", "Manual Mode - Vision 3 Pusher", 41, 7},
    {"btnManualVisionPusher3Down", "Manual Mode - Vision 3 Pusher", 42, 0},
    {"btnManualVision4", "Manual Mode - Vision 4", 35, 3},
    {"btnManualVisionPusher4Up", "Manual Mode - Vision 4 Pusher", 42, 1},
    {"btnManualVisionPusher4Down", "Manual Mode - Vision 4 Pusher", 42, 2},
    {"btnManualVision5", "Manual Mode - Vision 5", 35, 4},
    {"btnManualVisionPusher5Up", "Manual Mode - Vision 5 Pusher", 42, 3},
    {"btnManualVisionPusher5Down", "Manual Mode - Vision 5 Pusher", 42, 4},
    {"btnManualVision6", "Manual Mode - Vision 6", 35, 5},
    {"btnManualVisionPusher6Up", "Manual Mode - Vision 6 Pusher", 42, 5},
    {"btnManualVisionPusher6Down", "Manual Mode - Vision 6 Pusher", 42, 6},
    {"btnManualVision7", "Manual Mode - Vision 7", 41, 1},
    {"btnManualVisionPusher7Up", "Manual Mode - Vision 7 Pusher", 42, 7},
    {"btnManualVisionPusher7Down", "Manual Mode - Vision 7 Pusher", 43, 0},
    {"btnManualVision8", "Manual Mode - Vision 8", 41, 2},
    {"btnManualVisionPusher8Up", "Manual Mode - Vision 8 Pusher", 43, 1},
    {"btnManualVisionPusher8Down", "Manual Mode - Vision 8 Pusher", 43, 2},
    {"btnManualKnockerPusherUp", "Manual Mode - Knocker Pusher", 46, 3},
    {"btnManualKnockerPusherDown", "Manual Mode - Knocker Pusher", 46, 4},
    {"btnManualKnockerClamperOpen", "Manual Mode - Knocker Clamper", 46, 1},
    {"btnManualKnockerClamperClose", "Manual Mode - Knocker Clamper", 46, 2},
    {"btnManualTape1Up", "Manual Mode - Tape1", 9, 2},
    {"btnManualTape2Up", "Manual Mode - Tape2", 9, 4},
    {"btnManualTape3Up", "Manual Mode - Tape3", 9, 6},
    {"btnManualTape4Up", "Manual Mode - Tape4", 10, 0},
    {"btnManualTape5Up", "Manual Mode - Tape5", 10, 2},
    {"btnManualTape6Up", "Manual Mode - Tape6", 10, 4},
    {"btnManualTape1Down", "Manual Mode - Tape1", 9, 3},
    {"btnManualTape2Down", "Manual Mode - Tape2", 9, 5},
    {"btnManualTape3Down", "Manual Mode - Tape3", 9, 7},
    {"btnManualTape4Down", "Manual Mode - Tape4", 10, 1},
    {"btnManualTape5Down", "Manual Mode - Tape5", 10, 3},
    {"btnManualTape6Down", "Manual Mode - Tape6", 10, 5},
    {"btnManualMotorizedTape1Idle", "Manual Mode - Motorise Sealing Tape1 Idle", 24, 2},
    {"btnManualMotorizedTape2Idle", "Manual Mode - Motorise Sealing Tape2 Idle", 24, 3},
    {"btnManualMotorizedTape3Idle", "Manual Mode - Motorise Sealing Tape3 Idle", 24, 4},
    {"btnManualMotorizedTape4Idle", "Manual Mode - Motorise Sealing Tape4 Idle", 24, 5},
    {"btnManualMotorizedTape5Idle", "Manual Mode - Motorise Sealing Tape5 Idle", 24, 6},
    {"btnManualMotorizedTape6Idle", "Manual Mode - Motorise Sealing Tape6 Idle", 24, 7},
    {"btnManualMotorizedTape1Park", "Manual Mode - Motorise Sealing Tape1 Park", 25, 0},
    {"btnManualMotorizedTape2Park", "Manual Mode - Motorise Sealing Tape2 Park", 25, 1},
    {"btnManualMotorizedTape3Park", "Manual Mode - Motorise Sealing Tape3 Park", 25, 2},
    {"btnManualMotorizedTape4Park", "Manual Mode - Motorise Sealing Tape4 Park", 25, 3},
    {"btnManualMotorizedTape5Park", "Manual Mode - Motorise Sealing Tape5 Park", 25, 4},
    {"btnManualMotorizedTape6Park", "Manual Mode - Motorise Sealing Tape6 Park", 25, 5},
    {"btnManualMotorizedTape1Up", "Manual Mode - Motorise Sealing Tape1 Up", 25, 6},
    {"btnManualMotorizedTape2Up", "Manual Mode - Motorise Sealing Tape2 Up", 25, 7},
    {"btnManualMotorizedTape3Up", "Manual Mode - Motorise Sealing Tape3 Up", 26, 0},
    {"btnManualMotorizedTape4Up", "Manual Mode - Motorise Sealing Tape4 Up", 26, 1},
    {"btnManualMotorizedTape5Up", "Manual Mode - Motorise Sealing Tape5 Up", 26, 2},
    {"btnManualMotorizedTape6Up", "Manual Mode - Motorise Sealing Tape6 Up", 26, 3},
    {"btnManualMotorizedTape1Down", "Manual Mode - Motorise Sealing Tape1 Seal", 26, 4},
    {"btnManualMotorizedTape2Down", "Manual Mode - Motorise Sealing Tape2 Seal", 26, 5},
    {"btnManualMotorizedTape3Down", "Manual Mode - Motorise Sealing Tape3 Seal", 26, 6},
    {"btnManualMotorizedTape4Down", "Manual Mode - Motorise Sealing Tape4 Seal", 26, 7},
    {"btnManualMotorizedTape5Down", "Manual Mode - Motorise Sealing Tape5 Seal", 27, 0},
    {"btnManualMotorizedTape6Down", "Manual Mode - Motorise Sealing Tape6 Seal", 27, 1},
    {"btnManualTubePusher1Up", "Manual Mode - Tube1 Pusher", 28, 6},
    {"btnManualTubePusher2Up", "Manual Mode - Tube2 Pusher", 29, 0},
    {"btnManualTubePusher3Up", "Manual Mode - Tube3 Pusher", 29, 2},
    {"btnManualTubePusher4Up", "Manual Mode - Tube4 Pusher", 29, 4},
    {"btnManualTubePusher1Down", "Manual Mode - Tube1 Pusher", 28, 7},
    {"btnManualTubePusher2Down", "Manual Mode - Tube2 Pusher", 29, 1},
    {"btnManualTubePusher3Down", "Manual Mode - Tube3 Pusher", 29, 3},
    {"btnManualTubePusher4Down", "Manual Mode - Tube4 Pusher", 29, 5},
    {"btnManualDetape1PusherUp", "Manual Mode - Detape1 Pusher", 30, 1},
    {"btnManualDetape2PusherUp", "Manual Mode - Detape2 Pusher", 30, 3},
    {"btnManualDetape3PusherUp", "Manual Mode - Detape3 Pusher", 30, 5},
    {"btnManualDetape1PusherDown", "Manual Mode - Detape1 Pusher", 30, 2},
    {"btnManualDetape2PusherDown", "Manual Mode - Detape2 Pusher", 30, 4},
    {"btnManualDetape3PusherDown", "Manual Mode - Detape3 Pusher", 30, 6},
    {"btnManualPrecisor1Activate", "Manual Mode", 0, 5},
    {"btnManualPrecisor2Activate", "Manual Mode", 0, 6},
    {"btnManualPrecisor3Activate", "Manual Mode", 1, 1},
    {"btnManualPrecisor4Activate", "Manual Mode", 1, 5},
    {"btnManualPrecisor5Activate", "Manual Mode", 6, 0},
    {"btnManualPrecisor6Activate", "Manual Mode", 6, 1},
    {"btnCyclePrecisor1", "Manual Mode", 7, 2},
    {"btnCyclePrecisor2", "Manual Mode", 7, 3},
    {"btnCyclePrecisor3", "Manual Mode", 7, 4},
    {"btnCyclePrecisor4", "Manual Mode", 7, 5},
    {"btnCyclePrecisor5", "Manual Mode", 7, 6},
    {"btnCyclePrecisor6", "Manual Mode", 7, 7},
    {"btnManualPrecisor1Open", "Manual Mode - Active Precisor1", 10, 6},
    {"btnManualPrecisor2Open", "Manual Mode - Active Precisor2", 11, 0},
    {"btnManualPrecisor3Open", "Manual Mode - Active Precisor3", 11, 2},
    {"btnManualPrecisor4Open", "Manual Mode - Active Precisor4", 11, 4},
    {"btnManualPrecisor5Open", "Manual Mode - Active Precisor5", 11, 6},
    {"btnManualPrecisor6Open", "Manual Mode - Active Precisor6", 20, 0},
    {"btnManualPrecisor1Close", "Manual Mode - Active Precisor1", 10, 7},
    {"btnManualPrecisor2Close", "Manual Mode - Active Precisor2", 11, 1},
    {"btnManualPrecisor3Close", "Manual Mode - Active Precisor3", 11, 3},
    {"btnManualPrecisor4Close", "Manual Mode - Active Precisor4", 11, 5},
    {"btnManualPrecisor5Close", "Manual Mode - Active Precisor5", 11, 7},
    {"btnManualPrecisor6Close", "Manual Mode - Active Precisor6", 20, 1},
    {"btnManualOrientator1Activate", "Manual Mode", 1, 2},
    {"btnManualOrientator2Activate", "Manual Mode", 1, 3},
    {"btnManualOrientator3Activate", "Manual Mode", 1, 4},
    {"btnManualOrientator4Activate", "Manual Mode", 2, 5},
    {"btnManualTurner1Up", "Manual Mode - Turner/Orientator1", 20, 2},
    {"btnManualTurner2Up", "Manual Mode - Turner/Orientator2", 21, 0},
    {"btnManualTurner3Up", "Manual Mode - Turner/Orientator3", 21, 6},
    {"btnManualTurner4Up", "Manual Mode - Turner/Orientator4", 22, 4},
    {"btnManualTurner1Down", "Manual Mode - Turner/Orientator1", 20, 3},
    {"btnManualTurner2Down", "Manual Mode - Turner/Orientator2", 21, 1},
    {"btnManualTurner3Down", "Manual Mode - Turner/Orientator3", 21, 7},
    {"btnManualTurner4Down", "Manual Mode - Turner/Orientator4", 22, 5},
    {"btnManualTurner1Open", "Manual Mode - Turner/Orientator1", 20, 4},
    {"btnManualTurner2Open", "Manual Mode - Turner/Orientator2", 21, 2},
    {"btnManualTurner3Open", "Manual Mode - Turner/Orientator3", 22, 0},
    {"btnManualTurner4Open", "Manual Mode - Turner/Orientator4", 22, 6},
    {"btnManualTurner1Close", "Manual Mode - Turner/Orientator1", 20, 5},
    {"btnManualTurner2Close", "Manual Mode - Turner/Orientator2", 21, 3},
    {"btnManualTurner3Close", "Manual Mode - Turner/Orientator3", 22, 1},
    {"btnManualTurner4Close", "Manual Mode - Turner/Orientator4", 22, 7},
    {"btnManualTurner1Turn", "Manual Mode - Turner/Orientator1", 20, 6},
    {"btnManualTurner2Turn", "Manual Mode - Turner/Orientator2", 21, 4},
    {"btnManualTurner3Turn", "Manual Mode - Turner/Orientator3", 22, 2},
    {"btnManualTurner4Turn", "Manual Mode - Turner/Orientator4", 23, 0},
    {"btnManualTurner1Home", "Manual Mode - Turner/Orientator1", 20, 7},
    {"btnManualTurner2Home", "Manual Mode - Turner/Orientator2", 21, 5},
    {"btnManualTurner3Home", "Manual Mode - Turner/Orientator3", 22, 3},
    {"btnManualTurner4Home", "Manual Mode - Turner/Orientator4", 23, 1},
    {"btnManualTransfer1Up", "Manual Mode - Transfer1", 23, 2},
    {"btnManualTransfer2Up", "Manual Mode - Transfer2", 23, 6},
    {"btnManualTransfer1Down", "Manual Mode - Transfer1", 23, 3},
    {"btnManualTransfer2Down", "Manual Mode - Transfer2", 23, 7},
    {"btnManualTransfer1Open", "Manual Mode - Transfer1", 23, 4},
    {"btnManualTransfer2Open", "Manual Mode - Transfer2", 24, 0},
    {"btnManualTransfer1Close", "Manual Mode - Transfer1", 23, 5},
    {"btnManualTransfer2Close", "Manual Mode - Transfer2", 24, 1},
};

// Spells a request the way the soft PLC writes it to its command log: byte 43 and bit 5 give
// "REQUEST DBX43.5". The text has to match the log exactly, because the tests compare whole
// entries from `Taken`.
std::string RequestEntry(int byte, int bit)
{
    return "REQUEST DBX" + std::to_string(byte) + "." + std::to_string(bit);
}

// Each row gets two presses, first refused and then confirmed, so a button that sends before it
// asks is caught by the first and one that sets a wrong or extra bit by the second. The fixture
// logs in at level 5 with the machine stopped, which lets the level-gated turntable button through
// as well.
TEST_F(ManualModeFixture, EveryPlainButtonAsksThenSetsJustItsBit)
{
    // Lives outside the loop so that it gathers the names of all rows; inside, every insertion
    // would succeed.
    std::set<std::string> names;
    for (const PlainButton& b : kPlainButtons) {
        // Adds the button's name to any failure below, which would otherwise show only the shared
        // line in the loop.
        SCOPED_TRACE(b.name);
        // `insert` returns false in `second` when the name is already in the set, which marks a
        // row entered twice.
        EXPECT_TRUE(names.insert(b.name).second) << "listed twice";
        // Forgets the boxes of the previous press, so the count and index 0 below refer to this
        // one alone.
        dialogs_.clear();
        // The answer is queued before the click because the question is put and answered inside
        // the click handler.
        dialogs_.answer(vcl::IDCANCEL);
        Click(b.name);
        // `Taken` runs a scan first, so a request written in spite of Cancel would have reached
        // the log by now. It also empties the log for the confirmed press.
        EXPECT_TRUE(Taken().empty()) << "Cancel sent something";
        // An assertion rather than an expectation, because the next line reads box 0, which must
        // exist.
        ASSERT_EQ(dialogs_.count(), 1u);
        EXPECT_EQ(dialogs_.boxes()[0].caption, b.boxCaption);

        dialogs_.clear();
        dialogs_.answer(vcl::IDOK);
        Click(b.name);
        // Compares the whole list, so a missing request, a second one or a stray mailbox command
        // fails just as a wrong bit does. For "btnManualOSActivate" it must hold the one entry
        // "REQUEST DBX0.2".
        EXPECT_EQ(Taken(), std::vector<std::string>{RequestEntry(b.byte, b.bit)});
    }
}

// The window stays open across a login change, and a press asks for a login (the window's
// level) before its question: a log-out or the end of the login at an editor's close while the
// question waits leaves nobody logged in to answer it, and nothing reaches the soft PLC. The
// buttons gated at level 5 refuse a lower login at that moment too.
TEST_F(ManualModeFixture, APressAnsweredAfterTheLevelDroppedSendsNothing)
{
    // One way the login can change while the question is open: the two login values that are left
    // behind, and which buttons must refuse them.
    struct Drop {
        // Used in the failure trace only.
        const char* how;
        bool loggedIn;
        int level;
        // Set when the remaining login is still valid but under level 5. Buttons without that gate
        // are not expected to refuse it, so they skip this case.
        bool gatedOnly;
    };
    // The second case keeps level 10 but clears the logged-in flag, so a check of the level alone
    // would let it pass. The third keeps the flag and goes one below the limit, so a check of the
    // flag alone would let it pass.
    const Drop drops[] = {{"logged out", false, 0, false},
                          {"an editor's close", false, 10, false},
                          {"level 4", true, 4, true}};
    std::vector<std::pair<std::string, bool>> names;  // the button, whether level 5 gates it
    // Every table row goes in as not gated, the turntable button too; it comes again below as
    // gated, which is what adds the level 4 case for it.
    for (const PlainButton& b : kPlainButtons) names.emplace_back(b.name, false);
    // These ask a question as well but are not in the table, so they are added by hand.
    for (const char* name : {"btnReference", "btnReferenceWithoutTurntable"})
        names.emplace_back(name, false);
    // Only these three run all the drops; the others run the two that end the login.
    for (const char* name : {"btnManualTurntableActivate", "btnGRR", "btnTestGRR"})
        names.emplace_back(name, true);
    for (const auto& [name, gated] : names) {
        for (const Drop& d : drops) {
            // At level 4 with a login still present, a button without the gate may go ahead, so
            // the refusal expected below would not hold.
            if (d.gatedOnly && !gated) continue;
            SCOPED_TRACE(name + ", " + d.how);
            // The drop of the previous round left the login cleared or lowered. Without this reset
            // the press would be refused before its question and the drop would never be
            // exercised.
            global_.PasswordOk = true;
            global_.AccessLevel = 10;
            dialogs_.clear();
            // OK, not Cancel: the operator agrees, so only the check made after the answer can
            // hold the request back.
            dialogs_.answer(vcl::IDOK);
            // Must exist before the click and stay alive through it, since the change has to
            // happen while the question is up. The lambda refers to the current `d`, which
            // outlives it within the round.
            kvtest::LoginDropAtBox drop("", [&] {
                global_.PasswordOk = d.loggedIn;
                global_.AccessLevel = std::int16_t(d.level);
            });
            Click(name);
            // Proves that the login really changed during the press; otherwise the checks below
            // could fail or pass for another reason.
            EXPECT_TRUE(drop.Dropped());
            EXPECT_TRUE(Taken().empty());
            // Box 0 is the question and box 1 the refusal. A count of one would mean that the
            // press was stopped before asking or went through without a second check.
            ASSERT_EQ(dialogs_.count(), 2u);
            // The same text is expected for a missing login and for one that is too low.
            EXPECT_EQ(dialogs_.boxes()[1].text, "Master password is not valid (>= Level 5)");
        }
    }
}

// Checks the wording of the question, where the table test looks at captions only.
TEST_F(ManualModeFixture, ConfirmationTextsCarryTheirStation)
{
    // The vision and tape texts carry their number. The SOT text names no station; for that button
    // the number stands in the caption, "Manual Mode - Test4" in the table above.
    const std::pair<const char*, const char*> cases[] = {
        {"btnManualVision3", "Are you sure want to trigger Vision 3 ?"},
        {"btnManualMotorizedTape2On",
         "Are you sure want to POWER ON Motorise Sealing for Tape 2 ?"},
        {"btnManualMCNo4SOT", "Are you sure you want to trigger SOT ?"},
        {"btnCyclePrecisor1", "Are you sure want to trigger manual cycle ?"},
    };
    for (const auto& [name, text] : cases) {
        dialogs_.clear();
        // Cancel closes the question without a request, as only the text matters here.
        dialogs_.answer(vcl::IDCANCEL);
        Click(name);
        ASSERT_EQ(dialogs_.count(), 1u) << name;
        EXPECT_EQ(dialogs_.boxes()[0].text, text);
    }
}

// The refusal has to come before any question, which is why no answer is queued and exactly one
// box is expected for each button.
TEST_F(ManualModeFixture, GatedButtonsRefuseBelowTheirLevel)
{
    // One below the limit. The fixture's logged-in flag stays set, so the level alone is what
    // refuses.
    global_.AccessLevel = 4;
    // The refusal text is the same for all of them but the caption differs by button, so each is
    // paired with its own.
    const std::pair<const char*, const char*> gated[] = {
        {"btnManualTurntableActivate", "Manual Mode - Turret/TurnTable"},
        {"btnManualLaserMarking", "Manual Mode - Access Level"},
        {"btnManualOnOffLaser", "Manual Mode - Access Level"},
        {"btnRefStop", "Manual Mode - PC Interlock"},
        {"btnRefReady", "Manual Mode - PC Interlock"},
        {"btnCalibrate", "Manual Mode - Calibration"},
        {"btnGRR", "Manual Mode - GRR"},
        {"btnTestGRR", "Manual Mode - Test GRR"},
        // Enabled by level on a resize only, so a window left open meets a lower user.
        {"btParallelDisable", "Manual Mode"},
    };
    for (const auto& [name, caption] : gated) {
        dialogs_.clear();
        Click(name);
        // One box, unlike the dropped-login test with its two: here the level is too low from the
        // start and the question never appears.
        ASSERT_EQ(dialogs_.count(), 1u) << name;
        EXPECT_EQ(dialogs_.boxes()[0].caption, caption);
        EXPECT_EQ(dialogs_.boxes()[0].text, "Master password is not valid (>= Level 5)");
    }
    // The log is not emptied inside the loop, so this single look covers the presses of all the
    // buttons together.
    EXPECT_TRUE(Taken().empty());
    // Some of these buttons change state on the PC side instead of sending a request, so an empty
    // log alone would not show that they were refused.
    EXPECT_FALSE(link_.ReferenceStop);
    EXPECT_FALSE(global_.TestParallelDisable);
    // The caption tells the operator which way the next press switches, so a refused press must
    // leave it as it was.
    EXPECT_EQ(form_->btParallelDisable->Caption(), "Disable Parallel");

    // Exactly the limit, which must be enough since the rule is "greater than or equal".
    global_.AccessLevel = 5;
    Click("btnRefStop");
    // One accepted press sets both link flags and greys out its own button.
    EXPECT_TRUE(link_.ReferenceStop);
    EXPECT_TRUE(link_.StopRequest);
    EXPECT_FALSE(form_->btnRefStop->Enabled());
}

// The box stays enabled until the next resize, so a user logged down meanwhile (the automatic
// log-off) meets the level check in its click.
TEST_F(ManualModeFixture, SlowMotionIndexChecksTheLevelAtItsClick)
{
    // High enough to tick the box. Setting the state from code runs the same handler as a click,
    // which is why the link flag follows at once.
    global_.AccessLevel = 8;
    form_->cbSlowMotionIndex->setChecked(true);
    EXPECT_TRUE(link_.SlowMotionIndex);
    form_->cbSlowMotionIndex->setChecked(false);
    EXPECT_FALSE(link_.SlowMotionIndex);
    // Two separate reasons to refuse: a login whose level is too low for this box though it passes
    // the level 5 gates, and a sufficient level with nobody logged in.
    for (const auto& [loggedIn, level] : {std::pair{true, 5}, std::pair{false, 10}}) {
        global_.PasswordOk = loggedIn;
        global_.AccessLevel = std::int16_t(level);
        form_->cbSlowMotionIndex->setChecked(true);
        // The handler must take the tick back as well as leave the flag alone; otherwise the box
        // would show a mode that is not active.
        EXPECT_FALSE(form_->cbSlowMotionIndex->Checked()) << level;
        EXPECT_FALSE(link_.SlowMotionIndex) << level;
    }
    // Logs in high enough to tick once more, so that there is something to untick after the level
    // falls to 5.
    global_.PasswordOk = true;
    global_.AccessLevel = 8;
    form_->cbSlowMotionIndex->setChecked(true);
    global_.AccessLevel = 5;
    form_->cbSlowMotionIndex->setChecked(false);
    EXPECT_FALSE(link_.SlowMotionIndex) << "unticking is always allowed";
}

// Both kinds of button look at the stop state before anything else is asked, so one box per press
// is the refusal itself.
TEST_F(ManualModeFixture, SingleIndexAndAbortReelRefuseWhileTheMachineRuns)
{
    // The fixture starts with the machine stopped; this is the only condition changed, so the
    // refusals come from it.
    link_.MachineStopped = false;
    Click("btnManualTape2ISActivate");
    Click("btnTape6NewReel");
    // `Texts` joins caption and text in the order the boxes appeared, so the comparison also
    // proves that no other box came between them.
    EXPECT_EQ(Texts(),
              (std::vector<AnsiString>{"Manual Mode - Tape2 | =>Machine is not in STOP mode.",
                                       "Manual Mode - Tape6 | =>Machine is not in STOP mode."}));
    EXPECT_TRUE(Taken().empty());
}

// Covers accepted commands and refused input with one table; what is expected in `entry` decides
// which kind a row is.
TEST_F(ManualModeFixture, CommandPageSendsTheLow16BitsAsTyped)
{
    struct Case {
        const char* prefix;
        const char* value;
        // A text starting with "MAILBOX" is the expected log entry and means that no box may
        // appear; anything else is the caption of the one expected box.
        const char* entry;  // the mailbox entry, or the refusal's caption
    };
    // 70000 is sent as 4464, because 70000 - 65536 = 4464, and -1 becomes 65535. The prefix keeps
    // its lower case. A number too large for 32 bits, such as 99999999999, is refused like "1a"
    // and is not cut down to its low bits.
    const Case cases[] = {
        {"XY", "70000", "MAILBOX XY 4464"},
        {"xy", "-1", "MAILBOX xy 65535"},
        {"U", "1", "Manual Mode - Prefix 2Chars"},
        {"XY", "", "Manual Mode - KeyIn Value"},
        {"XY", "1a", "Manual Mode - Numeric Value"},
        {"XY", "99999999999", "Manual Mode - Numeric Value"},
    };
    for (const Case& c : cases) {
        // Shows prefix and value on a failure, since several rows share the same prefix.
        SCOPED_TRACE(c.prefix + std::string(" ") + c.value);
        dialogs_.clear();
        form_->txtStrCommand->setText(c.prefix);
        form_->txtIntCommand->setText(c.value);
        Click("btnCommand");
        const std::string entry = c.entry;
        // `rfind` with position 0 can match only at the start, so this is a "starts with" test.
        if (entry.rfind("MAILBOX", 0) == 0) {
            EXPECT_EQ(dialogs_.count(), 0u);
            // The scan inside `Taken` lets the soft PLC take the command and clears the log before
            // the next row.
            EXPECT_EQ(Taken(), std::vector<std::string>{entry});
        } else {
            ASSERT_EQ(dialogs_.count(), 1u);
            EXPECT_EQ(dialogs_.boxes()[0].caption, entry);
            EXPECT_TRUE(Taken().empty());
        }
    }
}

TEST_F(ManualModeFixture, ModeSwitchesFollowWhatTheSoftPlcTook)
{
    // A busy mailbox: the command is refused, the mode and its caption stay.
    plc_.Execute("MAILBOX BUSY");
    // Sent directly so that the mailbox is already occupied when the button tries to send its own
    // command.
    link_.SendPlcCommand("AC", 0);
    Click("btnCalibrate");
    // The mode flag and the caption have to move together, and only after the command was
    // accepted.
    EXPECT_FALSE(form_->CalibrationActive);
    EXPECT_EQ(form_->btnCalibrate->Caption(), "Enable Cal.");
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.boxes()[0].text, "Device Calibration Error !");
    plc_.Execute("MAILBOX FREE");
    // The result is dropped on purpose: this scan takes the waiting "AC" command out of the
    // mailbox and the log, so the next check sees the button's command alone.
    Taken();

    Click("btnCalibrate");
    EXPECT_TRUE(form_->CalibrationActive);
    EXPECT_EQ(form_->btnCalibrate->Caption(), "Disable Cal.");
    EXPECT_EQ(Taken(), std::vector<std::string>{"MAILBOX CI 12337"});
    // The list is never cleared, so this counts both presses of the calibration button: one post
    // in total.
    ASSERT_EQ(posted_.size(), 1u);

    Click("btnManualOnOffLaser");
    EXPECT_EQ(form_->btnManualOnOffLaser->Caption(), "Disable");
    EXPECT_EQ(Taken(), std::vector<std::string>{"MAILBOX LS 12337"});

    // The linear motor's step buttons take turns only once the request went out.
    plc_.Execute("FAULT DB9 UNWRITABLE");
    // With DB9 not writable the request fails, and the pair must stay as it was: Down enabled and
    // Up disabled. Switching anyway would make the operator skip a step that never ran.
    dialogs_.clear();
    Click("btnManualLinearMotorDown");
    EXPECT_TRUE(form_->Control("btnManualLinearMotorDown")->Enabled());
    EXPECT_FALSE(form_->Control("btnManualLinearMotorUp")->Enabled());
    plc_.Execute("FAULT CLEAR");
    // The same press with the fault gone; now the two buttons swap.
    Click("btnManualLinearMotorDown");
    EXPECT_FALSE(form_->Control("btnManualLinearMotorDown")->Enabled());
    EXPECT_TRUE(form_->Control("btnManualLinearMotorUp")->Enabled());
}

TEST_F(ManualModeFixture, AbortReelLowersTheTapeEstimateToNoLessThanNone)
{
    // Leader and trailer come to 80 + 50 = 130, more than the 100 that remain, so plain
    // subtraction would end at -30. The estimate must stop at 0.
    global_.TapeLengthTS1 = 100;
    global_.Tape1LeaderSet = 80;
    global_.Tape1TrailerSet = 50;
    // The two hooks below write into these locals by reference, so they have to be declared first
    // and the hooks may be called only while this test body runs.
    std::vector<AnsiString> lines;
    AnsiString shown;
    // Set on the window's own links after the fixture has bound them; they are in place before the
    // press that uses them.
    form_->Links.AddScannerLogLine = [&](const AnsiString& l) { lines.push_back(l); };
    form_->Links.ShowTapeLength = [&](int, const AnsiString& t) { shown = t; };
    // Needs the stopped machine that the fixture sets up; a running one refuses this kind of
    // button.
    Click("btnTape1NewReel");
    EXPECT_EQ(global_.TapeLengthTS1, 0);
    EXPECT_EQ(shown, "0");
    EXPECT_EQ(Taken(), std::vector<std::string>{"REQUEST DBX2.7"});
    ASSERT_EQ(lines.size(), 1u);
    // Searches inside the line, so whatever stands before the " @# " part is not compared.
    EXPECT_NE(lines[0].find(" @# : Tape 1 : Manual Abort Reel done by user."), std::string::npos);
}

// The number typed into the combo box counts only once the field is left; the handler then accepts
// it or restores the last good one.
TEST_F(ManualModeFixture, BinSorterKeepsTheLastValidBin)
{
    form_->cmbBinSorterBinNumber->setText("12");
    // Called directly because setting the text does not move the focus. The sender is null, so the
    // handler must not depend on it.
    form_->cmbBinSorterBinNumberExit(nullptr);
    EXPECT_EQ(form_->BinSorterBinNumber, 12);
    // Just below the first bin, hence refused.
    form_->cmbBinSorterBinNumber->setText("0");
    form_->cmbBinSorterBinNumberExit(nullptr);
    EXPECT_EQ(form_->BinSorterBinNumber, 12);
    // The index counts from 0 and the bins from 1, so bin 12 is item 11. The list goes back to it,
    // which keeps the display in step with the stored number.
    EXPECT_EQ(form_->cmbBinSorterBinNumber->ItemIndex(), 11);
    Click("btnManualBinSorterActivate");
    // The activation sends the stored 12, not the refused 0.
    EXPECT_EQ(Taken(), std::vector<std::string>{"MAILBOX SC 12"});
}

}  // namespace

namespace {

// Every page's captions show whole in the font the window really gets, which on a machine
// without the designed family is a wider one.
TEST_F(ManualModeFixture, EveryCaptionShowsWholeInTheFontTheWindowGets)
{
    // The window has to be shown and its pending messages handled first, so that the captions are
    // measured with the final layout and font.
    form_->Show();
    vcl::Application->ProcessMessages();
    // Compared with an empty list instead of a count, so a failure prints the very texts that are
    // cut off.
    EXPECT_EQ(kvtest::CutTexts(*form_->Window()), std::vector<std::string>{});
}

}  // namespace
