// The variant program mirrors its machine yield counter in the registry: every read of DB3 is
// saved, and a new start puts the saved counts back into DB3 before the worker thread starts, so
// a soft PLC that restarted with empty blocks goes on counting from the last good read.
#include "plc/PCPLC.h"

#include "plc/PLCManager.h"
#include "platform/vcl/Dialogs.h"

void TPCPLC::MirrorYieldCountersAtStart()
{
    LoadYieldCounters();
    CPLCDataBlock* db3 = CPLCManager::GetInstance()->GetDataBlock(3);
    if (!db3) {
        vcl::Dialogs::MessageBox("Unable to read DB3. Size must > 552 DWORD !",
                                 "Machine Yield Counter", vcl::MB_OK | vcl::MB_ICONERROR);
        return;
    }
    WriteYieldCountersToDB3();
}

void TPCPLC::YieldCountersRead()
{
    OthersCount = GrossTotalCount;
    SaveYieldCounters();
}
