// The QM host link's lot channel taking whatever the host sends: the input is cut into frames as
// the link's reception cuts them and each is dispatched through the link with every program hook
// bound. No frame crashes it; a lot, a pre-run or a bin map reaches the program only as a message
// that begins with its code, and a lot ID or chip type that reaches the lot start is a plain file
// name; the reel acknowledgements change only stations their code has. Input: the stream.
#include "platform/rtl/Files.h"
#include "qmhost/QMFrames.h"
#include "qmhost/QMTCPIP.h"
#include "tests/fuzz/support/FuzzHome.h"
#include "tests/support/FakeLinkTimer.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

namespace {

const char* const kDBFiles[] = {"CHIP_TYPE.DB", "CHIP_TYPE.PX", "CHIP_TYPE.VAL",
                                "SUB_TYPE.DB",  "SUB_TYPE.PX",  "SUB_TYPE.VAL"};

std::string g_payload;  // the frame being dispatched

void MustBegin(const char* code)
{
    kvfuzz::Check(g_payload.rfind(code, 0) == 0,
                  "a host order taken from a message of another code", g_payload);
}

TQMTCPIP& Link()
{
    static std::unique_ptr<TQMTCPIP> link = [] {
        const std::string product = kvfuzz::Home() + "/product/";
        ForceDirectories(product);
        for (const char* f : kDBFiles) std::ofstream(product + f) << f;
        TQMLinks l;
        l.ProductDirectoryPath = [product] { return AnsiString(product); };
        l.LotPrerunActive = [] { return true; };
        l.MachineType = [] { return 1; };
        l.RemoteNewLot = [](const AnsiString& chip, const AnsiString& lot, const AnsiString&,
                            const AnsiString&, const AnsiString&, const AnsiString&) {
            MustBegin("LNP;");
            kvfuzz::Check(qmhost::IsSafeHostName(chip) && qmhost::IsSafeHostName(lot),
                          "a lot named by an unsafe name", lot + "/" + chip);
            return 0;
        };
        l.RemotePreRunBeginLot = [](const AnsiString& chip) {
            MustBegin("LPB;");
            kvfuzz::Check(qmhost::IsSafeHostName(chip), "a pre-run of an unsafe chip type", chip);
            return 0;
        };
        l.ParseBinDefinition = [](const AnsiString& d) {
            MustBegin("DADUDO;");
            kvfuzz::Check(g_payload.substr(7) == d, "a bin definition cut wrongly");
        };
        l.LoadDunmirBinTable = [](const AnsiString&, bool) {
            MustBegin("DUNMIR;");
            return int(g_payload.size() % 5);
        };
        l.ProcessRMF = [](QMBinMapOp, const AnsiString& records, const AnsiString&) {
            MustBegin("RMF;");
            kvfuzz::Check(g_payload.substr(3) == records, "full map records cut wrongly");
            return int(records.size() % 3);
        };
        l.ProcessRMS = [](QMBinMapOp, const AnsiString& records, const AnsiString&, bool& a,
                          bool& b) {
            MustBegin("RMS;");
            kvfuzz::Check(g_payload.substr(3) == records, "single map records cut wrongly");
            a = records.size() % 2 == 0;
            b = records.size() % 3 == 0;
            return 0;
        };
        l.ShowReassignDialog = [](int drawer, const AnsiString& request, const AnsiString& who) {
            kvfuzz::Check(drawer == 0 || drawer == 1, "a dialog of no drawer");
            kvfuzz::Check(request == g_payload && who == "Tester1Tcp", "a dialog's request");
        };
        return std::make_unique<TQMTCPIP>("QM", l, std::make_unique<kvtest::FakeLinkTimer>(),
                                          std::make_unique<kvtest::FakeLinkTimer>());
    }();
    return *link;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kvfuzz::EnterHome();
    Link();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes = kvfuzz::Text(data, size);
    TQMTCPIP& link = Link();
    for (int s = 1; s <= 6; ++s) link.SetTapeAckReceived(s, true);
    for (int s = 1; s <= 3; ++s) link.SetDetapeAckReceived(s, true);
    int slot = 0;
    for (size_t at = bytes.find('\x02'); at != std::string::npos; at = bytes.find('\x02', at)) {
        const size_t end = bytes.find('\x03', at);
        if (end == std::string::npos) break;
        const std::string frame = bytes.substr(at, end - at + 1);
        g_payload = qmhost::PayloadOf(frame);
        link.HandleFrame(slot++ % 5, frame);
        at = end + 1;
    }
    // A reel acknowledgement clears only a station its code has.
    kvfuzz::Check(link.GetTapeAckReceived(1) || bytes.find(";1") != std::string::npos,
                  "tape 1 cleared by no message naming it");
    return 0;
}
