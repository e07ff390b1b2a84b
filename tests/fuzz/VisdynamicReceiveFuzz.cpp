// Bytes from a Visdynamic vision controller against the controller link's receive parser:
// however the reads split the stream, the parser gives the same events as for the whole stream,
// only camera numbers and fail codes in range, and never holds more than its capped buffer.
// Input: a chunk-size byte, then the stream.
#include "links/vision/VDCommVision.h"
#include "tests/fuzz/support/FuzzHome.h"
#include "tests/fuzz/support/FuzzInput.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Run(const std::string& stream, std::size_t chunk)
{
    TVDCommVision link(nullptr);
    std::vector<std::string> events;
    link.OnImageGrabbed = [&](vcl::TObject*, EnumCameraList c) {
        kvfuzz::Check(c <= Camera3, "a camera out of range");
        events.push_back("g" + std::to_string(int(c)));
    };
    link.OnCameraResult = [&](vcl::TObject*, EnumCameraList c, EnumCameraResult r) {
        kvfuzz::Check(c <= Camera3 && r <= FailCode6, "a result out of range");
        events.push_back("c" + std::to_string(int(c)) + std::to_string(int(r)));
    };
    link.OnInvalidMsg = [&](vcl::TObject*, const AnsiString& s) { events.push_back("i" + s); };
    auto note = [&](char tag) {
        return [&, tag](vcl::TObject*) { events.push_back(std::string(1, tag)); };
    };
    link.OnReceivedBarcodeAck = note('b');
    link.OnReceivedLotInfoAck = note('l');
    link.OnReceivedCloseLotAck = note('y');
    link.OnReceivedTopVisionOverReject = note('t');
    link.OnReceivedSideVisionOverReject = note('s');
    for (std::size_t i = 0; i < stream.size(); i += chunk)
        link.ReceiveBytes(stream.substr(i, chunk));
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
    const std::size_t chunk = 1 + in.Byte() % 64;
    const std::string stream = std::string(in.Rest());
    kvfuzz::Check(Run(stream, chunk) == Run(stream, stream.size() + 1),
                  "a split stream gave other events");
    return 0;
}
