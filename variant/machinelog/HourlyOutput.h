#pragma once

// The machine data's hourly table as the hourly statistics window reads it: the soft PLC's
// total output counter (DB59) sampled once per hour of the PC clock's day. The machine data owns
// the 24 slots and their registry values, and clears them at the end of a lot; the window keeps
// none of its own, so nothing it holds can write old figures back over a cleared day.
class IHourlyOutput {
public:
    virtual ~IHourlyOutput() = default;
    // Reads DB59 afresh and stores its total output counter in the current hour's slot; false
    // when the block cannot be read.
    virtual bool RefreshFromPLC() = 0;
    // The hour's slot as last read; 0 above 23. The table's 48 figures come from one read: on a
    // slow link a read for each would keep the window's thread, and every call the worker
    // hands it, waiting on DB59.
    virtual unsigned GetHourlyOutputTotal(unsigned hour) = 0;
    // The hour's slot minus the slot of the hour before it (slot 23 before hour 0) when it is
    // greater, else 0 (a counter reset gives no output); 0 above 23.
    virtual unsigned GetHourlyOutput(unsigned hour) = 0;
};
