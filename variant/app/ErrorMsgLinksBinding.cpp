// The variant error window's links over the peers they read (app/ErrorMsgBinding.h): the
// program binds them to its own objects, the tests to the simulators' links.
#include "app/ErrorMsgBinding.h"

#include "core/GlobalVariable.h"
#include "links/tester/MC300B.h"
#include "qmhost/QMTCPIP.h"
#include "reports/MachineData.h"
#include "secsgem/SecsGemClient.h"
#include "ui/main/ErrorMsg.h"

// Each link keeps its own copy of the peers, so the caller may pass a temporary. The copy holds
// functions, not objects: every call asks the peer afresh, so a window made or gone after the
// binding is noticed.
void BindErrorWindowLinks(TErrorMsgLinks& l, const TErrorWindowPeers& peers)
{
    // A peer that was never bound gives nullptr just as a bound one without its owner does, so the
    // links below need one null check for both cases.
    const auto get = [](const auto& source) { return source ? source() : nullptr; };
    l.Plc = [peers, get]() -> TPCPLC* { return get(peers.Plc); };
    l.Messages = [peers, get]() -> const CStringTable* { return get(peers.Messages); };
    l.CurrentPlcError = [peers, get] {
        const TGlobalVariable* settings = get(peers.Settings);
        // 0 stands for no settings object as well as for a stored 0.
        return settings ? settings->LastPlcErrorNo.load() : 0;
    };
    l.SetMainResetEnabled = [peers](bool enabled) {
        if (peers.SetMainResetEnabled) peers.SetMainResetEnabled(enabled);
    };
    // The answer tells whether there was a machine data object to take the error, not what
    // OnPlcError made of it.
    l.RecordError = [peers, get](int number, const AnsiString& type, int colletOrClamper) {
        CMachineData* data = get(peers.MachineData);
        if (!data) return false;
        data->OnPlcError(number, type, colletOrClamper);
        return true;
    };
    l.ColletOrClamperNo = [peers, get](int number) {
        CMachineData* data = get(peers.MachineData);
        // The sign is tested before the cast, since -1 as a 32-bit unsigned would ask for
        // 4294967295.
        return data && number > 0 ? int(data->GetColletOrClamperNo(unsigned(number))) : 0;
    };
    l.ColletOrClamper = [peers, get]() -> CColletOrClamperActivation* {
        return get(peers.ColletOrClamper);
    };
    // Needs the link both switched on and connected.
    l.SecsGemOnline = [peers, get] {
        TSecsGemTHDataClientTCPIP* link = get(peers.SecsGem);
        return link && link->Activate && link->Connected;
    };
    // Reads the switch alone, so it can be true while SecsGemOnline is false.
    l.SecsGemSendsColletCounter = [peers, get] {
        TSecsGemTHDataClientTCPIP* link = get(peers.SecsGem);
        return link && link->ActivateSendColletOrClamperCounter;
    };
    l.SendAlarmSet = [peers, get](const AnsiString& id, const AnsiString& text) {
        if (TSecsGemTHDataClientTCPIP* link = get(peers.SecsGem)) link->SendAlarmSet(id, text);
    };
    l.SendAlarmClear = [peers, get](const AnsiString& id, const AnsiString& text) {
        if (TSecsGemTHDataClientTCPIP* link = get(peers.SecsGem)) link->SendAlarmClear(id, text);
    };
    l.SendColletOrClamperCounter = [peers, get](int number, unsigned count) {
        if (TSecsGemTHDataClientTCPIP* link = get(peers.SecsGem))
            link->SendColletOrClamperCounterEvent(std::uint16_t(number), count);
    };
    l.QMActivated = [peers, get] {
        TQMTCPIP* link = get(peers.QMLink);
        return link && link->Activate;
    };
    l.SendQMErrorMsg = [peers, get](const AnsiString& type, const AnsiString& code,
                                    const AnsiString& text) {
        if (TQMTCPIP* link = get(peers.QMLink)) link->SendErrorMsg(type, code, text);
    };
    l.SendQMErrorOverTester = [peers, get](const AnsiString& type,
                                           int number) -> std::optional<bool> {
        TMC300B* tester = get(peers.QMHostTester);
        if (!tester) return std::nullopt;
        // An empty optional means no tester link, which a plain false could not be told from.
        return tester->SendQMErrorNo(type, number);
    };
}
