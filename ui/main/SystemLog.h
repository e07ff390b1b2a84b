#pragma once
#include "platform/vcl/Forms.h"

// The audit-trail window. Created once at start-up and kept for the whole run; for now it holds
// only what the start needs of it: its name and caption.
class TfrmSystemLog : public vcl::TForm {
public:
    explicit TfrmSystemLog(vcl::TComponent* owner);
};

extern TfrmSystemLog* frmSystemLog;
