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

// What a soft PLC started again (a new image, its blocks empty) is owed of a transfer already
// taken: nothing (a count given back, which the restart's own carry gives; made again it would
// give the count twice), or the transfer again (the program's own settings, which the new image
// has lost).
enum class TOnNewImage { Nothing, Again };

// Held, and a transfer dropped so is owed under owner: redo (by default step itself) is made
// again by SendOwed. With TOnNewImage::Again, redo is also owed again by OweAgain.
bool Run(const void* owner, const std::function<bool()>& step, std::function<bool()> redo = nullptr,
         TOnNewImage onNewImage = TOnNewImage::Nothing);

// Run for make, the making of a block or form whose constructor makes its start-up transfers and
// shows its own boxes: taken when the link answers, its boxes then shown; redo makes the
// transfers again.
bool Make(const void* owner, const std::function<void()>& make, std::function<bool()> redo,
          TOnNewImage onNewImage = TOnNewImage::Nothing);

// A new soft PLC image has been met: every transfer made with TOnNewImage::Again is owed again
// (once, however often it is called before SendOwed takes it), so SendOwed makes it to the new
// image.
void OweAgain();

// Makes the owed transfers again in the order they were owed, with their boxes; a transfer taken
// is no longer owed. True once none is owed.
bool SendOwed();

// The owed transfers of owner, which is going, are forgotten.
void Forget(const void* owner);

// Whether a start-up transfer is owed because the link answered nothing when it was last tried,
// the start still waiting for the link (any thread; cheap), outside the transfers Run, Held and
// SendOwed make on this thread, whose boxes they hold and show or drop themselves. The transfers
// that repeat meanwhile (a timer's reads, the hand-over's passes) show no box then, whether or not
// the link answers at the moment they fail: a failure met while the link was down and told just
// after it came back is the link's, and a transfer that is faulty on its own fails again once the
// owed transfers have been made, and tells it then.
bool AwaitingLink();

}  // namespace plcstartup
