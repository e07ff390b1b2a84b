// The plain buttons only this program's manual-mode window has, and the names it gives shared
// ones. Included inside ManualButtons.cpp's table, after TableBuilder; the primary has no rows of
// its own. No include guard on purpose.
namespace own {

constexpr const char* kHalfIndexButton = "btnHalfIndex";
constexpr const char* kPrecisorWord = "Precisor";
constexpr bool kKnocker = true;  // the knocker page
// The turner groups' captions and their orientation button's.
const AnsiString kTurnerCaption = "Orientator ";
constexpr const char* kTurnerStep = "Single Step";

inline void Buttons(TableBuilder&) {}

}  // namespace own
