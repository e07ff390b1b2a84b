#pragma once
#include "platform/rtl/Types.h"

class CBinSorter;
class CHandlerBinSorter;
class CHighYieldBinSorter;
class CLotInfo;
class COtherRejectBinSorter;
class CQuelmMaster;
class CRegistryRecord;
class CTapeStation;
class CVisionRejectBinSorter;
class TMC300B;

// One side of the host file link ("1" serves the machine's lot, side A of a dual lot; "2" side B
// on the twin machine). So far it holds its links and the side's lot state, which the dual-lot
// manager and its dialog read: whether a lot runs on the side and its lot ID, kept in
// HKEY_LOCAL_MACHINE RegistryKey + "\Settings". Two exist, owned by the tester form; GUI thread
// only. Every object it points to belongs to the tester form.
class COrvoNet {
public:
    // Stores the links; loads the side's lot state.
    COrvoNet(AnsiString side, AnsiString registryKey, int machineType,
             CTapeStation* const* tapeStations, CBinSorter* binSorter,
             COtherRejectBinSorter* otherRejectSorter, CLotInfo* lotInfo,
             CHighYieldBinSorter* highYieldSorter, CVisionRejectBinSorter* visionRejectSorter,
             CHandlerBinSorter* handlerBinSorter, TMC300B* tester1, TMC300B* tester2,
             CQuelmMaster* masterLink);
    COrvoNet(const COrvoNet&) = delete;
    COrvoNet& operator=(const COrvoNet&) = delete;

    // Each value that exists is read, a missing one written from its member; false on a
    // registry failure.
    bool LoadSettings();
    bool SaveSettings();
    void SetMasterLink(CQuelmMaster* link) { MasterLink = link; }

    const AnsiString Side;
    const AnsiString RegistryKey;
    const int MachineType;
    CTapeStation* const* TapeStations;
    CBinSorter* BinSorter;
    COtherRejectBinSorter* OtherRejectSorter;
    CHighYieldBinSorter* HighYieldSorter;
    CVisionRejectBinSorter* VisionRejectSorter;
    CHandlerBinSorter* HandlerBinSorter;
    CLotInfo* LotInfo;
    TMC300B* Tester1;
    TMC300B* Tester2;
    CQuelmMaster* MasterLink;
    AnsiString VersionText;

    // The side's open lot: true from its lot start or continue until its lot end.
    bool AllowMachineToRun = true;
    AnsiString LotID;

private:
    CRegistryRecord Record();
};
