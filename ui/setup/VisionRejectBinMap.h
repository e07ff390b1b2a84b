#pragma once
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <array>

class CVisionRejectBinSorter;

// The vision-reject bin map: the names of the 40 vision-reject bins of the bin model, 20 of side
// A (bins 1 to 20) on the first page and 20 of side B (bins 21 to 40) on the second, which
// machine types 1 to 3 offer. Each show loads the bins' names; OK gives every bin its edit's
// text as typed (a bin saves only a changed name). No audit: the bin model renames the bins at
// every launch and lot start. Created once at start-up and kept for the whole run.
class TfrmVisionRejectBinMap : public vcl::TForm {
public:
    static constexpr int kBins = 40;
    static constexpr int kPerSide = 20;

    explicit TfrmVisionRejectBinMap(vcl::TComponent* owner);

    vcl::TPageControl* PageControl1;
    vcl::TTabSheet *tabVisionRejectBinA, *tabVisionRejectBinB;
    // Index bin - 1: lblVisionRejectBinA1 ... A20, then B1 ... B20.
    std::array<vcl::TLabel*, kBins> lblVisionRejectBin;
    // edtVisionRejectBinA1Desc ... A20Desc, then B1Desc ... B20Desc.
    std::array<vcl::TEdit*, kBins> edtVisionRejectBinDesc;
    vcl::TButton *btnCancel, *btnOK;

    void FormShow(vcl::TObject* Sender) override;
    void btnOKClick(vcl::TObject* Sender);
    void btnCancelClick(vcl::TObject* Sender);

    // The tester form's vision-reject bins unless a test gives others; and the machine type.
    CVisionRejectBinSorter* Sorter = nullptr;
    int MachineType() const;
    int MachineTypeOverride = -1;

private:
    CVisionRejectBinSorter* Bins() const;
};

extern TfrmVisionRejectBinMap* frmVisionRejectBinMap;
