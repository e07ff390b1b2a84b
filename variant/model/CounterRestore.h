#pragma once
#include <cstdint>
#include <vector>

// The variant's counters carried over a restart: every sorter bin, other-reject bin, tape station
// and the lot's input quantities put their stored current counter back into the soft PLC's
// counter block DB12 when they are made, before the worker thread starts, so the soft PLC's own
// counters go on from the registry. Addresses are S7 byte addresses of DB12.
namespace db12 {

constexpr int kBlock = 12;
// The words the block must hold: the restore reaches DBW1798.
constexpr int kWords = 900;

// One counter to put back: a word, or a double word for the input quantities.
struct TCounterWord {
    int Address;
    std::uint32_t Value;
    bool Double = false;
};

// Where each element keeps its counter; empty where the element has none in DB12.
std::vector<int> SortBinAddress(int n);         // bins 1 to 128
std::vector<int> OtherRejectBinAddress(int n);  // bins 10-104, 190-192, 210-304, 390-392
// Tape stations: the current counter (stations 1 to 10) and the empty-pocket counter (1 to 6).
std::vector<int> TapeCounterAddress(int station);
std::vector<int> EmptyPocketAddress(int station);
constexpr int kLotInputAddress[2] = {348, 408};  // double words, sides A and B

// Reads DB12 through the process's block list; when it is missing or unreadable shows
// "Unable to read DB12. Size must > 900 Word !" captioned readCaption and writes nothing (true:
// the element stays usable). Otherwise writes each counter the block holds lower than its stored
// value, only its own words, so a count the soft PLC made since the read is not put back; one the
// block holds as high or higher is the soft PLC's newer count (it ran on while the program was
// down) and is left as it is. The first failed write shows "Unable to write
// counter to DB 12 !" captioned writeCaption and answers false. No counter: nothing is read or
// written, and the restore counts as done.
bool RestoreCounters(const std::vector<TCounterWord>& words, const char* readCaption,
                     const char* writeCaption);

// Restores the copy (current, accumulated) of a scan's bag ("S7" sort bin 7, "R20" reject bin
// 20), counted in DB12 at `at`, as RestoreCounters does: all of it, unless the bag's record says
// its label is out or its clear went out, for the bag the copy counts; then only what came into
// the bag after its label, the next bag's, and nothing (true) when that is none. The copy of a
// bin's count lags the clear (it follows the worker's reads), so a start after a power cut would
// give such a copy's whole count to the fresh soft PLC: the labelled bag full again, its clear
// told twice and, its counts moved on, a second label. What a clear kept for the next bag and the
// PLC link still holds on disk (TPCPLC::KeepCountsCopy) is the link's to give back, not the
// copy's.
bool RestoreBagCounter(const char* bag, const std::vector<int>& at, std::uint32_t current,
                       int accumulated, const char* readCaption, const char* writeCaption);

// While one lives, the restores are queued and given when the last one ends: the block read
// once, each kind's counters written one run of neighbouring words a call (some ten calls for the
// 128 sorter bins, 400 other-reject bins, tape stations and lot inputs in place of a read and a
// write each, which a slow link answers one by one), and a missing block told once per caption.
// Each restore answers true while queued. Held around the making of the model at the start.
// Beside a soft PLC that answers nothing the queued restores are owed under owner
// (plcstartup) and their boxes left out; made again once the link is up, they still raise only
// what the block holds lower, so a count the soft PLC made meanwhile is neither lowered nor added
// to.
class COneBoxPerKind {
public:
    explicit COneBoxPerKind(const void* owner);
    ~COneBoxPerKind();
    COneBoxPerKind(const COneBoxPerKind&) = delete;
    COneBoxPerKind& operator=(const COneBoxPerKind&) = delete;

private:
    const void* owner_;
};

}  // namespace db12
