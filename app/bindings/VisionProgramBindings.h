#pragma once

class TfrmVision;

// Binds the vision window's links (TVisionLinks) to the running program: the settings and
// machine values of the main window, the status dialog, the tester form's unit-ID tester link and
// hand-over thread, the PLC link and the error window; and the main window's summary-log menu
// items to the data loggers. Each binding looks its window up at the
// call, so a window that is gone answers as unbound. The lot start window's barcode-inspection
// box has no control yet and is left out.
void BindVisionProgramLinks(TfrmVision& form);
