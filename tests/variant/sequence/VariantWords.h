#pragma once
// Where the variant's counters lie in the soft PLC, for the tests that compare what the program
// keeps with what the simulator counted.
#include <utility>

namespace variant_words {

// DB12 byte of sorter bin n's counter word and DB3 byte of its yield double word.
inline int SorterWord(int n)
{
    return n <= 20 ? 2 * (n - 1) : n <= 64 ? 96 + 2 * (n - 21) : 200 + 2 * (n - 65);
}
inline int YieldDword(int n) { return n <= 20 ? 4 * (n - 1) : 4 * n + 36; }

// The per-class reject words of side A (DB12) with the other-reject bins they feed: bottom,
// top, side, 3D, 5S and orientation vision, then the "Other Output (UR)" counters.
inline constexpr std::pair<int, int> kClassWords[] = {
    {900, 10},  {902, 11},  {904, 12},   {906, 13},   {908, 14},   {920, 20},   {922, 21},
    {924, 22},  {926, 23},  {928, 24},   {930, 25},   {932, 26},   {934, 27},   {940, 30},
    {942, 31},  {944, 32},  {946, 33},   {948, 34},   {960, 40},   {962, 41},   {964, 42},
    {966, 43},  {968, 44},  {980, 50},   {982, 51},   {984, 52},   {986, 53},   {988, 54},
    {1000, 60}, {1078, 99}, {1080, 100}, {1082, 101}, {1084, 102}, {1086, 103}, {1088, 104},
};

}  // namespace variant_words
