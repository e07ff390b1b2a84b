#pragma once
#include "platform/rtl/Types.h"

// The manual-mode window bound to what the variant program has of its neighbours, once every
// form exists.
void BindManualMode();
// Shows the manual-mode window as the main window's "&Manual Mode Control" does: for a
// logged-in user of at least `level`, maximised when minimised, then shown. False when refused.
bool ShowManualMode(int level);
// The caption that names lifespan counter `order` (1 to 60) on the window now; empty before the
// window is made.
AnsiString ManualModeLifespanLabel(int order);
// The worker's after-run refresh of the lifespan pages: the window's own refresh (one box per
// streak of failed reads). Nothing before the window is made.
void RefreshManualModeLifespan();
// After a run: the unit-ID counters shown on the manual-mode window, then saved.
void RefreshManualModeUnitIds();
// Counter `order` (1 to 60) over its limit: its current-counter edit turns red.
void ShowManualModeLifespanLimit(int order);
// The host's bin-definition summary, asked as the stepper references ask it: through the tester
// form's host file link while the QM host link is off, else the QM host's Dunmir table (with the
// QM master's Dunmir format) or its Dadudo summary. `source` names the caller in the log.
void IssueHostSummary(const AnsiString& source);
