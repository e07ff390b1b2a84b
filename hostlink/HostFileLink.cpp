#include "hostlink/HostFileLink.h"

#include "model/RegistryRecord.h"

#include <utility>

COrvoNet::COrvoNet(AnsiString side, AnsiString registryKey, int machineType,
                   CTapeStation* const* tapeStations, CBinSorter* binSorter,
                   COtherRejectBinSorter* otherRejectSorter, CLotInfo* lotInfo,
                   CHighYieldBinSorter* highYieldSorter, CVisionRejectBinSorter* visionRejectSorter,
                   CHandlerBinSorter* handlerBinSorter, TMC300B* tester1, TMC300B* tester2,
                   CQuelmMaster* masterLink)
    : Side(std::move(side)),
      RegistryKey(std::move(registryKey)),
      MachineType(machineType),
      TapeStations(tapeStations),
      BinSorter(binSorter),
      OtherRejectSorter(otherRejectSorter),
      HighYieldSorter(highYieldSorter),
      VisionRejectSorter(visionRejectSorter),
      HandlerBinSorter(handlerBinSorter),
      LotInfo(lotInfo),
      Tester1(tester1),
      Tester2(tester2),
      MasterLink(masterLink)
{
    LoadSettings();
}

CRegistryRecord COrvoNet::Record()
{
    CRegistryRecord r(RegistryKey + "\\Settings");
    r.Bool("AllowMachineToRun", AllowMachineToRun).String("LotID", LotID);
    return r;
}

bool COrvoNet::LoadSettings() { return Record().Load(); }

bool COrvoNet::SaveSettings() { return Record().Save(); }
