// The plain buttons only this program's manual-mode window has, and the names it gives shared
// ones. Included inside ManualButtons.cpp's table, after TableBuilder; the primary has no rows of
// its own. No include guard on purpose.
namespace own {

constexpr const char* kHalfIndexButton = "btnHalfIndex";
constexpr const char* kPrecisorWord = "Precisor";
constexpr bool kKnocker = true;  // the knocker page

inline void Buttons(TableBuilder&) {}

}  // namespace own
