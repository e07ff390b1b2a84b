// Bytes from a Vitrox vision PC against the vision link's receive parser: however the reads split
// the stream, the parser gives the same events as for the whole stream and never holds more than
// its capped receive buffer. Input: a mode byte (bit 0: summary mode, bit 1: an end prefix is
// expected, the bits above: the command waiting for its answer), a chunk-size byte, then the
// stream.
#include "links/vision/VitCommVision.h"
#include "tests/fuzz/support/FuzzHome.h"
#include "tests/fuzz/support/FuzzInput.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Run(unsigned char mode, const std::string& stream, std::size_t chunk)
{
    TVitCommVision link(nullptr);
    static const char* const waiting[] = {"",          "<LD,R1,0,T>", "<NEW,L1,0,0>",
                                          "<END,,0,>", "<LDBARCODE>", "summary"};
    link.SetReceiveState(mode & 2 ? "T" : "", mode & 1, waiting[(mode >> 2) % 6]);
    std::vector<std::string> events;
    auto status = [&](char tag) {
        return
            [&, tag](vcl::TObject*, bool ok) { events.push_back(std::string(1, tag) + "01"[ok]); };
    };
    auto text = [&](char tag) {
        return [&, tag](vcl::TObject*, const AnsiString& s) { events.push_back(tag + s); };
    };
    link.OnReceivedLoadFileStatus = status('l');
    link.OnReceivedRunStatus = status('r');
    link.OnReceivedStopStatus = status('s');
    link.OnReceivedNewLotStatus = status('n');
    link.OnReceivedEndLotStatus = status('e');
    link.OnReceivedBarcodeInspectionStatus = status('b');
    link.OnInvalidMsg = text('i');
    link.OnReceivedSummary = text('S');
    link.OnReceivedUnitID = text('u');
    link.OnReceivedYieldLimit = text('y');
    link.OnReceivedLoadRecipePrefixMismatchStatus = text('m');
    for (std::size_t i = 0; i < stream.size(); i += chunk) {
        link.ReceiveBytes(stream.substr(i, chunk));
        kvfuzz::Check(link.ReceiveBuffer().size() <= TVitCommVision::MaxReceiveBuffer,
                      "the receive buffer outgrew its cap");
    }
    return events;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kvfuzz::EnterHome();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kvfuzz::Input in(data, size);
    const unsigned char mode = in.Byte();
    const std::size_t chunk = 1 + in.Byte() % 64;
    const std::string stream = std::string(in.Rest());
    const auto whole = Run(mode, stream, stream.size() + 1);
    kvfuzz::Check(Run(mode, stream, chunk) == whole, "a split stream gave other events");
    return 0;
}
