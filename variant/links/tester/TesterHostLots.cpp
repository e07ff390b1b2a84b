// The QM host's lot functions on the serial tester links: a new lot ("NP") and a new chip type
// for the running lot ("RR", tester 2). The lot start answers with a code; the host hears the
// function's data back when the lot is made (also for the repeat of an order whose answer a
// kill kept from it, its lot running), else the code. Tester 1's host may ask for the lot's
// summary ("PROTOCOL"), which goes back on the QM link between ESC "D1" and ESC "D2". The other
// lot functions ("DTPROTOCOL" included) have no handler in this program and are not answered.
// The lot start also has the host file link's testers switch their records on again.
#include "hostlink/HostFileLink.h"
#include "links/tester/MC300B.h"
#include "links/tester/QMLotData.h"
#include "links/tester/Tester.h"
#include "model/QuelmMaster.h"
#include "platform/vcl/Dialogs.h"

#include <string>

namespace {

// The lot start's answer while it is not there, and while a lot runs on the side.
constexpr int kNoLotStart = 1;
constexpr int kLotRunning = 2;

}  // namespace

void TfrmTester::LotFunction(int n, const AnsiString& cmd, const AnsiString& data)
{
    TMC300B* link = TesterLink(n);
    if (!link) return;
    if (cmd == "PROTOCOL" && n == 1) return SendLotProtocol();
    const AnsiString source = "Tester" + std::to_string(n);
    const bool rr = cmd == "RR";
    if (cmd != "NP" && !rr) return;
    const AnsiString what = "QM Lot " + cmd + " function - ";
    const TQMLotData d = SplitQMLotData(data);
    if (d.error != 0) {
        AddLogLine(source, what + "data refused (" + std::to_string(d.error) + ")");
        link->AckLotFunctionCmd(cmd, std::to_string(d.error));
        return;
    }
    // Only tester 2's host re-registers a chip type; the others hear their data back.
    if (rr && n != 2) {
        link->AckLotFunctionCmd(cmd, data);
        return;
    }
    AddLogLine(source, what + "extracted " + d.lot + ", " + d.chip + ", " + d.side);
    int rc = kNoLotStart;
    if (rr) {
        if (Links.RemoteReRegisterChipType) rc = Links.RemoteReRegisterChipType(d.chip, d.side);
    } else {
        // The order whose answer a kill kept from the host, repeated: its lot runs.
        const bool repeated = qmlot::NewLotAnswerOwed(n, data);
        // Owed from here on: on disk with the flush that stores the lot.
        qmlot::OweNewLotAnswer(n, data);
        if (Links.RemoteNewLot) rc = Links.RemoteNewLot(d.chip, d.lot, d.side);
        if (rc == kLotRunning && repeated && Links.RemoteLotRunning &&
            Links.RemoteLotRunning(d.lot)) {
            AddLogLine(source, what + "lot " + d.lot + " already started by this order.");
            rc = 0;
        }
    }
    if (rc == 0) {
        // Out, the answer is no longer owed; not out (the line gone), the repeat gets it.
        if (link->AckLotFunctionCmd(cmd, data) && !rr) qmlot::ForgetNewLotAnswer(n, true);
        return;
    }
    if (!rr) qmlot::ForgetNewLotAnswer(n, false);
    AddLogLine(source, what + "(" + std::to_string(rc) + ") lot creation error.");
    link->AckLotFunctionCmd(cmd, std::to_string(rc));
}

// The summary of side 1's lot as the host file link writes it, on whichever serial tester is the
// QM link now; the summary is sent even while the master-host options are off, since the host
// that asked is on the other end of that link.
void TfrmTester::SendLotProtocol()
{
    TMC300B* qm = QMHostTester();
    if (!qm) {
        vcl::Dialogs::MessageBox("No active QM RS232 link !!", "QM Module - No Active Link",
                                 vcl::MB_OK | vcl::MB_ICONERROR);
        return;
    }
    if (QuelmMaster) QuelmMaster->SetLink(qm);
    if (OrvoNet1) qm->SendHandlerData(OrvoNet1->ProtocolSummaryText(), "D1", "D2", true);
}

// A lot made for the host file link: each active side's testers send their unit records again,
// side 2's (testers 3 and 4) only on the twin machine.
void TfrmTester::ReissueRecordOn()
{
    const auto side = [this](const COrvoNet* s, TMC300B* first, TMC300B* second, int n) {
        if (!s || !s->ActivateOrvoNet) return;
        if (s->HasTester1()) {
            InsertTrimmedLogLine("Tester" + std::to_string(n) + ": Reissue Record ON");
            first->RecordOn(odHandler);
        }
        if (s->HasTester2()) {
            InsertTrimmedLogLine("Tester" + std::to_string(n + 1) + ": Reissue Record ON");
            second->RecordOn(odHandler);
        }
    };
    side(OrvoNet1, Tester1, Tester2, 1);
    if ((Links.MachineType ? Links.MachineType() : 0) != 1) return;
    side(OrvoNet2, Tester3, Tester4, 3);
}
