// The vision link's reading of the vision PC's frames: any bytes give a reply kind, never a
// crash; what a frame is taken for is what its items say; a result's fields are whole items
// (no TAB inside but in the last, no STX, ETX or double quote); a retest's bin and a decimal
// number read back as they were written.
#include "tests/fuzz/support/FuzzHome.h"
#include "visiontcp/VisionReplies.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace visiontcp;
    const std::string bytes = kvfuzz::Text(data, size);
    const std::string frame = "\x02" + bytes + "\x03";
    const Reply r = ClassifyFrame(frame);
    const std::string body = Unframed(frame);
    kvfuzz::Check(body.find_first_of("\x02\x03") == std::string::npos, "framing left in a body");
    const std::string first = body.substr(0, body.find('\t'));
    switch (r.Kind) {
        case ReplyKind::BinSummary:
            kvfuzz::Check(body == "BinSummary?" + BinSummaryText(frame),
                          "a summary not after its word", bytes);
            break;
        case ReplyKind::NewLotOK:
        case ReplyKind::NewLotNAK:
            kvfuzz::Check(first == "NEWLOT", "a new-lot verdict of another frame", bytes);
            break;
        case ReplyKind::EndLotOK:
        case ReplyKind::EndLotNAK:
            kvfuzz::Check(first == "ENDLOT", "an end-lot verdict of another frame", bytes);
            break;
        case ReplyKind::Result:
            kvfuzz::Check(first.size() > first.find('=') &&
                              first.substr(first.find('=') + 1) ==
                                  "\"" + std::string(StationText(r.Station)) + "\"",
                          "a result of a station its first item does not name", bytes);
            break;
        case ReplyKind::Retest:
            kvfuzz::Check(first == std::string(StationText(r.Station)) + "Retest",
                          "a retest of a station its first item does not name", bytes);
            break;
        case ReplyKind::Unknown:
            break;
    }
    for (int count = 1; count <= 4; ++count) {
        const auto fields = ResultFields(frame, count);
        kvfuzz::Check(fields.size() == size_t(count), "not as many fields as asked");
        for (size_t i = 0; i < fields.size(); ++i) {
            kvfuzz::Check(fields[i].find_first_of("\x02\x03\"") == std::string::npos,
                          "framing or a quote in a field", bytes);
            if (i + 1 < fields.size())
                kvfuzz::Check(fields[i].find('\t') == std::string::npos, "a TAB inside a field",
                              bytes);
        }
    }
    const int bin = RetestBin(frame);
    if (bin != 0) kvfuzz::Check(body.find('\t') != std::string::npos, "a bin without a TAB");
    if (const auto n = DecimalNumber(bytes))
        kvfuzz::Check(DecimalNumber(std::to_string(*n)) == n, "a number that does not read back",
                      bytes);
    return 0;
}
