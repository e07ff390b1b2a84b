// Control commands of the soft-PLC simulator, one a line, each followed by a scan: every command
// is answered with a last line of "OK" or "ERR", and commands and scans stay inside the image.
#include "platform/plc32/Image.h"
#include "platform/rtl/StringList.h"
#include "sim/softplc/Config.h"
#include "sim/softplc/SoftPlc.h"
#include "tests/fuzz/support/FuzzHome.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

bool Answered(const std::string& reply)
{
    const size_t lastLine = reply.rfind('\n') == std::string::npos ? 0 : reply.rfind('\n') + 1;
    return reply.compare(lastLine, 2, "OK") == 0 || reply.compare(lastLine, 3, "ERR") == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    softplc::Config config = softplc::Config::Defaults();
    auto image = plc32::Image::CreatePrivate(config.layout);
    softplc::SoftPlc plc(image, config);
    // No scan loop runs: SYNC answers at once instead of waiting for scans.
    const std::atomic<bool> stop{true};
    plc.Run(stop);
    int commands = 0;
    for (const AnsiString& line : rtl::SplitLines(kvfuzz::Text(data, size))) {
        if (++commands > 64) break;
        const std::string reply = plc.Execute(line);
        kvfuzz::Check(Answered(reply), "a command without OK or ERR", line + " -> " + reply);
        if (plc.QuitRequested()) break;
        plc.Scan();
    }
    return 0;
}
