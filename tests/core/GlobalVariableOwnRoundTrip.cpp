// The primary program's own settings groups for the round-trip test: the lot information and the
// machine-wide switches, which the variant does not have.
#include "tests/core/SettingsRoundTrip.h"

namespace kvtest {

// Groups() in the round-trip test appends these entries after the shared ones, so they go through
// the same change, save, load and compare steps. The entries keep pointers to the row lists, so
// each Rows function must return a reference to an object that outlives this call.
std::vector<Group> OwnRoundTripGroups()
{
    using G = TGlobalVariable;
    using namespace settings;
    // The saver and the loader of an entry must both cover every row listed with it. A row that
    // one of them skips leaves the changed value in one object and the first value in the other,
    // and the comparison fails. The name serves only the failure trace.
    return {
        {"LotInformation",
         Call<&G::SaveLotInformationSettings>,
         Call<&G::LoadLotInformationSettings>,
         {&LotInformationRows()}},
        {"tape-scanner time-out",
         Call<&G::SaveTapeScannerTimeout>,
         Call<&G::LoadTapeScannerTimeout>,
         {&TapeScannerTimeoutRows()}},
        {"bucket drawer",
         Call<&G::SaveBucketDrawerSetting>,
         Call<&G::LoadBucketDrawerSetting>,
         {&BucketDrawerRows()}},
        {"MachineID",
         Call<&G::SaveMachineIdentity>,
         Call<&G::LoadMachineIdentity>,
         {&MachineIdentityRows()}},
        {"reel-scan information",
         Call<&G::SaveReelScanInfoFeature>,
         Call<&G::LoadReelScanInfoFeature>,
         {&ReelScanInfoRows()}},
        {"tape error allowance",
         Call<&G::SaveTapeBplErrorLimit>,
         Call<&G::LoadTapeBplErrorLimit>,
         {&TapeBplErrorLimitRows()}},
        {"tape-scanner log upload",
         Call<&G::SaveTapeScannerLogUpload>,
         Call<&G::LoadTapeScannerLogUpload>,
         {&TapeScannerLogUploadRows()}},
        {"automatic log-off",
         Call<&G::SaveUiAutoLogOff>,
         Call<&G::LoadUiAutoLogOff>,
         {&UiAutoLogOffRows()}},
        {"network check",
         Call<&G::SaveNetworkCheckFeature>,
         Call<&G::LoadNetworkCheckFeature>,
         {&NetworkCheckRows()}},
        {"core assignment",
         Call<&G::SaveSoftPlcCoreAssignment>,
         Call<&G::LoadSoftPlcCoreAssignment>,
         {&SoftPlcCoreAssignmentRows()}},
        {"advanced lifespan counter",
         Call<&G::SaveAdvancedLifespanFeature>,
         Call<&G::LoadAdvancedLifespanFeature>,
         {&AdvancedLifespanRows()}},
    };
}

}  // namespace kvtest
