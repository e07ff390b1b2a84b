#pragma once
// What the hand-over tests share.
#include "model/HandlerBin.h"
#include "platform/registry/Registry.h"
#include "plc/PLCManager.h"
#include "plc/PLCReadDB53.h"
#include "plc/PLCUserSettings.h"

namespace kvtest {

// DB52 and DB53 switched on in the registry, as a machine that hands results over has them: off,
// the blocks neither send the PC's bits nor see the soft PLC's.
inline void ActivateHandOverBlocks()
{
    for (const char* key : {CPLCUserSettings::RegistryKey, CPLCReadDB53::RegistryKey}) {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        reg.OpenKey(key, true);
        reg.WriteInteger("Activated", 1);
    }
}

// The blocks the tester form's handler-bin sorter reads when it is made, registered afresh.
inline void RegisterHandlerBinBlocks()
{
    CPLCManager::DestroyInstance();
    CPLCManager::GetInstance()->AddDataBlock(CHandlerBin::CountBlock);
    CPLCManager::GetInstance()->AddDataBlock(CHandlerBin::ResultBlock);
}

}  // namespace kvtest
