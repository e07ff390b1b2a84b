#pragma once
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

// The splash screen: a borderless window centred on the screen, visible from its creation, so it
// stands while the other forms are created and the main window opens the devices. The start and
// the main window advance ProgressBar1 (0 to 100) and the main window closes it when its start-up
// is done. It has no behaviour of its own. Its two pictures stay empty until a site gives them.
class TfrmFlash : public vcl::TForm {
public:
    explicit TfrmFlash(vcl::TComponent* owner);

    vcl::TPanel* Panel1;
    vcl::TImage* imgFlash;  // along the left edge, stretched
    vcl::TImage* imgLogo;
    vcl::TStaticText* lblCompanyName;  // one sunken, centred line
    vcl::TProgressBar* ProgressBar1;

    void FormCreate(vcl::TObject* Sender) override;
};

extern TfrmFlash* frmFlash;
