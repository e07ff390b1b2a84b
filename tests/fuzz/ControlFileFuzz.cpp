// A product's control codes as the product directory holds them: any bytes. Input: two bytes of
// machine (stations, type, customer, capability, switches), then the control-code text.
#include "model/ControlFile.h"
#include "tests/fuzz/support/FuzzHome.h"
#include "tests/fuzz/support/FuzzInput.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace controlfile;
    kvfuzz::Input in(data, size);
    const std::uint8_t stations = in.Byte();
    const std::uint8_t setup = in.Byte();
    Machine m;
    for (int i = 0; i < 6; ++i) m.testStation[size_t(i)] = (stations >> i) & 1;
    for (int i = 0; i < 8; ++i) m.visionStation[size_t(i)] = (stations >> (7 - i)) & 1;
    m.machineType = setup % 6;
    m.customerID = (setup >> 3) & 1;
    m.capability = (setup >> 4) % 3;
    m.testParallelDisable = (setup >> 6) & 1;
    m.ioeot = (setup >> 7) & 1;
    const std::string codes(in.Rest());

    const Options once = Decode(codes, m, {});
    const Options twice = Decode(codes, m, once);
    kvfuzz::Check(once.box == twice.box && once.package == twice.package &&
                      once.tapePitch == twice.tapePitch &&
                      once.parallelMarker == twice.parallelMarker,
                  "a second parse of the same codes changed the options", codes);
    kvfuzz::Check(!(once.box[ReversePolarity] && once.box[Ort1Pos3]),
                  "reverse polarity and #OC both ticked", codes);
    kvfuzz::Check(int(once.box[TestModeParallel]) + once.box[TestModeSerialSyn] +
                          once.box[TestModeSerialAsy] <=
                      1,
                  "two test modes ticked", codes);
    kvfuzz::Check(once.package.rfind("PKG", 0) == 0, "a package without PKG", codes);
    kvfuzz::Check(once.tapePitch >= 0 && once.tapePitch <= 4, "a pitch out of range", codes);
    for (int i = 0; i < 6; ++i)
        kvfuzz::Check(!once.box[size_t(EnableTest1 + i)] || m.testStation[size_t(i)],
                      "a disabled test station's box ticked", codes);
    return 0;
}
