#pragma once

struct TVisionLinks;

// Before the forms are made: the module signal-time window's login state, the vision bin map's
// message table and audit trail, and the hooks the vision window makes its vision PC link with.
void BindVisionTcp();
// Once every form exists: the vision window's own hooks (its window has made the vision PC link,
// kept for the run and connected when "ConnectVision" is on).
void StartVisionTcp();
// What the vision window makes the link with, besides its own two log writers (the start-up
// census walks it).
TVisionLinks VisionProgramLinks();
