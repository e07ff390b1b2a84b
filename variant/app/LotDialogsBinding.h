#pragma once

// The lot dialogs (new lot, QM lot handling, QA tape sample, bin-scan list) bound to what the
// variant program has of their neighbours; called once the forms exist.
void BindLotDialogs();
