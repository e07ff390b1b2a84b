#pragma once

struct TVisionLinks;

// Before the forms are made: the module signal-time window's login state, and the vision bin
// map's message table and audit trail.
void BindVisionTcp();
// Once every form exists: the program's vision PC link, made with what it reaches of the
// program, kept by the main window for the run and connected when "ConnectVision" is on.
void StartVisionTcp();
// What the link is made with (the start-up census walks it).
TVisionLinks VisionProgramLinks();
