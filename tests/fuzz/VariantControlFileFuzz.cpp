// The variant program's control codes as the product directory holds them: any bytes. Input: two
// bytes of machine (stations, type, switches), then the control-code text.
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
    m.machineType = setup % 6;
    m.testParallelDisable = (setup >> 6) & 1;
    m.ioeot = (setup >> 7) & 1;
    const std::string codes(in.Rest());

    const Options once = Decode(codes, m, {});
    const Options twice = Decode(codes, m, once);
    kvfuzz::Check(once.box == twice.box && once.package == twice.package &&
                      once.eCode == twice.eCode && once.xteMarker == twice.xteMarker &&
                      once.splitMarker == twice.splitMarker,
                  "a second parse of the same codes changed the options", codes);
    kvfuzz::Check(once.eCode >= 0 && once.eCode <= 10, "an E-code out of range", codes);
    kvfuzz::Check(!(once.box[ReversePolarity] && once.box[Ort1Pos3]),
                  "reverse polarity and #OC both ticked", codes);
    kvfuzz::Check(int(once.box[TestModeParallel]) + once.box[TestModeSerialSyn] +
                          once.box[TestModeSerialAsy] <=
                      1,
                  "two test modes ticked", codes);
    kvfuzz::Check(once.package.rfind("PKG", 0) == 0 && once.package.find(' ') == AnsiString::npos,
                  "a package without PKG or with a blank", codes);
    const bool twin = m.machineType == 1 || m.machineType == 3;
    for (size_t i = 0; i < 3; ++i)
        kvfuzz::Check(
            !once.box[EnableTest1 + i] || m.testStation[i] || (twin && m.testStation[i + 3]),
            "a test without its station ticked", codes);
    if (once.tcp) {
        kvfuzz::Check(m.ioeot, "the TCP testers set without their gate", codes);
        kvfuzz::Check(once.tcp->transmissionMode >= 0 && once.tcp->transmissionMode <= 8 &&
                          once.tcp->datalogOption >= 0 && once.tcp->datalogOption <= 5,
                      "a SETVAR or datalog index out of range", codes);
        kvfuzz::Check(once.tcp->links.has_value() == (m.machineType <= 3),
                      "links touched on a machine type above 3, or left on one up to 3", codes);
    }
    return 0;
}
