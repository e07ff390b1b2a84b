#include "plc/PCPLC.h"

#include "core/BuildTraits.h"

#include "core/StringTable.h"
#include "platform/plc32/Plc32.h"
#include "platform/vcl/Forms.h"
#include "plc/ManualRequestTable.h"

#include <iterator>
#include <mutex>

namespace {

constexpr int kHandshakeDB = 1;
constexpr int kHandshakeWords = build::kHandshakeWords;

constexpr int kCounterDB = 12;
constexpr int kVisionRetestFirstWord = 850;  // side A bins 1 to 20, then side B bins 1 to 20
constexpr unsigned kVisionRetestBins = 20;

constexpr uint16_t kAbortProfile1 = 0x3031;  // "01"
constexpr uint16_t kAbortProfile2 = 0x3032;  // "02"

constexpr TManualRequestId kReelAborts[] = {
    TManualRequestId::RequestAbortTape1Reel, TManualRequestId::RequestAbortTape2Reel,
    TManualRequestId::RequestAbortTape3Reel, TManualRequestId::RequestAbortTape4Reel,
    TManualRequestId::RequestAbortTape5Reel, TManualRequestId::RequestAbortTape6Reel,
};

}  // namespace

bool TPCPLC::SendManualRequest(TManualRequestId id)
{
    const TManualRequest& request = TManualRequestTable::Row(id);
    vcl::Screen->setCursor(vcl::crHourGlass);
    bool sent = false;
    {
        // Marking the bit and sending it is one step: another thread's request can neither
        // send this bit for it nor drop it between the two.
        std::lock_guard<rtl::PiMutex> lock(CommandBlockLock);
        MarkRequestBit(request.Byte, request.Bit);
        sent = WritePendingRequests();
    }
    if (!sent) ShowFailure(request.Caption, Messages().GetMsgSendCodeFailed(request.Code));
    for (size_t station = 0; sent && station < std::size(kReelAborts); ++station)
        if (id == kReelAborts[station]) ForgetReelAborted(int(station + 1));
    vcl::Screen->setCursor(vcl::crDefault);
    return sent;
}

void TPCPLC::AbortTape1Reel(int option) { AbortTapeReel(1, option); }
void TPCPLC::AbortTape2Reel(int option) { AbortTapeReel(2, option); }
void TPCPLC::AbortTape3Reel(int option) { AbortTapeReel(3, option); }
void TPCPLC::AbortTape4Reel(int option) { AbortTapeReel(4, option); }
void TPCPLC::AbortTape5Reel(int option) { AbortTapeReel(5, option); }
void TPCPLC::AbortTape6Reel(int option) { AbortTapeReel(6, option); }

bool TPCPLC::AbortTapeReel(int station, int option)
{
    if (station < 1 || station > 6) return true;
    const TManualRequestId request = kReelAborts[station - 1];
    vcl::Screen->setCursor(vcl::crHourGlass);
    bool sent = true;
    if (option == 0) {
        sent = SendManualRequest(request);
    } else if (option == 1 || option == 2) {
        // A station's command letters are the failure code of its plain abort: "MO" to "MT".
        const AnsiString letters = TManualRequestTable::Row(request).Code;
        sent = SendPlcCommand(letters, option == 1 ? kAbortProfile1 : kAbortProfile2);
        if (!sent)
            ShowFailure("TPCPLC", "Send " + letters + (option == 1 ? "01" : "02") +
                                      " command unsuccessful !");
    }
    vcl::Screen->setCursor(vcl::crDefault);
    return sent;
}

bool TPCPLC::TakeVisionRetestCounter(uint32_t bin, uint32_t side, uint16_t& taken)
{
    const bool valid = side <= 1 && bin >= 1 && bin <= kVisionRetestBins;
    const int word = kVisionRetestFirstWord + int(side * kVisionRetestBins + bin) - 1;
    return TakeCounterWord(kCounterDB, valid ? word : -1, taken);
}

namespace {
constexpr char kMultiBinCaption[] = "Manual Mode - MultiBin Bin Qty Reset";
}

bool TPCPLC::SendClearMultiBinQty(int code)
{
    return CommandWithBox("UM", code, Messages().GetMsgSendCommandFailed(), {}, kMultiBinCaption);
}

bool TPCPLC::SendClearMultiBinQty(int code, std::uint32_t labelled)
{
    return ClearBag("UM", code, labelled, kMultiBinCaption);
}

int TPCPLC::SendExitHandshake()
{
    // A soft PLC that cannot be reached is not signed off from: the flags stay as they are.
    uint16_t db1[kHandshakeWords] = {};
    if (!ReadVals('D', 0, kHandshakeDB, kHandshakeWords, db1)) return 1;
    PcReady = false;
    StopRequest = true;
    AlarmRequest = true;
    // Only the command bytes change: the events stay for the worker's next exchange to take.
    uint16_t mask[kHandshakeWords] = {};
    ComposeCommandBytes(db1, true);
    mask[1] = 0xFFFF;  // DBB2 and DBB3
    return WriteMasked('D', 0, kHandshakeDB, kHandshakeWords, db1, mask) ? 0 : 1;
}
