// Bytes from a serial tester (or the QM host behind a tester port) against the tester link's
// receive parser: whatever arrives and however the reads split it, the parser gives the same
// events as for the whole stream, never reports an ESC "C" acknowledgement as a bin result, and
// holds no more than one input buffer of text. Input: a tester type byte, a chunk-size byte,
// then the stream.
#include "links/tester/MC300B.h"
#include "platform/rtl/Clock.h"
#include "tests/fuzz/support/FuzzHome.h"
#include "tests/fuzz/support/FuzzInput.h"
#include "tests/fuzz/support/JumpClock.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// The link's pacing pauses cost nothing here: the clock jumps to each deadline.
std::vector<std::string> Run(unsigned char type, const std::string& stream, std::size_t chunk)
{
    TMC300B t(nullptr);
    t.TesterType = type;
    t.setBufferSizeInput(512);  // small, so the overlong-message path is reached
    std::vector<std::string> events;
    auto add = [&](const std::string& s) { events.push_back(s); };
    t.OnRS232BinResult = [&](vcl::TObject*, int bin, int sum, int size, bool valid) {
        kvfuzz::Check(bin >= 1, "a bin result below 1 was reported");
        add("C" + std::to_string(bin) + "," + std::to_string(sum) + "," + std::to_string(size) +
            std::to_string(valid));
    };
    t.OnBinResult = [&](vcl::TObject*, bool r, int n) {
        add("H" + std::to_string(r) + std::to_string(n));
    };
    t.OnZU300BResponse = [&](vcl::TObject*, EnumMCResponse c) { add("I" + std::to_string(c)); };
    t.OnAemulusResponse = [&](vcl::TObject*, EnumMCResponse c, const AnsiString& s) {
        add("A" + std::to_string(c) + s);
    };
    auto text = [&](char tag) {
        return [&, tag](vcl::TObject*, const AnsiString& s) { add(tag + s); };
    };
    t.OnRecordData = text('r');
    t.OnRecordHeader = text('h');
    t.OnUnknownEscData = text('u');
    t.OnTestLowYieldLimitTrigger = text('y');
    t.OnConsecutiveTestFailTrigger = text('f');
    t.OnRemoteControl = [&](vcl::TObject*, const AnsiString& c, const AnsiString& d) {
        add("R" + c + "|" + d);
    };
    t.OnLotFunction = [&](vcl::TObject*, const AnsiString& c, const AnsiString& d,
                          const AnsiString& chip) { add("L" + c + "|" + d + "|" + chip); };
    auto reel = [&](char tag) {
        return [&, tag](vcl::TObject*, const AnsiString& c, int id, const AnsiString& d) {
            add(tag + c + std::to_string(id) + d);
        };
    };
    t.OnTapeReelData = reel('T');
    t.OnDetapeTapeReelData = reel('D');
    t.OnDetapeReelData = reel('E');
    t.OnDataAvailable = [&](vcl::TObject*) { add("d" + t.ReadComm()); };
    for (std::size_t i = 0; i < stream.size(); i += chunk) t.ReceiveBytes(stream.substr(i, chunk));
    t.FlushPendingChecksum();
    kvfuzz::Check(t.FReceiveBuffer.size() <= 512, "the receive buffer outgrew its input size");
    return events;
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
    const unsigned char type = in.Byte() % 7;
    const std::size_t chunk = 1 + in.Byte() % 64;
    const std::string stream = std::string(in.Rest());
    const auto whole = Run(type, stream, stream.size() + 1);
    kvfuzz::Check(Run(type, stream, chunk) == whole, "a split stream gave other events");
    return 0;
}
