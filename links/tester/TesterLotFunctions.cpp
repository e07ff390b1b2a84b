// The QM host's lot functions through a tester link: pre-run begin and end, new lot, chip-type
// re-registration and the lot protocol, each answered on the link that asked.
#include "links/tester/Tester.h"

#include "core/LogLine.h"
#include "links/tester/QMLotData.h"
#include "model/FlexiBin.h"
#include "model/QuelmMaster.h"
#include "platform/vcl/Dialogs.h"
#include "plc/PLCUserSettings.h"
#include "sequence/ThreadMain.h"
#include "station/Station.h"

#include <functional>

namespace {

AnsiString SplitErrorText(int e)
{
    switch (e) {
        case 21:
            return ") data string is too small.";
        case 22:
            return ") cannot find 2nd delimiter.";
        default:
            return ") 2nd delimiter pos >= data length.";
    }
}

// The lot start's answer to a request while a lot runs on the side.
constexpr int kLotRunning = 2;

}  // namespace

void TfrmTester::Tester1LotFunction(vcl::TObject*, const AnsiString& strCmd,
                                    const AnsiString& strData, const AnsiString& strChipType)
{
    if (FlexiBin && FlexiBin->ActivateTester1ForTestResultOnly) return;
    LotFunction(1, Tester1, strCmd, strData, strChipType);
}

void TfrmTester::Tester2LotFunction(vcl::TObject*, const AnsiString& strCmd,
                                    const AnsiString& strData, const AnsiString& strChipType)
{
    LotFunction(2, Tester2, strCmd, strData, strChipType);
}

void TfrmTester::Tester3LotFunction(vcl::TObject*, const AnsiString& strCmd,
                                    const AnsiString& strData, const AnsiString& strChipType)
{
    if (FlexiBin && FlexiBin->ActivateTester3ForTestResultOnly) return;
    LotFunction(3, Tester3, strCmd, strData, strChipType);
}

void TfrmTester::Tester4LotFunction(vcl::TObject*, const AnsiString& strCmd,
                                    const AnsiString& strData, const AnsiString& strChipType)
{
    LotFunction(4, Tester4, strCmd, strData, strChipType);
}

bool TfrmTester::AckDeferredLotFunction(const AnsiString& cmd, const AnsiString& data)
{
    TMC300B* link = LotFunctionTester.load();
    return link && link->AckLotFunctionCmd(cmd, data);
}

void TfrmTester::LotFunction(int n, TMC300B* link, const AnsiString& cmd, const AnsiString& data,
                             const AnsiString& chipType)
{
    const AnsiString head = "Tester" + std::to_string(n) + ": ";
    // The host's text must not split a line of the log, nor forge one.
    const auto diagnostic = [&](const AnsiString& text) {
        if (DiagnosticsMode) InsertLogLine(core::OneLine(head + text));
    };
    TTesterQMBindings& b = QMBindings;
    CPLCUserSettings* db52 = QMUserSettings();
    // Pre-run lot active, lot active on side A and on side B.
    const auto prerunBits = [db52](bool on) {
        if (!db52) return;
        db52->SetHandshakeBit(db52::PreRunLotActive, on);
        db52->SetHandshakeBit(db52::LotActiveSideA, on);
        db52->SetHandshakeBit(db52::LotActiveSideB, on);
        db52->WriteUserSettings();
    };
    const auto setPrerun = [&b](bool on) {
        if (b.SetLotPrerunActive) return b.SetLotPrerunActive(on);
        b.PrerunActive = on;
        return true;
    };
    const auto prerunActive = [&b] {
        return b.LotPrerunActive ? b.LotPrerunActive() : b.PrerunActive;
    };
    const auto clearLotData = [&] {
        if (b.ClearLotData)
            b.ClearLotData();
        else
            b.PrerunActive = false;
    };
    const auto clearMap = [this] {
        if (!FlexiBin) return;
        if (FlexiBin->SorterActivated) FlexiBin->ClearLocationMap();
        if (FlexiBin->SmartBinActivated) FlexiBin->ClearSendBinFullReachCommands();
    };

    diagnostic("Lot Function - " + cmd + ";" + data + " (special:" + chipType + ")");

    if (cmd == "PB") {
        const bool wasPrerun = prerunActive();
        if (!setPrerun(true)) {
            // The pre-run could not be marked: nothing is begun, the host is told.
            link->AckLotFunctionCmd("PB", "01");
            return;
        }
        const int rc = b.RemotePreRunBeginLot ? b.RemotePreRunBeginLot(chipType)
                                              : TTesterQMBindings::kNoLotStart;
        if (rc == 0) {
            link->AckLotFunctionCmd("PB", "00," + chipType);
            prerunBits(true);
        } else if (rc == kLotRunning) {
            // Refused because a lot runs: its counts, tape stations and lot-running bits are the
            // running lot's, so only the pre-run mark this request set is taken back.
            diagnostic("Lot Function - PB02: Failed with error code" + std::to_string(rc));
            setPrerun(wasPrerun);
            link->AckLotFunctionCmd("PB", "02");
        } else {
            diagnostic("Lot Function - PB02: Failed with error code" + std::to_string(rc));
            clearLotData();
            link->AckLotFunctionCmd("PB", "02");
            prerunBits(false);
        }
        return;
    }

    if (cmd == "PE") {
        if (!prerunActive()) {
            prerunBits(false);
            InsertLogLine(head +
                          "[WARNING] Prerun mode not activated previously!! Ignore PBE "
                          "Command!!");
            return;
        }
        if (QuelmMaster && QuelmMaster->PreRunEndWtZNStartLot) {
            if (b.RunLotStart) b.RunLotStart(true);
            clearLotData();
        } else if (b.ResetTesterCounters) {
            b.ResetTesterCounters();
        } else {
            b.PrerunActive = false;
        }
        LotFunctionTester = link;
        TThreadMain* worker = StationMain() ? StationMain()->ThreadMain.get() : nullptr;
        if (QuelmMaster && QuelmMaster->PreRunEndHandlerClear && worker) {
            diagnostic("Initiating Prerun End with handler clear routine!");
            worker->RequestQmReference();
        } else {
            link->AckLotFunctionCmd("PE", "00");
        }
        prerunBits(false);
        return;
    }

    const bool rr = cmd == "RR";
    if (cmd == "NP" || rr) {
        const AnsiString what = "QM Lot " + cmd + " function - ";
        if (rr && n == 4) {
            diagnostic(what + "obsolete.");
            link->AckLotFunctionCmd("RR", "29");
            return;
        }
        const TQMLotData d = SplitQMLotData(data);
        if (d.error != 0) {
            diagnostic(what + "(" + std::to_string(d.error) + SplitErrorText(d.error));
            link->AckLotFunctionCmd(cmd, std::to_string(d.error));
            return;
        }
        const bool clearsMap = n == 2 || n == 4;
        if (rr && n != 2) {
            diagnostic(what + "extracted " + d.lot + ", " + d.chip + ", " + d.last);
            link->AckLotFunctionCmd("RR", data);
            return;
        }
        // Not the map of a lot that runs on the order's side: the order is refused for it.
        const bool refusedAsRunning =
            clearsMap && !rr && b.RemoteSideBusy && b.RemoteSideBusy(d.side);
        if (clearsMap && !refusedAsRunning) clearMap();
        int rc;
        if (rr) {
            diagnostic(what + "extracted " + d.lot + ", " + d.chip + ", " + d.side);
            rc = b.RemoteReRegisterChipType ? b.RemoteReRegisterChipType(d.chip, d.side)
                                            : TTesterQMBindings::kNoLotStart;
        } else {
            diagnostic(what + "extracted " + "," + d.lot + "," + d.chip + "," + d.side);
            // The order whose answer a kill kept from the host, repeated: its lot runs.
            const bool repeated = qmlot::NewLotAnswerOwed(n, data);
            // Owed from here on: on disk with the flush that stores the lot.
            qmlot::OweNewLotAnswer(n, data);
            rc = b.RemoteNewLot ? b.RemoteNewLot(d.chip, d.lot, d.side)
                                : TTesterQMBindings::kNoLotStart;
            if (rc == kLotRunning && repeated && b.RemoteLotRunning && b.RemoteLotRunning(d.lot)) {
                diagnostic(what + "lot " + d.lot + " already started by this order.");
                rc = 0;
            }
        }
        if (rc == 0) {
            // Out, the answer is no longer owed; not out (the line gone), the repeat gets it.
            if (link->AckLotFunctionCmd(cmd, data) && !rr) qmlot::ForgetNewLotAnswer(n, true);
        } else {
            if (!rr) qmlot::ForgetNewLotAnswer(n, false);
            diagnostic(what + "(" + std::to_string(rc) + ") lot creation error.");
            link->AckLotFunctionCmd(cmd, std::to_string(rc));
        }
        return;
    }

    if (cmd == "PROTOCOL" && n == 1) {
        TMC300B* qm = QMHostTester();
        if (!qm) {
            vcl::Dialogs::MessageBox("No active QM RS232 link !!", "QM Module - No Active Link",
                                     vcl::MB_OK);
            return;
        }
        if (QuelmMaster) QuelmMaster->SetLink(qm);
        if (b.SendLotProtocol) b.SendLotProtocol();
    }
    // "CP", "DTPROTOCOL" and "PROTOCOL" elsewhere are only logged.
}
