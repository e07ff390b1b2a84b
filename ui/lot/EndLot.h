#pragma once
#include "platform/rtl/Types.h"

#include <functional>
#include <vector>

class CBinBarcode;
class CBinSorter;
class CHandlerBinSorter;
class CCFTVarianceCount;
class CHighYieldBinSorter;
class COrvoNet;
class COtherRejectBinSorter;
class CPLCHYBDB;
class CQuelmMaster;
class CVisionRejectBinSorter;
class IQMHostLink;
class TGlobalVariable;

// What the end of a lot reaches beyond the lot start form: the QM host and its lot dialog, the
// host-link sides, the vision window, the data loggers, the bin model, the bin display's
// previous-sorter list, the machine data and the logs. The program binds it once every form
// exists (BindEndLotLinks, EndLotBindings.cpp); a test binds what it watches. An unbound part
// is a step skipped: nothing is sent and nothing is shown for it.
struct TEndLotLinks {
#define KV_FIELD(...) __VA_ARGS__;
#define KV_HOOK(name, ...) __VA_ARGS__ name;
#include "ui/lot/EndLotLinks.def"
#undef KV_HOOK
#undef KV_FIELD
};

// The tester form's answers to the QM host's "NP", "RR" and "PB" reach the lot start form.
class TfrmTester;
void BindStartLotHostLinks(TfrmTester& tester);

namespace endlot {

// Whether an End Lot of the host link's lot hostLot (the lot, or a dual lot's "<lot>_Side<X>")
// passed its point of no return and was cut short before its host-link end: the restart
// completes that end, and the host link does not continue the lot.
bool EndLotOwed(const TGlobalVariable* g, const AnsiString& hostLot);

// The sorter label of bin n in the end-lot lists: "A"/"B" + number on the two-drawer machines,
// else the number.
AnsiString BinLabel(int machineType, int n, int twinSplit);

// Whether name matches a Windows file mask of "*" and "?", without regard to case.
bool MatchesMask(const AnsiString& name, const AnsiString& mask);

// With the bin barcode scanner activated: every bin still holding units joins the bin barcode
// object's scan list, the machine may not run until they are scanned, and a non-empty list is
// shown. Nothing without the scanner or without the object.
void ListPendingBinScans(const TEndLotLinks& links, int machineType);

// The module names of the handler bins 1 to 82 to the machine data, when the handler-bin
// sorter is activated.
void PublishHandlerBinModuleNames(const TEndLotLinks& links);

// Deletes the plain files of the working folder that match mask; the names deleted.
std::vector<AnsiString> DeleteWorkingFiles(const AnsiString& mask);

}  // namespace endlot
