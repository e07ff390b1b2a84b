#include "lifespan/LifespanCounter.h"

#include "platform/vcl/Design.h"
#include "station/Station.h"

TfrmLifespanCounter* frmLifespanCounter = nullptr;

TfrmLifespanCounter::TfrmLifespanCounter(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this, vcl::FormRow("frmLifespanCounter").Caption("Lifespan Counter"));
    if (const TMainServices* main = StationMain()) DailyLog.Folder = main->LifespanLogFolder;
    LimitReach.LoadLimitReachFlags();
}
