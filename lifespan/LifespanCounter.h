#pragma once
#include "lifespan/LifespanDailyLog.h"
#include "lifespan/LimitReachList.h"
#include "platform/vcl/Forms.h"

// The lifespan counter window. Created once at start-up and kept for the whole run. So far the
// form itself (its design name and caption) and what it keeps for the whole program: the
// limit-reach list, loaded from the registry as the window is made (so a limit reached before a
// restart refuses automatic run from the start), and the lifespan daily log.
class TfrmLifespanCounter : public vcl::TForm {
public:
    explicit TfrmLifespanCounter(vcl::TComponent* owner);

    CLimitReachList LimitReach;
    CLifespanDailyLog DailyLog;  // its folder: the main window's LifespanLogFolder
};

extern TfrmLifespanCounter* frmLifespanCounter;
