// The variant's lot start writes the control codes' E-code into the tape block.
#include "plc/BlockMessage.h"
#include "plc/PLCTape.h"
#include "platform/plc32/Plc32.h"

bool CPLCTape::SetECode(int value)
{
    if (value < 0 || value > 0xFF) return false;
    if (!ReadHolding(ECodeAddress + 1)) return false;
    // DBB16 holds the QA-sample requests of tape stations 5 and 6 (DBX16.0, 16.1), which the
    // machine sets and clears meanwhile: the E-code goes into the word's low byte, DBB17, in one
    // locked step, and a pending request stays. One word crosses; S7 byte 17 lies at index 0.
    const uint8_t values[2] = {uint8_t(value), 0}, mask[2] = {0xFF, 0};
    if (WriteMasked('D', ECodeAddress / 2, DB51->DBNumber, 1, values, mask) == 0) {
        plcmsg::ShowFailure("Unable to write user timers DB51!!", "CPLCTape - WriteCounter");
        return false;
    }
    DB51->Read();
    return true;
}
