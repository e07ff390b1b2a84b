#pragma once

class TfrmStartLot;

// The lot start's reset of the high-yield result mapping, on the bin display while the
// high-yield block is activated.
void BindHighYieldMapping(TfrmStartLot& form);
