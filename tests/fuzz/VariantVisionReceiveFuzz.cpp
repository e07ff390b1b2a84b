// Bytes from a Vitrox vision PC against the variant build's vision link parser: however the reads
// split the stream, the parser gives the same events and acknowledgements as for the whole stream
// and never holds more than its capped receive buffer. Input: the expected-reply byte (its value
// modulo 4; the bits above: the command waiting for its answer), a chunk-size byte, then the
// stream.
#include "links/vision/VitCommVision.h"
#include "tests/fuzz/support/FuzzHome.h"
#include "tests/fuzz/support/FuzzInput.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Run(unsigned char expected, const std::string& stream, std::size_t chunk)
{
    TVitCommVision link(nullptr);
    static const char* const waiting[] = {"", "<LD,R1,0,>", "<NEW,L1,0,0>", "<END,,0,>", "summary"};
    link.SetExpectedReply(expected % 4, waiting[(expected >> 2) % 5]);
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
    link.OnInvalidMsg = text('i');
    link.OnReceivedSummary = text('S');
    for (std::size_t i = 0; i < stream.size(); i += chunk) {
        link.ReceiveBytes(stream.substr(i, chunk));
        kvfuzz::Check(link.ReceiveBuffer().size() <= TVitCommVision::MaxReceiveBuffer,
                      "the receive buffer outgrew its cap");
    }
    events.push_back(std::string("ack ") + "01"[link.AckOk()] + "01"[link.AckNg()]);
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
    const unsigned char expected = in.Byte();
    const std::size_t chunk = 1 + in.Byte() % 64;
    const std::string stream = std::string(in.Rest());
    const auto whole = Run(expected, stream, stream.size() + 1);
    kvfuzz::Check(Run(expected, stream, chunk) == whole, "a split stream gave other events");
    return 0;
}
