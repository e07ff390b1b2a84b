/*
 * Asks the operator, one station at a time, whether to abort a reel that has reached its sampling
 * quantity, and carries out the answer. A request either opens the window or joins a queue. Both
 * answers first try to release the machine hold, then act on the station's PLC flags and reel
 * state, restart automatic running and finish by showing the next queued station. StationNumber
 * ties the answer to the question on screen and is 0 between questions. Collaborators are reached
 * through Links, and most steps are skipped when theirs is unbound.
 */
#include "links/scan/QAResultForm.h"

#include "core/GlobalVariable.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Design.h"
#include "plc/PCPLC.h"
#include "plc/PLCTape.h"

#include <algorithm>

TfrmQAResultForm* frmQAResultForm = nullptr;

namespace {

// The QA-sample request bit of each station in DB51.
constexpr int kRequestByte[6] = {12, 12, 12, 12, 16, 16};
// Paired with kRequestByte by station - 1: station 5 has index 4, so its bit is mask 1 in byte 16.
constexpr uint8_t kRequestMask[6] = {1, 2, 4, 8, 1, 2};

// Guards the six-entry tables indexed by station - 1; 0, the value while no question is open,
// fails it.
bool Valid(int station) { return station >= 1 && station <= 6; }

}  // namespace

TfrmQAResultForm::TfrmQAResultForm(vcl::TComponent* owner) : vcl::TForm(owner)
{
    using namespace vcl;
    using T = TfrmQAResultForm;
    Build(*this,
          FormRow("frmQAResultForm")
              .Caption("QA Tape Sample Result")
              .Bounds(400, 300, 420, 210)
              .BorderStyle(bsSingle)
              .FormStyle(fsStayOnTop)
              .Position(poScreenCenter),
          {
              VCL_ROW(Bevel1).Bounds(8, 8, 396, 120).Init([](TBevel& b) { b.setShape(bsFrame); }),
              VCL_ROW(lblResult)
                  .Bounds(20, 20, 372, 96)
                  .AutoSize(false)
                  .WordWrap(true)
                  .Color(clInfoBk),
              VCL_ROW(btnOK).Caption("OK").Bounds(96, 140, 97, 33).OnClick(&T::btnOKClick),
              VCL_ROW(btnCancel)
                  .Caption("Cancel")
                  .Bounds(224, 140, 97, 33)
                  .OnClick(&T::btnCancelClick),
          });
}

AnsiString TfrmQAResultForm::Question(unsigned station)
{
    return "Sampling quantity reached! Do you want to Abort Reel in Tape Station " +
           IntToStr(station) +
           " ? Click [OK] to abort reel else click [Cancel] to continue taping process.";
}

void TfrmQAResultForm::ShowSamplingReached(unsigned station)
{
    if (Visible()) {
        // The open question keeps its station; this one is asked when it is answered.
        if (int(station) != StationNumber &&
            std::find(waiting_.begin(), waiting_.end(), station) == waiting_.end())
            waiting_.push_back(station);
        return;
    }
    Ask(station);
}

// The caption and StationNumber are set before the window shows, so a click acts on the station
// named in the text.
void TfrmQAResultForm::Ask(unsigned station)
{
    lblResult->setCaption(Question(station));
    StationNumber = int(station);
    Show();
    Repaint();
}

// Called before the station number is checked, so an answer can release the hold even when no
// valid station is set.
void TfrmQAResultForm::ReleaseHold()
{
    if (!Links.Plc) return;
    // A counter at its limit keeps the machine held; without the advanced lifespan counter
    // (or in a build without the counter window) no hook is bound and the hold goes at once.
    if (Links.LifespanLimitReached && Links.LifespanLimitReached()) return;
    Links.Plc->StopRequest = false;
}

void TfrmQAResultForm::btnOKClick(vcl::TObject* Sender)
{
    ReleaseHold();
    const int s = StationNumber;
    if (Valid(s)) {
        const size_t i = size_t(s - 1);
        if (Links.Tape && Links.Tape->TapeAbortQASampleAutoCut) {
            // Stations 3 and 4 set their bit where the others clear it; the soft PLC's program
            // is written for that, so it stays.
            if (s == 3 || s == 4)
                Links.Tape->SetTapeFlag(kRequestByte[i], kRequestMask[i]);
            else
                Links.Tape->ClearTapeFlag(kRequestByte[i], kRequestMask[i]);
        }
        if (Links.SetTapedQtyLabel) Links.SetTapedQtyLabel(s, "0");
        if (Links.Plc) {
            // Picks the station's own abort method: s = 3 gives i = 2 and so AbortTape3Reel.
            // Without a bound tape object the argument is 0.
            void (TPCPLC::*abort[6])(int) = {&TPCPLC::AbortTape1Reel, &TPCPLC::AbortTape2Reel,
                                             &TPCPLC::AbortTape3Reel, &TPCPLC::AbortTape4Reel,
                                             &TPCPLC::AbortTape5Reel, &TPCPLC::AbortTape6Reel};
            (Links.Plc->*abort[i])(Links.Tape ? Links.Tape->TapeAbortQASample : 0);
        }
        RestartAutoRun(Sender);
    }
    Finish();
}

void TfrmQAResultForm::btnCancelClick(vcl::TObject* Sender)
{
    ReleaseHold();
    const int s = StationNumber;
    if (Valid(s)) {
        const size_t i = size_t(s - 1);
        if (Links.Tape && Links.Tape->TapeAbortQASampleAutoCut)
            Links.Tape->ClearTapeFlag(kRequestByte[i], kRequestMask[i]);
        if (Links.Settings) {
            // Points at the settings' own flags, so the write below changes the settings object
            // itself. It happens before the restart, so the Auto-run handler already finds the
            // flag set.
            bool* newReel[6] = {&Links.Settings->TS1NewReel, &Links.Settings->TS2NewReel,
                                &Links.Settings->TS3NewReel, &Links.Settings->TS4NewReel,
                                &Links.Settings->TS5NewReel, &Links.Settings->TS6NewReel};
            *newReel[i] = true;
        }
        RestartAutoRun(Sender);
    }
    // Runs after the restart, and also when the station was not valid.
    if (Links.Settings) Links.Settings->SaveTestSettings();
    Finish();
}

void TfrmQAResultForm::RestartAutoRun(vcl::TObject* Sender)
{
    // A bound clock replaces the current one for this pause. The sleep runs on the calling thread,
    // so the window handles no input until it ends.
    rtl::Clock& clock = Links.Clock ? *Links.Clock : rtl::CurrentClock();
    clock.SleepFor(std::chrono::milliseconds(500));
    if (Links.AutoRun) Links.AutoRun(Sender);
}

// Closes before asking again, as ShowSamplingReached takes a visible window for an open question.
// With 2 and 5 waiting, station 2 is asked and 5 stays queued for the next answer.
void TfrmQAResultForm::Finish()
{
    Close();
    StationNumber = 0;
    if (waiting_.empty()) return;
    const unsigned next = waiting_.front();
    waiting_.pop_front();
    Ask(next);
}
