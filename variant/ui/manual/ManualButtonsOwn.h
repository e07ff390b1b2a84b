// The variant window's own plain buttons: the four table precisers and the four top turners, and
// its name of the half-index button. Included inside ManualButtons.cpp's table, after
// TableBuilder. No include guard on purpose.
namespace own {

constexpr const char* kHalfIndexButton = "wbtnHalfIndex";
constexpr const char* kPrecisorWord = "Preciser";
constexpr bool kKnocker = false;  // the knocker page
// The turner groups' captions and their orientation button's.
const AnsiString kTurnerCaption = "Turner ";
constexpr const char* kTurnerStep = "Single Cycle";

inline void TablePrecisers(TableBuilder& t)
{
    const Id open[4] = {Id::RequestTablePreciser1Open, Id::RequestTablePreciser2Open,
                        Id::RequestTablePreciser3Open, Id::RequestTablePreciser4Open};
    const Id close[4] = {Id::RequestTablePreciser1Close, Id::RequestTablePreciser2Close,
                         Id::RequestTablePreciser3Close, Id::RequestTablePreciser4Close};
    for (int k = 0; k < 4; ++k) {
        const AnsiString n = D(k + 1);
        const AnsiString group = "grpTablePreciser" + n;
        t.Group(group, "ctlTabTablePreciser", "Table Preciser " + n, 8 + k * 200, 8, 192, 72);
        // The confirmation boxes keep the old spelling; the failure boxes the new one.
        const AnsiString box = "Manual Mode - Table Precisor" + n;
        t.Button(group, "btnManualTablePreciser" + n + "Open", "Open", kSingleStep, box + " Open",
                 open[k], 0, 0);
        t.Button(group, "btnManualTablePreciser" + n + "Close", "Close", kSingleStep,
                 box + " Close", close[k], 1, 0);
    }
}

inline void TopTurners(TableBuilder& t)
{
    // In each turner's request order: clamper open and close, pusher up and down, turn, home.
    const Id moves[4][6] = {{Id::RequestTopTurner1ClamperOpen, Id::RequestTopTurner1ClamperClose,
                             Id::RequestTopTurner1PusherUp, Id::RequestTopTurner1PusherDown,
                             Id::RequestTopTurner1Turn, Id::RequestTopTurner1Home},
                            {Id::RequestTopTurner2ClamperOpen, Id::RequestTopTurner2ClamperClose,
                             Id::RequestTopTurner2PusherUp, Id::RequestTopTurner2PusherDown,
                             Id::RequestTopTurner2Turn, Id::RequestTopTurner2Home},
                            {Id::RequestTopTurner3ClamperOpen, Id::RequestTopTurner3ClamperClose,
                             Id::RequestTopTurner3PusherUp, Id::RequestTopTurner3PusherDown,
                             Id::RequestTopTurner3Turn, Id::RequestTopTurner3Home},
                            {Id::RequestTopTurner4ClamperOpen, Id::RequestTopTurner4ClamperClose,
                             Id::RequestTopTurner4PusherUp, Id::RequestTopTurner4PusherDown,
                             Id::RequestTopTurner4Turn, Id::RequestTopTurner4Home}};
    struct TMove {
        const char* name;
        const char* caption;
        const char* box;
        int col, row;  // pusher on line 0, clamper on line 1, orientation on line 2
    };
    // Columns 1 and 2: column 0 holds the lines' labels (the window's design).
    const TMove kMoves[6] = {{"ClamperOpen", "Open", "Clamper Open", 1, 1},
                             {"ClamperClose", "Close", "Clamper Close", 2, 1},
                             {"PusherUp", "Up", "Pusher Up", 1, 0},
                             {"PusherDown", "Down", "Pusher Down", 2, 0},
                             {"Turn", "Turn", "Turn", 1, 2},
                             {"Home", "Home", "Home", 2, 2}};
    for (int k = 0; k < 4; ++k) {
        const AnsiString n = D(k + 1);
        const AnsiString group = "grpTopTurner" + n;
        t.Group(group, "ctlTabTopTurner", "Top Turner " + n, 8 + (k % 2) * 300, 8 + (k / 2) * 132,
                292, 124);
        for (int m = 0; m < 6; ++m) {
            const TMove& mv = kMoves[m];
            t.Button(group, "btnManualTopTurner" + n + mv.name, mv.caption, kSingleStep,
                     "Manual Mode - TopTurner" + n + " " + mv.box, moves[k][m], mv.col, mv.row);
        }
    }
}

inline void Buttons(TableBuilder& t)
{
    TablePrecisers(t);
    TopTurners(t);
}

}  // namespace own
