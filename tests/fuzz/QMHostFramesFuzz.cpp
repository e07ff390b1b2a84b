// The QM host's lot-function, remote-control and reel-report reply frames, as the tester link
// (type 5) parses them, against the split of the "NP"/"RR" data the lot functions act on: every
// command raised is one the handlers know, a reel reply names a one-digit station and at most two
// characters of status, and a split either names its error (21, 22 or 23) or gives parts that lie
// inside the data in order (lot, chip type, side letter). Input: the stream.
#include "links/tester/MC300B.h"
#include "links/tester/QMLotData.h"
#include "platform/rtl/Clock.h"
#include "tests/fuzz/support/FuzzHome.h"
#include "tests/fuzz/support/FuzzInput.h"
#include "tests/fuzz/support/JumpClock.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

void CheckSplit(const AnsiString& data)
{
    const TQMLotData d = SplitQMLotData(data);
    if (d.error != 0) {
        kvfuzz::Check(d.error == 21 || d.error == 22 || d.error == 23, "an unknown split error");
        kvfuzz::Check(d.lot.empty() && d.chip.empty() && d.side.empty(),
                      "a refused split gave parts");
        return;
    }
    kvfuzz::Check(data.size() >= 4, "data shorter than 4 characters was split");
    kvfuzz::Check(d.side.size() == 1 && d.last.size() == 2, "side or last of the wrong size");
    kvfuzz::Check(data.compare(1, d.lot.size(), d.lot) == 0 && data[1 + d.lot.size()] == ',',
                  "the lot number is not what follows the first delimiter");
    kvfuzz::Check(d.lot.find(',') == AnsiString::npos, "the lot number holds a comma");
    kvfuzz::Check(1 + d.lot.size() + 1 + d.chip.size() + 2 <= data.size() || d.chip.empty(),
                  "the chip type runs into the side letter");
    kvfuzz::Check(data.back() == d.side[0], "the side is not the last character");
}

kvfuzz::JumpClock g_clock;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kvfuzz::EnterHome();
    rtl::SetClock(&g_clock);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kvfuzz::Input in(data, size);
    const std::string stream = std::string(in.Rest());
    TMC300B t(nullptr);
    t.TesterType = 5;
    t.setBufferSizeInput(512);
    t.OnLotFunction = [](vcl::TObject*, const AnsiString& c, const AnsiString& d,
                         const AnsiString&) {
        kvfuzz::Check(c == "PB" || c == "PE" || c == "NP" || c == "RR" || c == "CP" ||
                          c == "PROTOCOL" || c == "DTPROTOCOL",
                      "an unknown lot function was raised");
        if (c == "NP" || c == "RR") CheckSplit(d);
    };
    t.OnRemoteControl = [](vcl::TObject*, const AnsiString& c, const AnsiString& d) {
        kvfuzz::Check(c == "MF" || c == "MS" || c == "AL" || c == "ES",
                      "an unknown remote-control command was raised");
        kvfuzz::Check(!d.empty(), "remote-control data is never empty");
    };
    const auto reel = [](std::vector<std::string> commands) {
        return [commands](vcl::TObject*, const AnsiString& c, int station, const AnsiString& d) {
            bool known = false;
            for (const std::string& k : commands) known = known || c == k;
            kvfuzz::Check(known, "an unknown reel reply was raised");
            kvfuzz::Check(station >= 0 && station <= 9, "a reel station of more than one digit");
            kvfuzz::Check(d.size() <= 2, "a reel status of more than two characters");
        };
    };
    t.OnTapeReelData = reel({"CR", "AR"});
    t.OnDetapeTapeReelData = reel({"TCR", "TAR"});
    t.OnDetapeReelData = reel({"DAR"});
    t.ReceiveBytes(stream);
    t.FlushPendingChecksum();
    return 0;
}
