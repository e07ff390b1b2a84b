/*
 * Joins the machine data object to the main, error and statistics windows through callbacks stored
 * on those windows. Identity, PLC errors and counter readings flow into the machine data, while
 * the machine's stop state and the SPC reminder pass between the windows. The callbacks look their
 * objects up when they run, so one that is missing leads to no action or a false answer. A window
 * that does not exist at binding gets no callbacks, so the windows must be created first.
 */
#include "app/bindings/MachineDataBinding.h"

#include "core/Exception.h"
#include "core/GlobalVariable.h"
#include "plc/PCPLC.h"
#include "platform/vcl/ExtCtrls.h"
#include "reports/MachineData.h"
#include "reports/MachineStats.h"
#include "ui/main/ErrorMsg.h"
#include "ui/main/MainForm.h"
#include "app/bindings/MachineStatsBinding.h"

void BindMachineData()
{
    if (frmMainForm) {
        frmMainForm->Devices.SetMachineIdentity = [](const AnsiString& id, const AnsiString& v) {
            if (CMachineData* md = CMachineData::Existing()) {
                md->MachineID = id;
                md->SoftwareVersion = v;
            }
        };
        frmMainForm->Devices.PartialReelRemoval = [] {
            CMachineData* md = CMachineData::Existing();
            return md && md->ActivatePartialReelRemovalFeature;
        };
        // The first showing starts the statistics clock once the PLC link is ready.
        frmMainForm->Devices.StartStatsTimer = [] {
            if (frmMachineStats) frmMachineStats->StartStatsTimer();
        };
        // The PLC link must exist by now: the callback is stored on the link itself and is not
        // bound later here.
        if (frmMainForm->PCPLC)
            frmMainForm->PCPLC->OnYieldCountersRead = [] {
                if (CMachineData* md = CMachineData::Existing()) md->NoteStatsCounters();
            };
    }
    if (frmErrorMsg) {
        frmErrorMsg->Links.RecordError = [](int number, const AnsiString& type, bool stopped) {
            CMachineData* md = CMachineData::Existing();
            // False tells the caller that there was no machine data to record into. A save that
            // fails below still answers true.
            if (!md) return false;
            try {
                md->OnPlcError(number, type, stopped);
            } catch (const EException&) {
                // A down-time watch that cannot be saved: its application-log line is written,
                // and the error is still shown.
            }
            return true;
        };
    }
    if (frmMachineStats) {
        frmMachineStats->StatsLinks.MachineStopped = [] {
            // With no main window or PLC link the machine counts as not stopped.
            return frmMainForm && frmMainForm->PCPLC && frmMainForm->PCPLC->MachineStopped.load();
        };
        frmMachineStats->StatsLinks.CopyMachineIdentity = [] {
            CMachineData* md = CMachineData::Existing();
            if (!md || !frmMainForm || !frmMainForm->GlobalVar) return;
            md->MachineID = frmMainForm->GlobalVar->MachineID;
            md->SoftwareVersion = frmMainForm->GlobalVar->SoftwareVersion;
        };
        frmMachineStats->StatsLinks.RemindSPC = [](int shift) {
            // The message and the log line are independent, so the reminder is still logged when
            // the error window is missing.
            if (frmErrorMsg)
                frmErrorMsg->PostProgramError("Reminder - Please Perform SPC For Current Shift !");
            if (frmMainForm)
                frmMainForm->WriteRtfLog(
                    frmMainForm->SpcLogFolder,
                    TfrmMachineStats::SpcReminderLine(frmMainForm->txtStaffID->Caption(),
                                                      frmMainForm->lblOperator->Caption(), shift));
        };
        BindMachineStatsPeers(*frmMachineStats);
    }
}
