// The plain buttons of the manual-mode window as one table: each row a button, its group, its
// caption, the confirmation it asks and the one manual request it sends. The design makes the
// groups and buttons from it and TfrmManualMode::ManualButtonClick serves every row.
#include "ui/manual/ManualMode.h"

#include <map>

namespace {

using Id = TManualRequestId;
using After = TManualButton::TAfter;

// The message number of the Up, Down, Open and Close rows and of many Single Step rows. Not every
// Single Step uses it: the turntable passes 126 and the eight numbered visions 125, so changing
// this value does not reach them.
constexpr int kSingleStep = 115;

// Turns a number into an AnsiString so that it can be joined to a literal. Writing "grpTurner" + 1
// directly would move the character pointer instead of appending the digit.
AnsiString D(int n) { return std::to_string(n); }

// Collects the rows while the functions below run. A button refers to its group by name only, and
// nothing here checks that the group exists, so the two strings have to be kept equal by hand.
struct TableBuilder {
    std::vector<TManualButton> buttons;
    std::vector<TManualGroup> groups;

    // The sheet is the name of the parent. That is a tab for the outer groups, but Visions also
    // passes the name of another group to nest one inside it.
    void Group(const AnsiString& name, const AnsiString& sheet, const AnsiString& caption, int left,
               int top, int width, int height)
    {
        groups.push_back({name, sheet, caption, {left, top, width, height}});
    }
    // A button in column col, line row of its group.
    TManualButton& Button(const AnsiString& group, const AnsiString& name,
                          const AnsiString& caption, int message, const AnsiString& box, Id request,
                          int col, int row)
    {
        // The cell is 92 by 32 and the button 86 by 27, so neighbours keep a gap of 6 and 5.
        // Column 1, row 2 gives left 100, top 84, right edge 186 and bottom 111, which just fits a
        // group 192 wide and 112 high. The initialisers are positional and must follow the member
        // order of TManualButton; members not listed here are set by name on the returned row.
        TManualButton b{name, group, caption, message,
                        "",   box,   request, {8 + col * 92, 20 + row * 32, 86, 27}};
        buttons.push_back(b);
        // The reference points into the vector, and the next push_back may move its elements. A
        // caller has to set further members such as After or Gate before it calls Button again.
        return buttons.back();
    }
};

// What only this program's window has: its own rows and names (the variant's file of this path).
#include "ui/manual/ManualButtonsOwn.h"

// Index 0 is the open/short station and 1 to 6 are the test stations, so both request arrays must
// keep that order. The group names count from 1 instead: Test Station No3 has index 3 and sits in
// grpManualTest4, while its buttons are named btnManualMCNo3Activate and btnManualMCNo3SOT.
void TestStations(TableBuilder& t)
{
    const Id steps[7] = {Id::RequestOpenShortSingleStep, Id::RequestTest1SingleStep,
                         Id::RequestTest2SingleStep,     Id::RequestTest3SingleStep,
                         Id::RequestTest4SingleStep,     Id::RequestTest5SingleStep,
                         Id::RequestTest6SingleStep};
    const Id sots[7] = {Id::RequestOpenShortTriggerSOT, Id::RequestTest1TriggerSOT,
                        Id::RequestTest2TriggerSOT,     Id::RequestTest3TriggerSOT,
                        Id::RequestTest4TriggerSOT,     Id::RequestTest5TriggerSOT,
                        Id::RequestTest6TriggerSOT};
    for (int g = 0; g < 7; ++g) {
        const AnsiString group = "grpManualTest" + D(g + 1);
        // Four groups to a line: index 5 gives column 1 of the second line, so left 208 and top
        // 128.
        t.Group(group, "ctlTabManualTest",
                g == 0 ? "Open /Short Station" : "Test Station No" + D(g), 8 + (g % 4) * 200,
                8 + (g / 4) * 120, 192, g == 0 ? 112 : 104);
        const AnsiString stem = g == 0 ? "btnManualOS" : "btnManualMCNo" + D(g);
        const AnsiString box = g == 0 ? "Manual Mode - Open Short" : "Manual Mode - Test" + D(g);
        t.Button(group, stem + "Activate", "Single Step", kSingleStep, box, steps[g], 0, 0);
        auto& sot = t.Button(group, stem + "SOT", "Trigger SOT", 3009, box, sots[g], 1, 0);
        // Only the open/short trigger gets this follow-up step; the six test stations' triggers
        // keep the default.
        if (g == 0) sot.After = After::ClearOSResult;
    }
}

// Open and Close sit on row 2, which leaves row 1 of both groups without a button from this table.
// The first group's four buttons share one confirmation caption, while each button of the second
// has its own.
void Insertion(TableBuilder& t)
{
    t.Group("grpInsertion", "ctlTabManualInsertion", "Insertion1", 8, 8, 200, 112);
    t.Group("grpInsertion2", "ctlTabManualInsertion", "Insertion2", 216, 8, 200, 112);
    const AnsiString one = "Manual Mode - Insertion";
    t.Button("grpInsertion", "btnManualInsertionActivate", "Single Step", kSingleStep, one,
             Id::RequestInsertion1SingleStep, 0, 0);
    t.Button("grpInsertion", "btnManualInsertionCycleActivate", "Single Cycle", 140, one,
             Id::RequestInsertion1SingleCycle, 1, 0);
    t.Button("grpInsertion", "btnManualInsertionOpen", "Open", kSingleStep, one,
             Id::RequestInsertion1Open, 0, 2);
    t.Button("grpInsertion", "btnManualInsertionClose", "Close", kSingleStep, one,
             Id::RequestInsertion1Close, 1, 2);
    t.Button("grpInsertion2", "btnManualInsertion2Activate", "Single Step", kSingleStep,
             "Manual Mode - Insertion2 Single Step", Id::RequestInsertion2SingleStep, 0, 0);
    t.Button("grpInsertion2", "btnManualInsertion2CycleActivate", "Single Cycle", 140,
             "Manual Mode - Insertion2 Cycle", Id::RequestInsertion2SingleCycle, 1, 0);
    t.Button("grpInsertion2", "btnManualInsertion2Open", "Open", kSingleStep,
             "Manual Mode - Insertion2 Clamper Open", Id::RequestInsertion2Open, 0, 2);
    t.Button("grpInsertion2", "btnManualInsertion2Close", "Close", kSingleStep,
             "Manual Mode - Insertion2 Clamper Close", Id::RequestInsertion2Close, 1, 2);
}

void Turntable(TableBuilder& t)
{
    t.Group("grpTurntable1", "ctlTabManualTurntable", "Index", 8, 8, 200, 72);
    const AnsiString box = "Manual Mode - Turret/TurnTable";
    auto& step = t.Button("grpTurntable1", "btnManualTurntableActivate", "Single Step", 126, box,
                          Id::RequestTurntableSingleStep, 0, 0);
    // The gate is an additional condition on this row and Half Index below is added without one.
    // Both members are set before that next Button call, after which `step` may no longer point at
    // the row.
    step.Gate = 5;
    step.GateCaption = box;
    // The button's name comes from the program's own header, so code looking this row up through
    // FindManualButton should use the same constant rather than a literal.
    t.Button("grpTurntable1", own::kHalfIndexButton, "Half Index", 3013, box, Id::RequestHalfIndex,
             1, 0);
}

// Makes two groups for each of the six stations, one for the tape unit and one below it for the
// motorised sealing. The request arrays run in parallel: element k belongs to station k + 1 in all
// nine, so an entry out of order would send a button's request to another station.
void TapeStations(TableBuilder& t)
{
    const Id up[6] = {Id::RequestTape1Up, Id::RequestTape2Up, Id::RequestTape3Up,
                      Id::RequestTape4Up, Id::RequestTape5Up, Id::RequestTape6Up};
    const Id down[6] = {Id::RequestTape1Down, Id::RequestTape2Down, Id::RequestTape3Down,
                        Id::RequestTape4Down, Id::RequestTape5Down, Id::RequestTape6Down};
    const Id index[6] = {Id::RequestTape1SingleIndex, Id::RequestTape2SingleIndex,
                         Id::RequestTape3SingleIndex, Id::RequestTape4SingleIndex,
                         Id::RequestTape5SingleIndex, Id::RequestTape6SingleIndex};
    const Id idle[6] = {Id::RequestMotorizedTape1Idle, Id::RequestMotorizedTape2Idle,
                        Id::RequestMotorizedTape3Idle, Id::RequestMotorizedTape4Idle,
                        Id::RequestMotorizedTape5Idle, Id::RequestMotorizedTape6Idle};
    const Id park[6] = {Id::RequestMotorizedTape1Park, Id::RequestMotorizedTape2Park,
                        Id::RequestMotorizedTape3Park, Id::RequestMotorizedTape4Park,
                        Id::RequestMotorizedTape5Park, Id::RequestMotorizedTape6Park};
    const Id sUp[6] = {Id::RequestMotorizedTape1Up, Id::RequestMotorizedTape2Up,
                       Id::RequestMotorizedTape3Up, Id::RequestMotorizedTape4Up,
                       Id::RequestMotorizedTape5Up, Id::RequestMotorizedTape6Up};
    const Id sDown[6] = {Id::RequestMotorizedTape1Down, Id::RequestMotorizedTape2Down,
                         Id::RequestMotorizedTape3Down, Id::RequestMotorizedTape4Down,
                         Id::RequestMotorizedTape5Down, Id::RequestMotorizedTape6Down};
    const Id on[6] = {Id::RequestMotorizedTape1On, Id::RequestMotorizedTape2On,
                      Id::RequestMotorizedTape3On, Id::RequestMotorizedTape4On,
                      Id::RequestMotorizedTape5On, Id::RequestMotorizedTape6On};
    const Id off[6] = {Id::RequestMotorizedTape1Off, Id::RequestMotorizedTape2Off,
                       Id::RequestMotorizedTape3Off, Id::RequestMotorizedTape4Off,
                       Id::RequestMotorizedTape5Off, Id::RequestMotorizedTape6Off};
    for (int k = 0; k < 6; ++k) {
        const int n = k + 1;
        // Stations 1 to 3 go on the first sheet and 4 to 6 on the second.
        const AnsiString sheet = n <= 3 ? "ctlTabManualTape" : "ctlTabManualTape2";
        const AnsiString group = "grpManualTape" + D(n);
        const AnsiString sealing = "grpManualMotoriseTape" + D(n);
        // The column starts over on the second sheet: station 4 has k = 3 and is at left 8 again,
        // station 5 at 338. A group 320 wide leaves a gap of 10 to the next.
        const int left = 8 + (k % 3) * 330;
        t.Group(group, sheet, "Tape No. " + D(n), left, 8, 320, 148);
        // Starts at 160, just below the tape group, which ends at 8 + 148 = 156. The third column
        // used by Switch On and Switch Off ends at 8 + 2 * 92 + 86 = 278, inside the width of 320.
        t.Group(sealing, sheet, "Motorise Sealing " + D(n), left, 160, 320, 108);
        const AnsiString box = "Manual Mode - Tape" + D(n);
        auto& single = t.Button(group, "btnManualTape" + D(n) + "ISActivate", "Single Index", 114,
                                box, index[k], 1, 0);
        // Set on the index move; the Up and Down rows of the same station are left without this
        // condition.
        single.RequireStopped = true;
        t.Button(group, "btnManualTape" + D(n) + "Up", "Up", kSingleStep, box, up[k], 0, 3);
        t.Button(group, "btnManualTape" + D(n) + "Down", "Down", kSingleStep, box, down[k], 1, 3);
        const AnsiString ms = "Manual Mode - Motorise Sealing Tape" + D(n);
        const AnsiString stem = "btnManualMotorizedTape" + D(n);
        t.Button(sealing, stem + "Idle", "Sealing Idle", kSingleStep, ms + " Idle", idle[k], 0, 0);
        t.Button(sealing, stem + "Park", "Sealing Park", kSingleStep, ms + " Park", park[k], 1, 0);
        t.Button(sealing, stem + "Up", "Sealing Up", kSingleStep, ms + " Up", sUp[k], 0, 1);
        // The caption of the box says "Seal" although the button and its request say Down.
        t.Button(sealing, stem + "Down", "Sealing Down", kSingleStep, ms + " Seal", sDown[k], 1, 1);
        auto& sOn = t.Button(sealing, stem + "On", "Switch On", 148,
                             "Manual Mode - Energise Motorise Sealing Tape" + D(n), on[k], 2, 0);
        // The station number is stored twice, as the text Argument and as the integer Station. For
        // station 4 these are "4" and 4, and both have to be kept equal to the station the request
        // names.
        sOn.Argument = D(n);
        sOn.After = After::SealingOn;
        sOn.Station = n;
        auto& sOff =
            t.Button(sealing, stem + "Off", "Switch Off", 147,
                     "Manual Mode - De-Energise Motorise Sealing Tape" + D(n), off[k], 2, 1);
        // Same pairing as Switch On, with the opposite follow-up. `sOn` is no longer used at this
        // point, since adding this row may have moved it.
        sOff.Argument = D(n);
        sOff.After = After::SealingOff;
        sOff.Station = n;
    }
}

// Tube pushers and detape pushers have the same shape: one group per unit, with Up in column 0 and
// Down in column 1. Groups are 200 apart and 192 wide, so tube station 4 starts at 608 and ends at
// 800. A height of 72 holds a single row, whose buttons end at 47.
void TubeAndDetape(TableBuilder& t)
{
    const Id tubeUp[4] = {Id::RequestTubePusher1Up, Id::RequestTubePusher2Up,
                          Id::RequestTubePusher3Up, Id::RequestTubePusher4Up};
    const Id tubeDown[4] = {Id::RequestTubePusher1Down, Id::RequestTubePusher2Down,
                            Id::RequestTubePusher3Down, Id::RequestTubePusher4Down};
    for (int k = 0; k < 4; ++k) {
        const int n = k + 1;
        const AnsiString group = "grpTubeStation" + D(n);
        t.Group(group, "ctlTabTubeStation", "Tube Station " + D(n), 8 + k * 200, 8, 192, 72);
        const AnsiString box = "Manual Mode - Tube" + D(n) + " Pusher";
        t.Button(group, "btnManualTubePusher" + D(n) + "Up", "Up", kSingleStep, box, tubeUp[k], 0,
                 0);
        t.Button(group, "btnManualTubePusher" + D(n) + "Down", "Down", kSingleStep, box,
                 tubeDown[k], 1, 0);
    }
    const Id dUp[3] = {Id::RequestDetape1PusherUp, Id::RequestDetape2PusherUp,
                       Id::RequestDetape3PusherUp};
    const Id dDown[3] = {Id::RequestDetape1PusherDown, Id::RequestDetape2PusherDown,
                         Id::RequestDetape3PusherDown};
    // The detape names put the number before the word, as in btnManualDetape2PusherUp, whereas the
    // tube names end with number and direction, as in btnManualTubePusher2Up.
    for (int k = 0; k < 3; ++k) {
        const int n = k + 1;
        const AnsiString group = "grpDetape" + D(n);
        t.Group(group, "ctlTabDetape", "Detape " + D(n), 8 + k * 200, 8, 192, 72);
        const AnsiString box = "Manual Mode - Detape" + D(n) + " Pusher";
        t.Button(group, "btnManualDetape" + D(n) + "PusherUp", "Up", kSingleStep, box, dUp[k], 0,
                 0);
        t.Button(group, "btnManualDetape" + D(n) + "PusherDown", "Down", kSingleStep, box, dDown[k],
                 1, 0);
    }
}

void Precisors(TableBuilder& t)
{
    const Id step[6] = {Id::RequestPrecisor1SingleStep, Id::RequestPrecisor2SingleStep,
                        Id::RequestPrecisor3SingleStep, Id::RequestPrecisor4SingleStep,
                        Id::RequestPrecisor5SingleStep, Id::RequestPrecisor6SingleStep};
    const Id cycle[6] = {Id::RequestPrecisor1Cycle, Id::RequestPrecisor2Cycle,
                         Id::RequestPrecisor3Cycle, Id::RequestPrecisor4Cycle,
                         Id::RequestPrecisor5Cycle, Id::RequestPrecisor6Cycle};
    const Id open[6] = {Id::RequestPrecisor1Open, Id::RequestPrecisor2Open,
                        Id::RequestPrecisor3Open, Id::RequestPrecisor4Open,
                        Id::RequestPrecisor5Open, Id::RequestPrecisor6Open};
    const Id close[6] = {Id::RequestPrecisor1Close, Id::RequestPrecisor2Close,
                         Id::RequestPrecisor3Close, Id::RequestPrecisor4Close,
                         Id::RequestPrecisor5Close, Id::RequestPrecisor6Close};
    // Two lines of three groups: unit 5 has k = 4 and gets left 208, top 128.
    for (int k = 0; k < 6; ++k) {
        const int n = k + 1;
        // One program spells the word "Preciser" in every name and caption.
        const AnsiString word = own::kPrecisorWord;
        const AnsiString group = "grp" + word + D(n);
        t.Group(group, "ctlTab" + word, word + " " + D(n), 8 + (k % 3) * 200, 8 + (k / 3) * 120,
                192, 112);
        // The confirmation caption keeps the spelling "Precisor" whichever word the program uses
        // in its names and captions.
        const AnsiString active = "Manual Mode - Active Precisor" + D(n);
        t.Button(group, "btnManual" + word + D(n) + "Activate", "Single Step", kSingleStep,
                 "Manual Mode", step[k], 0, 0);
        // This name has the stem btnCycle instead of btnManual, so the row cannot be found by the
        // pattern of the other three.
        t.Button(group, "btnCycle" + word + D(n), "     Cycle    ", 3014, "Manual Mode", cycle[k],
                 1, 0);
        t.Button(group, "btnManual" + word + D(n) + "Open", "Open", kSingleStep, active, open[k], 0,
                 2);
        t.Button(group, "btnManual" + word + D(n) + "Close", "Close", kSingleStep, active, close[k],
                 1, 2);
    }
}

void Turners(TableBuilder& t)
{
    const Id step[4] = {Id::RequestTurner1SingleCycle, Id::RequestTurner2SingleCycle,
                        Id::RequestTurner3SingleCycle, Id::RequestTurner4SingleCycle};
    // One line per turner, with the moves in exactly the order of `names`. The loop takes caption,
    // button name and request from the same index m, so the two tables can only be reordered
    // together.
    const Id moves[4][6] = {
        {Id::RequestTurner1Up, Id::RequestTurner1Down, Id::RequestTurner1Open,
         Id::RequestTurner1Close, Id::RequestTurner1Turn, Id::RequestTurner1Home},
        {Id::RequestTurner2Up, Id::RequestTurner2Down, Id::RequestTurner2Open,
         Id::RequestTurner2Close, Id::RequestTurner2Turn, Id::RequestTurner2Home},
        {Id::RequestTurner3Up, Id::RequestTurner3Down, Id::RequestTurner3Open,
         Id::RequestTurner3Close, Id::RequestTurner3Turn, Id::RequestTurner3Home},
        {Id::RequestTurner4Up, Id::RequestTurner4Down, Id::RequestTurner4Open,
         Id::RequestTurner4Close, Id::RequestTurner4Turn, Id::RequestTurner4Home}};
    const char* names[6] = {"Up", "Down", "Open", "Close", "Turn", "Home"};
    for (int k = 0; k < 4; ++k) {
        const int n = k + 1;
        const AnsiString group = "grpTurner" + D(n);
        t.Group(group, "ctlTabTurner", own::kTurnerCaption + D(n), 8 + k * 200, 8, 192, 180);
        // The step button is named after "Orientator" and the six moves after "Turner", although
        // they share one group. Its request is the turner's SingleCycle, and its caption comes
        // from the program's own header.
        t.Button(group, "btnManualOrientator" + D(n) + "Activate", own::kTurnerStep, kSingleStep,
                 "Manual Mode", step[k], 0, 0);
        for (int m = 0; m < 6; ++m) {
            // Two columns are filled line by line below the step button: m = 3 (Close) gives
            // column 1, row 2, and m = 4 (Turn) gives column 0, row 3. Row 3 ends at 143, within
            // the group height of 180.
            t.Button(group, "btnManualTurner" + D(n) + names[m], names[m], kSingleStep,
                     "Manual Mode - Turner/Orientator" + D(n), moves[k][m], m % 2, 1 + m / 2);
        }
    }
}

void Transfers(TableBuilder& t)
{
    const Id step[2] = {Id::RequestTransfer1SingleStep, Id::RequestTransfer2SingleStep};
    // As for the turners, the order of the moves has to match `names`.
    const Id moves[2][4] = {{Id::RequestTransfer1Up, Id::RequestTransfer1Down,
                             Id::RequestTransfer1Open, Id::RequestTransfer1Close},
                            {Id::RequestTransfer2Up, Id::RequestTransfer2Down,
                             Id::RequestTransfer2Open, Id::RequestTransfer2Close}};
    const char* names[4] = {"Up", "Down", "Open", "Close"};
    for (int k = 0; k < 2; ++k) {
        const int n = k + 1;
        const AnsiString group = "grpTransfer" + D(n);
        t.Group(group, "ctlTabTransfer", "Transfer Station " + D(n), 8 + k * 200, 8, 192, 148);
        // The first station's name carries no number, so it is chosen here rather than built from
        // n.
        t.Button(group, k == 0 ? "btnManualTFActivate" : "btnManualTF2Activate", "Single Step",
                 kSingleStep, "Manual Mode", step[k], 0, 0);
        for (int m = 0; m < 4; ++m) {
            // Uses the turner layout with four moves: Up and Down on row 1, Open and Close on row
            // 2.
            t.Button(group, "btnManualTransfer" + D(n) + names[m], names[m], kSingleStep,
                     "Manual Mode - Transfer" + D(n), moves[k][m], m % 2, 1 + m / 2);
        }
    }
}

void Others(TableBuilder& t)
{
    t.Group("grpStepperMotors", "ctlTabOthers", "Stepper Motors", 8, 8, 200, 72);
    auto& on = t.Button("grpStepperMotors", "btnSM24VOn", "DC 24V On", 3020, "Manual Mode - DC 24v",
                        Id::RequestStepperMotors24VOn, 0, 0);
    // Set before the Off row is added, because that call may move the row `on` refers to.
    on.After = After::StepperMotorsOn;
    auto& off = t.Button("grpStepperMotors", "btnSM24VOff", "DC 24V Off", 3019,
                         "Manual Mode - DC 24v", Id::RequestStepperMotors24VOff, 1, 0);
    off.After = After::StepperMotorsOff;
    // The linear motor's and the laser's captions are longer than a column of 92 holds.
    t.Group("grpLinear", "ctlTabOthers", "Linear Motor", 216, 8, 350, 72);
    const AnsiString lm = "Manual Mode - Linear Motor";
    // Replaces left and width of a row that Button has already placed, leaving top and height
    // alone. Columns become 114 apart and 110 wide: column 2 starts at 236 and ends at 346, inside
    // the linear motor group's 350. Since the position is overwritten, the column given here
    // counts, not the one given to Button. It returns the same stored row, so After can be set in
    // the same statement.
    const auto wide = [](TManualButton& b, int col) -> TManualButton& {
        b.Bounds[0] = 8 + col * 114;
        b.Bounds[2] = 110;
        return b;
    };
    wide(t.Button("grpLinear", "btnLinearMotorRef", "Reference", 3016, lm,
                  Id::RequestLinearMotorReference, 0, 0),
         0)
        .After = After::LinearStepDown;
    wide(t.Button("grpLinear", "btnManualLinearMotorUp", "Single Step Up", 3018, lm,
                  Id::RequestLinearMotorStepUp, 1, 0),
         1)
        .After = After::LinearStepDown;
    wide(t.Button("grpLinear", "btnManualLinearMotorDown", "Single Step Down", 3017, lm,
                  Id::RequestLinearMotorStepDown, 2, 0),
         2)
        .After = After::LinearStepUp;
    t.Group("grpLaserMark", "ctlTabOthers", "Laser Mark", 574, 8, 200, 72);
    TManualButton& trigger =
        wide(t.Button("grpLaserMark", "btnManualLaserMarking", "Manual Trigger", 111,
                      "Manual Mode - Laser Mark", Id::RequestLaserMarkTrigger, 0, 0),
             0);
    // The gate has the same value as the turntable's, but its caption differs from this row's
    // confirmation caption. The reference is still valid here because no row has been added since.
    trigger.Gate = 5;
    trigger.GateCaption = "Manual Mode - Access Level";
}

// The six actuators of a HYB or multi-bin unit, its pusher too on a multi-bin.
void BinUnit(TableBuilder& t, const AnsiString& kind, const AnsiString& sheet, int n,
             const Id (&ids)[8], bool pusher)
{
    // Units count from 1 and are placed 196 apart: the fifth starts at 792 and ends at 980. With a
    // pusher there are four rows, the last ending at 143, which is why the group is taller.
    const AnsiString group = "grp" + kind + D(n);
    t.Group(group, sheet, kind + " " + D(n), 8 + (n - 1) * 196, 8, 188, pusher ? 180 : 148);
    const char* actuators[4] = {"Clamper", "Actuator", "Slider", "Pusher"};
    const char* ways[4][2] = {{"Open", "Close"}, {"Left", "Right"}, {"In", "Out"}, {"Up", "Down"}};
    // Stopping at three actuators without a pusher limits the request index to 5. That matters
    // because the HYB lines fill only the first six of their eight entries.
    for (int a = 0; a < (pusher ? 4 : 3); ++a) {
        AnsiString box = "Manual Mode - " + kind + " " + D(n) + " " + actuators[a];
        for (int w = 0; w < 2; ++w) {
            // The one caption the form gives with a blank after it.
            const AnsiString caption =
                kind == "HYB" && n == 3 && a == 2 && w == 0 ? box + " " : box;
            // Requests are stored in pairs, one pair per actuator. For the slider (a = 2) and Out
            // (w = 1) the index is 5, in column 1 of row 2, and for HYB unit 3 the name becomes
            // btnHYB3SliderOut. The order of `actuators`, `ways` and the callers' arrays therefore
            // has to agree.
            t.Button(group, "btn" + kind + D(n) + actuators[a] + ways[a][w], ways[a][w],
                     kSingleStep, caption, ids[a * 2 + w], w, a);
        }
    }
}

void HybAndMultiBin(TableBuilder& t)
{
    // Each line lists six requests for an array of eight. The last two are value-initialised and
    // are not real choices; passing `pusher` as true for these units would turn them into buttons.
    const Id hyb[5][8] = {
        {Id::RequestHYB1ClamperOpen, Id::RequestHYB1ClamperClose, Id::RequestHYB1ActuatorLeft,
         Id::RequestHYB1ActuatorRight, Id::RequestHYB1SliderIn, Id::RequestHYB1SliderOut},
        {Id::RequestHYB2ClamperOpen, Id::RequestHYB2ClamperClose, Id::RequestHYB2ActuatorLeft,
         Id::RequestHYB2ActuatorRight, Id::RequestHYB2SliderIn, Id::RequestHYB2SliderOut},
        {Id::RequestHYB3ClamperOpen, Id::RequestHYB3ClamperClose, Id::RequestHYB3ActuatorLeft,
         Id::RequestHYB3ActuatorRight, Id::RequestHYB3SliderIn, Id::RequestHYB3SliderOut},
        {Id::RequestHYB4ClamperOpen, Id::RequestHYB4ClamperClose, Id::RequestHYB4ActuatorLeft,
         Id::RequestHYB4ActuatorRight, Id::RequestHYB4SliderIn, Id::RequestHYB4SliderOut},
        {Id::RequestHYB5ClamperOpen, Id::RequestHYB5ClamperClose, Id::RequestHYB5ActuatorLeft,
         Id::RequestHYB5ActuatorRight, Id::RequestHYB5SliderIn, Id::RequestHYB5SliderOut}};
    for (int n = 1; n <= 5; ++n) BinUnit(t, "HYB", "ctlTabHYB", n, hyb[n - 1], false);
    // Here all eight places are filled, the pusher's pair last, as BinUnit expects when `pusher`
    // is true.
    const Id multi[3][8] = {{Id::RequestMultiBin1ClamperOpen, Id::RequestMultiBin1ClamperClose,
                             Id::RequestMultiBin1ActuatorLeft, Id::RequestMultiBin1ActuatorRight,
                             Id::RequestMultiBin1SliderIn, Id::RequestMultiBin1SliderOut,
                             Id::RequestMultiBin1PusherUp, Id::RequestMultiBin1PusherDown},
                            {Id::RequestMultiBin2ClamperOpen, Id::RequestMultiBin2ClamperClose,
                             Id::RequestMultiBin2ActuatorLeft, Id::RequestMultiBin2ActuatorRight,
                             Id::RequestMultiBin2SliderIn, Id::RequestMultiBin2SliderOut,
                             Id::RequestMultiBin2PusherUp, Id::RequestMultiBin2PusherDown},
                            {Id::RequestMultiBin3ClamperOpen, Id::RequestMultiBin3ClamperClose,
                             Id::RequestMultiBin3ActuatorLeft, Id::RequestMultiBin3ActuatorRight,
                             Id::RequestMultiBin3SliderIn, Id::RequestMultiBin3SliderOut,
                             Id::RequestMultiBin3PusherUp, Id::RequestMultiBin3PusherDown}};
    for (int n = 1; n <= 3; ++n) BinUnit(t, "MultiBin", "ctlTabMultiBin", n, multi[n - 1], true);
}

void Visions(TableBuilder& t)
{
    t.Group("grpVisionOrientation", "tabVision", "Vision Orientation", 8, 8, 192, 112);
    // The parent is the group added just above, so the position is relative to that group. The
    // outer group comes first in the list, so a loop over ManualGroups meets it before the one
    // inside.
    t.Group("grpVisionOrientationPusher", "grpVisionOrientation", "", 4, 52, 184, 56);
    t.Button("grpVisionOrientation", "btnManualVisionOrientation", "Single Step", 3015,
             "Manual Mode - Vision Orientation", Id::RequestVisionOrientationSingleStep, 0, 0);
    const AnsiString vop = "Manual Mode - Vision Orientation Pusher";
    t.Button("grpVisionOrientationPusher", "btnManualVisionOrientationPusherUp", "Up", kSingleStep,
             vop, Id::RequestVisionOrientationPusherUp, 0, 0);
    t.Button("grpVisionOrientationPusher", "btnManualVisionOrientationPusherDown", "Down",
             kSingleStep, vop, Id::RequestVisionOrientationPusherDown, 1, 0);
    const Id step[8] = {Id::RequestVision1SingleStep, Id::RequestVision2SingleStep,
                        Id::RequestVision3SingleStep, Id::RequestVision4SingleStep,
                        Id::RequestVision5SingleStep, Id::RequestVision6SingleStep,
                        Id::RequestVision7SingleStep, Id::RequestVision8SingleStep};
    const Id up[8] = {Id::RequestVision1PusherUp, Id::RequestVision2PusherUp,
                      Id::RequestVision3PusherUp, Id::RequestVision4PusherUp,
                      Id::RequestVision5PusherUp, Id::RequestVision6PusherUp,
                      Id::RequestVision7PusherUp, Id::RequestVision8PusherUp};
    const Id down[8] = {Id::RequestVision1PusherDown, Id::RequestVision2PusherDown,
                        Id::RequestVision3PusherDown, Id::RequestVision4PusherDown,
                        Id::RequestVision5PusherDown, Id::RequestVision6PusherDown,
                        Id::RequestVision7PusherDown, Id::RequestVision8PusherDown};
    for (int k = 0; k < 8; ++k) {
        const int n = k + 1;
        const AnsiString group = "grpVision" + D(n);
        const AnsiString pusher = "grpVisionPusher" + D(n);
        // Starts at 208 to leave room for the orientation group, which ends at 200. The eight
        // units stand in two lines of four: vision 6 has k = 5 and gets left 404, top 148.
        t.Group(group, "tabVision", "Vision " + D(n), 208 + (k % 4) * 196, 8 + (k / 4) * 140, 188,
                132);
        t.Group(pusher, group, "", 4, 72, 180, 56);
        auto& single = t.Button(group, "btnManualVision" + D(n), "Single Step", 125,
                                "Manual Mode - Vision " + D(n), step[k], 0, 1);
        // The eight rows share message 125, so the vision number is carried separately in
        // Argument.
        single.Argument = D(n);
        const AnsiString box = "Manual Mode - Vision " + D(n) + " Pusher";
        // These rows belong to the inner group, so row 0 counts from the top of that group and not
        // from the vision's own.
        t.Button(pusher, "btnManualVisionPusher" + D(n) + "Up", "Up", kSingleStep, box, up[k], 0,
                 0);
        t.Button(pusher, "btnManualVisionPusher" + D(n) + "Down", "Down", kSingleStep, box, down[k],
                 1, 0);
    }
}

// The pusher's moves are on row 0 and the clamper's on row 2, each pair with its own confirmation
// caption. Table calls this only for a program whose header switches the knocker on.
void Knocker(TableBuilder& t)
{
    t.Group("grpKnocker", "ctlTabKnocker", "Knocker ", 8, 8, 200, 112);
    t.Button("grpKnocker", "btnManualKnockerPusherUp", "Up", kSingleStep,
             "Manual Mode - Knocker Pusher", Id::RequestKnockerPusherUp, 0, 0);
    t.Button("grpKnocker", "btnManualKnockerPusherDown", "Down", kSingleStep,
             "Manual Mode - Knocker Pusher", Id::RequestKnockerPusherDown, 1, 0);
    t.Button("grpKnocker", "btnManualKnockerClamperOpen", "Open", kSingleStep,
             "Manual Mode - Knocker Clamper", Id::RequestKnockerClamperOpen, 0, 2);
    t.Button("grpKnocker", "btnManualKnockerClamperClose", "Close", kSingleStep,
             "Manual Mode - Knocker Clamper", Id::RequestKnockerClamperClose, 1, 2);
}

const TableBuilder& Table()
{
    // Built on the first call and never changed afterwards, so references and pointers into its
    // vectors stay valid until the program ends. A function-local static is also initialised once
    // only, even if two threads arrive together.
    static const TableBuilder table = [] {
        TableBuilder t;
        // The order of these calls is the order of the rows in ManualButtons and ManualGroups. A
        // new family of buttons needs a call here, or its rows never reach the window.
        TestStations(t);
        Insertion(t);
        Turntable(t);
        TapeStations(t);
        TubeAndDetape(t);
        Precisors(t);
        Turners(t);
        Transfers(t);
        Others(t);
        HybAndMultiBin(t);
        Visions(t);
        if (own::kKnocker) Knocker(t);
        // Runs last, so the program's own rows follow the shared ones and win in FindManualButton
        // if a name occurs twice.
        own::Buttons(t);
        return t;
    }();
    return table;
}

}  // namespace

// Both lists come from the same static table and are returned by reference, without a copy.
const std::vector<TManualButton>& ManualButtons() { return Table().buttons; }
const std::vector<TManualGroup>& ManualGroups() { return Table().groups; }

// Looks a row up by its exact button name and returns null when there is none, so the result needs
// a check before use. The pointer leads into the static table and must not be deleted.
const TManualButton* FindManualButton(const AnsiString& name)
{
    static const std::map<AnsiString, const TManualButton*> byName = [] {
        std::map<AnsiString, const TManualButton*> m;
        // Binding by reference is essential: with a copy, &b would point at a loop variable that
        // is gone after each pass. A repeated name overwrites the earlier entry.
        for (const auto& b : ManualButtons()) m[b.Name] = &b;
        return m;
    }();
    const auto it = byName.find(name);
    return it == byName.end() ? nullptr : it->second;
}
