/*
 * Ties the tape stations' label readers, the reel changer link and the lot's scanner log to one
 * window. A station is opened, timed, put in its reader mode and finished in that order; later
 * triggers and quantity updates go to its processor and do nothing where there is none. The reel
 * changer's answers arrive as CommARC1 events: an acknowledgement, a refusal or a time-out is
 * logged, shown to the operator and ends the info signal in the PLC, while an invalid message is
 * only logged. Log lines go to the file of whichever lot CurrentLot names at the moment of
 * writing.
 */
#include "links/scan/Scanner.h"

#include "links/scan/BarcodeLabelFixed.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "core/StringTable.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/rtl/Strings.h"
#include "plc/PCPLC.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/StdCtrls.h"

#include <algorithm>
#include <string>

TfrmScanner* frmScanner = nullptr;

TfrmScanner::TfrmScanner(vcl::TComponent* owner) : TScannerWindow(owner)
{
    // The window is passed as the component's owner, in the VCL manner, so the destructor has no
    // delete for it. The handlers are bound here, before OpenReelChangerPort can bring in any
    // traffic.
    CommARC1 = new TCommARC(this);
    CommARC1->OnReceivedNewReelStatus = [this](vcl::TObject* sender, bool ok) {
        CommARC1ReceivedNewReelStatus(sender, ok);
    };
    CommARC1->OnCommTimeout = [this](vcl::TObject* sender) { CommARC1CommTimeout(sender); };
    CommARC1->OnInvalidMsg = [this](vcl::TObject* sender, const AnsiString& text) {
        CommARC1InvalidMsg(sender, text);
    };
    CreateLogFolders();
    FinishOwedReelEnd();
}

// The readers close while this window can still take their last lines; the base then stores the
// window, whether or not the reel changer was open.
TfrmScanner::~TfrmScanner() { CloseStations(); }

bool TfrmScanner::SetupTapeStationScanner(int station, const TapeStationSetup& setup)
{
    // A copy, because the caller's setup is const and the links are completed here. The log link
    // is always replaced by this window's own; the record link is filled in only when the caller
    // left it unbound.
    TapeStationSetup own = setup;
    TapeStationLinks& links = own.Links;
    links.AddLogLine = [this](const AnsiString& line) { AddLogLine(line); };
    if (!links.AppendReelScanRecord)
        links.AppendReelScanRecord = [this](int n, const AnsiString& serial,
                                            const AnsiString& label, TDateTime when) {
            AppendReelScanRecord(n, serial, label, when);
        };
    CBarcodeGUI* process = OpenStation(station, own);
    if (!process) return false;
    CBarcodeGUI& p = *process;
    // With the reel changer active both timing values are 0; otherwise the configured scan rate is
    // used with 15. A refusal does not fail the setup: it is logged and the station still opens.
    const bool timed =
        setup.ActivateARC ? p.SetScanTiming(0, 0) : p.SetScanTiming(unsigned(setup.ScanRate), 15);
    if (!timed) LogRefusedScanRate(station, setup.ScanRate);
    SetReaderMode(p, setup);
    // The read time-out and the label error limit are set only for readers that are not Microscan.
    if (!IsMicroscan(setup)) {
        p.SetReadTimeout(setup.ReadTimeout);
        p.SetMaxErrorCountAllowableUponTapeBplError(setup.MaxLabelErrors);
    }
    FinishStation(p);
    return true;
}

void TfrmScanner::TriggerTapeStationScan(unsigned station, int)
{
    if (CBarcodeGUI* p = Processor(int(station))) p->TriggerScan();
}

void TfrmScanner::UpdateScanByIndex(int station, unsigned tapedQty)
{
    if (CBarcodeGUI* p = Processor(station)) p->UpdateScanByIndex(tapedQty);
}

bool TfrmScanner::OpenReelChangerPort(const AnsiString& port, int baud, int dataBits, int parity,
                                      int stopBits)
{
    return CommARC1->OpenConnection(unsigned(PortNumber(port)),
                                    BuildPortSettings(baud, dataBits, parity, stopBits),
                                    CommDeviceRS232::fcKeep);
}

void TfrmScanner::ReelChangerLine(const AnsiString& text)
{
    const AnsiString line =
        FormatDateTime("dd/mm/yyyy h:nn:ss AM/PM", clock_->Now()) + " @# : " + text;
    txtREScanner->Lines()->Insert(0, line);
    AddLogLine(line);
}

void TfrmScanner::ReelChangerEvent(const AnsiString& text, int icon)
{
    // The line is logged before the box opens, so it is on record while the operator has yet to
    // answer. The info bit falls only after the box is closed.
    ReelChangerLine(text);
    vcl::Application->MessageBox(text, "Start Lot - ARC New Reel", vcl::MB_OK | icon);
    ClearArcInfoAvailableBit();
}

void TfrmScanner::WriteArcInfoAvailableBit(bool on)
{
    if (!ArcInfoAvailableOutput || !Plc) return;
    const auto [byteText, bit] = ArcInfoAvailableOutput();
    const int address = StrToInt(byteText);
    constexpr int kOutputs = 2;
    // The whole byte is written back, so its current state must be read first; when the read fails
    // nothing is written, which keeps stale values off the other seven outputs.
    if (!Plc->ReadIOByte(kOutputs, address)) return;
    std::uint8_t value = Plc->LastIOByte;
    if (bit >= 0 && bit <= 7) {
        // Only the one bit changes: bit 3 gives mask 8, so a byte of 0x41 becomes 0x49 when raised
        // and returns to 0x41 when dropped.
        const auto mask = std::uint8_t(1u << bit);
        value = on ? std::uint8_t(value | mask) : std::uint8_t(value & ~mask);
    }
    Plc->WriteIOByte(kOutputs, address, value);
}

void TfrmScanner::CommARC1ReceivedNewReelStatus(vcl::TObject*, bool success)
{
    if (success)
        ReelChangerEvent("ARC New Reel Command Acknowledged, ARC received Barcode Data!", 0);
    else
        ReelChangerEvent("ARC New Reel Command Not Acknowledged, ARC not receive Barcode Data!",
                         vcl::MB_ICONERROR);
}

void TfrmScanner::CommARC1CommTimeout(vcl::TObject*)
{
    ReelChangerEvent("ARC New Reel Command Timeout!", vcl::MB_ICONERROR);
}

// A reply the link refused (a late answer to a new reel given up, or one of no request) only goes
// into the log: the operator was already told how the request ended, and the info bit is not its.
void TfrmScanner::CommARC1InvalidMsg(vcl::TObject*, const AnsiString& text)
{
    ReelChangerLine(text);
}

AnsiString TfrmScanner::ScannerLogFile() const
{
    // With no lot source bound, both name parts are a single blank before they are made safe.
    const auto lot = CurrentLot ? CurrentLot() : std::pair<AnsiString, AnsiString>{" ", " "};
    return "ScannerLog/" + rtl::SafeFileName(lot.first) + "_" + rtl::SafeFileName(lot.second) +
           ".RTF";
}

// Puts the line at the top of the lot's file by loading the whole file and saving it again, so
// each line costs more as the log grows. A missing folder that cannot be created is reported, and
// the write is still tried.
void TfrmScanner::AddLogLine(const AnsiString& line)
{
    if (!DirectoryExists("ScannerLog") && !CreateDir("ScannerLog"))
        vcl::Application->MessageBox("Fail to create ScannerLog directory!!", "ScannerLog Manager",
                                     vcl::MB_OK);
    AnsiString path;
    try {
        path = ScannerLogFile();
    } catch (const std::exception&) {
        return;  // a lot number that is no safe file name gets no log file
    }
    TStringList lines;
    try {
        // A file that does not exist yet leaves the list empty, and the save below creates it with
        // this first line.
        if (FileExists(path)) lines.LoadFromFile(path);
    } catch (const std::exception&) {
        return;  // an unreadable log is left as it is
    }
    lines.Insert(0, line);
    // A failed save is tried once more; after a second failure the method returns without raising,
    // so a log problem does not stop the caller.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            lines.SaveToFile(path);
            return;
        } catch (const std::exception&) {
        }
    }
}

// Closing only minimises the window, because the stations' readers and processors belong to it and
// must keep running.
void TfrmScanner::FormClose(vcl::TObject*, vcl::TCloseAction& Action) { Action = vcl::caMinimize; }

void TfrmScanner::StartLotLog(const AnsiString& line)
{
    // The window is stored while empty, so the new lot's first line is not part of what is stored.
    // CurrentLot must already name the new lot here, or that line lands in the previous lot's
    // file.
    txtREScanner->Lines()->Clear();
    StoreWindow();
    txtREScanner->Lines()->Insert(0, line);
    AddLogLine(line);
}

void TfrmScanner::LogRefusedScanRate(int station, int rate)
{
    AddLogLine("Tape " + std::to_string(station) + " : ScanRate " + std::to_string(rate) +
               " refused, scan timing kept");
}
