#pragma once
// The feature switches of the module setup's software pages, one row each: the check box and how
// the pages make it, the audit line it writes, and the object that holds its value in force.
// The show, the audit and the OK walk the rows one owner block at a time, each block where that
// owner's values are dealt with, so the audit lines and the saves keep their order.
#include "ui/setup/ModuleSetupForm.h"

#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

class CDetape;
class CMachineData;
class CSqlServerManager;
class CVisionBinDataLogger;
class TGlobalVariable;

namespace modulesetup {

// The owner blocks. A block is the run of one owner's switches that the show, the audit and the
// OK handle together; an owner whose switches are handled at several places has several blocks.
enum class Block {
    Explicit,  // handled by code of its own beside the rows (the six test-station loggers)
    Tester,
    QuelmMaster,
    ReelAbort,
    FlexiBin,
    IoEot,
    SmartBin,
    QmBinSummary,
    Detape,
    TestRejectRetest,
    LotManagement,
    ThServerRecipe,
    BucketDrawer,
    HighYieldBin,
    HighYieldBinMapping,
    VisionReject,
    OtherReject,
    ReelScanInfo,
    LogEndReelTime,
    PartialReelRemoval,
    AutoLogOff,
    TapeScannerLog,
    TesterAutolink,
    SqlRecipe,
    SqlPriority,
    CheckNetwork,
    VisionLogger,
    ProcessorCore,
    SorterLotTraveler,
    HandlerBin,
};

struct SwitchRow {
    using F = TfrmModuleSetupForm;
    template <class T>
    using Exact = std::type_identity_t<T>;

    SwitchRow(vcl::TCheckBox* F::*member, const char* name, const char* sheet, const char* caption)
        : box(member), name(name), sheet(sheet), caption(caption)
    {
    }
    SwitchRow& Hint(const char* text)
    {
        hint = text;
        return *this;
    }
    SwitchRow& Hidden()
    {
        visible = false;
        return *this;
    }
    // Shown for customer 1 only.
    SwitchRow& CustomerOne()
    {
        customerOne = true;
        return *this;
    }
    // The owner block and the audit line's page text; `fixedLabel` in place of the box's caption.
    SwitchRow& Audit(Block of, const char* pageText, const char* fixedLabel = nullptr)
    {
        block = of;
        page = pageText;
        label = fixedLabel;
        return *this;
    }
    // The value held by the object `owner` finds; without that object the row is left out.
    template <class O>
    SwitchRow& Value(O* (*owner)(), Exact<bool (*)(const O&)> read, Exact<void (*)(O&, bool)> write)
    {
        get = [owner, read]() -> std::optional<bool> {
            if (O* o = owner()) return read(*o);
            return std::nullopt;
        };
        set = [owner, write](bool on) {
            if (O* o = owner()) write(*o, on);
        };
        return *this;
    }
    // A value that needs no owner object.
    SwitchRow& Value(bool (*read)(), void (*write)(bool))
    {
        get = [read]() -> std::optional<bool> { return read(); };
        set = write;
        return *this;
    }

    vcl::TCheckBox* F::*box;
    const char* name;
    const char* sheet;
    const char* caption;
    const char* hint = nullptr;
    bool visible = true;
    bool customerOne = false;
    Block block = Block::Explicit;
    const char* page = nullptr;
    const char* label = nullptr;
    std::function<std::optional<bool>()> get;
    std::function<void(bool)> set;
};

// Every feature switch, in the pages' order.
const std::vector<SwitchRow>& SwitchRows();

// The owners outside the tester window.
TGlobalVariable* Settings();
CSqlServerManager* RecipeLink();
CDetape* Detaper();
CMachineData* MachineData();
CVisionBinDataLogger* VisionLogger();

}  // namespace modulesetup
