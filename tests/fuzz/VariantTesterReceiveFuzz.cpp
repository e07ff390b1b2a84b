// Bytes from a variant TCP tester against the link's read event: however the reads split the
// stream, nothing is read past a reply, a result's bin has at most five digits, and the gathered
// text never outgrows the reads a message may take. Input: a chunk-size byte, then the stream.
#include "links/tester/TestTCPIP.h"
#include "tests/fuzz/support/FuzzHome.h"
#include "tests/fuzz/support/FuzzInput.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kvfuzz::EnterHome();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static auto link = std::make_unique<TTestTCPIP>(1);
    kvfuzz::Input in(data, size);
    const std::size_t chunk = 1 + in.Byte() * 17 % TTestTCPIP::ReadSize;
    const std::string stream = std::string(in.Rest());
    TTestTCPIP::ActivateTesterFullTcpIpFeature = !stream.empty() && (stream[0] & 1);
    link->ResetReceiveState();
    link->OnBinResult = [](int bin) {
        kvfuzz::Check(bin >= 0 && bin <= 99999, "a bin of more than five digits was taken");
    };
    link->OnEndOfTest = [](int n) { kvfuzz::Check(n == 1, "an end of test of another tester"); };
    for (std::size_t i = 0; i < stream.size(); i += chunk) {
        const std::string part = stream.substr(i, chunk);
        link->Receive(part.data(), int(part.size()));
        kvfuzz::Check(link->AccumulatedText().size() <=
                          std::size_t(TTestTCPIP::MaxReadEvents + 1) * TTestTCPIP::ReadSize,
                      "the gathered text outgrew the reads a message may take");
    }
    return 0;
}
