#pragma once
#include <functional>

// The start-up transfers of the blocks and forms (a block's first read, the write of its
// settings) made beside a soft PLC whose link is down. Such a start tells the operator once that
// there is no link (the PLC initialisation does), not with one box per block: a transfer that
// fails while the soft PLC answers nothing is owed, its boxes left out, and made again once a good
// exchange shows the link (the PLC initialisation's last send). A transfer that fails on a link
// that answers is the block's own fault and shows its boxes. Run, SendOwed and Forget are for the
// GUI thread.
namespace plcstartup {

// Whether the soft PLC answers at all: its handshake block read.
bool LinkAnswers();

// Runs step, a start-up transfer, with the boxes it shows held back; true when it was taken. When
// it was not and the link answers nothing, the held boxes are dropped; otherwise they are shown.
bool Held(const std::function<bool()>& step);

// Held, and a transfer dropped so is owed under owner: redo (by default step itself) is made
// again by SendOwed.
bool Run(const void* owner, const std::function<bool()>& step,
         std::function<bool()> redo = nullptr);

// Makes the owed transfers again in the order they were owed, with their boxes; a transfer taken
// is no longer owed. True once none is owed.
bool SendOwed();

// The owed transfers of owner, which is going, are forgotten.
void Forget(const void* owner);

// Whether a start-up transfer is owed, the start still waiting for the link (any thread): the
// boxes of the transfers that repeat meanwhile (a timer's reads) are then left out as well while
// the link answers nothing.
bool AwaitingLink();

}  // namespace plcstartup
