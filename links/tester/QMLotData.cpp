/*
 * Takes the QM host's lot order text apart and keeps, in one registry value, the new lot order
 * whose answer is still to come. The split stands alone and touches no stored state. The other
 * functions share that value: it is written before the lot starts, compared when an order comes in
 * again and deleted once the answer has left.
 */
#include "links/tester/QMLotData.h"

#include "platform/registry/Registry.h"
#include "platform/registry/RegistryRecord.h"
#include "platform/registry/Store.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/UITypes.h"

#include <exception>

TQMLotData SplitQMLotData(const AnsiString& d)
{
    TQMLotData r;
    if (d.size() < 4) {
        r.error = 21;
        return r;
    }
    const AnsiString s = d.substr(1);
    const std::size_t n = s.size();
    const std::size_t comma = s.find(',');
    const std::size_t p = comma == AnsiString::npos ? 0 : comma + 1;  // 1-based
    if (p == 0) {
        r.error = 22;
        return r;
    }
    if (p >= n) {
        r.error = 23;
        return r;
    }
    r.lot = s.substr(0, p - 1);
    // Signed, because it drops below zero when one character follows the comma. For
    // ",LOT8,CHIPX,A" n is 12 and the lot takes 4, so 5 characters from index 5 give "CHIPX"; for
    // ",LOT8,A" it is -1 and the chip stays empty.
    const long count = long(n) - long(r.lot.size()) - 3;
    if (count > 0) r.chip = s.substr(p, std::size_t(count));
    r.side = s.substr(n - 1);
    r.last = s.substr(n - 2);
    return r;
}

namespace qmlot {
namespace {

const char* const kKey = "\\Software\\Velmarke\\Kavron\\QMHostLot";
const char* const kOwedAnswer = "NewLotAnswerOwed";

// The number in front keeps equal data on two testers apart: tester 2 gives "2|,LOT8,CHIPX,A".
AnsiString Order(int tester, const AnsiString& data) { return IntToStr(tester) + "|" + data; }

}  // namespace

void OweNewLotAnswer(int tester, const AnsiString& data)
{
    registry::WithKey(registry::HKEY_LOCAL_MACHINE, kKey,
                      [&](TRegistry& reg) { reg.WriteString(kOwedAnswer, Order(tester, data)); });
}

bool NewLotAnswerOwed(int tester, const AnsiString& data)
{
    try {
        registry::TRegistry reg(registry::KEY_READ);
        reg.setRootKey(registry::HKEY_LOCAL_MACHINE);
        // A missing key or value counts as nothing owed, as does a registry exception.
        return reg.OpenKeyReadOnly(kKey) && reg.ValueExists(kOwedAnswer) &&
               reg.ReadString(kOwedAnswer) == Order(tester, data);
    } catch (const std::exception&) {
        return false;
    }
}

void ForgetNewLotAnswer(int tester, bool durable)
{
    bool forgot = false;
    registry::WithKey(registry::HKEY_LOCAL_MACHINE, kKey, [&](TRegistry& reg) {
        if (!reg.ValueExists(kOwedAnswer)) return;
        reg.DeleteValue(kOwedAnswer);
        forgot = true;
    });
    // With no value deleted there is nothing to flush, so such a call ends here without a warning.
    if (!forgot || !durable || registry::Store::MakeDurable("qm new lot answered")) return;
    // The answer has left; the store keeps trying, so this is told once, as the owed frames' is.
    const AnsiString link = "Tester" + IntToStr(tester);
    vcl::Dialogs::MessageBox(
        "The answer to the QM host's new lot order on " + link +
            " has gone, but the settings file did not take that it went: a stop before the "
            "settings file takes it would answer a repeat of the order as started by it.\r\n"
            "Please check the settings file's disk.",
        link + " - Settings File", vcl::MB_OK | vcl::MB_ICONWARNING);
}

}  // namespace qmlot
