#pragma once
// The presses an operator can make on a window as it stands, for a sweep that presses each while
// a lot step waits: every control with a click to it (a button, a check or radio box, or any
// control with an OnClick) shown and enabled by its own flags and its parents', every menu item
// shown and enabled with the items above it, and the window's close. Judged by the flags, as the
// operator hook judges them, so it holds for a window the tests do not show.
//
// A sweep runs a seeded sample of them; KAVRON_PRESS_SWEEP=all runs every press, and
// KAVRON_PRESS_SWEEP=<seed> repeats the sample a run printed.
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "platform/vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <random>
#include <regex>
#include <string>
#include <vector>

namespace kvtest {

struct Press {
    std::string name;  // "<form>.<control>", "<form>.<menu item>" or "<form>.close"
    std::function<void()> press;
};

inline bool Reachable(const vcl::TControl& control, const vcl::TForm& form)
{
    for (const vcl::TControl* at = &control; at && at != &form; at = at->Parent())
        if (!at->Visible() || !at->Enabled()) return false;
    return true;
}

inline bool Reachable(const vcl::TMenuItem& item)
{
    for (const vcl::TMenuItem* at = &item; at; at = at->Parent())
        if (!at->Visible() || !at->Enabled()) return false;
    return true;
}

inline void AddPresses(vcl::TComponent& owner, vcl::TForm& form, std::vector<Press>& out)
{
    const std::string prefix = std::string(form.Name().c_str()) + ".";
    for (int i = 0; i < owner.ComponentCount(); ++i) {
        vcl::TComponent* c = owner.Components(i);
        if (!c) continue;
        if (auto* item = dynamic_cast<vcl::TMenuItem*>(c)) {
            if (item->OnClick && Reachable(*item))
                out.push_back({prefix + item->Name().c_str(), [item] { item->Click(); }});
        } else if (auto* control = dynamic_cast<vcl::TControl*>(c)) {
            const bool clicks = control->OnClick || dynamic_cast<vcl::TButton*>(control) ||
                                dynamic_cast<vcl::TCheckBox*>(control) ||
                                dynamic_cast<vcl::TRadioButton*>(control);
            if (clicks && control != &form && Reachable(*control, form))
                out.push_back({prefix + control->Name().c_str(), [control] { control->Click(); }});
        }
        if (c != &form && !dynamic_cast<vcl::TForm*>(c)) AddPresses(*c, form, out);
    }
}

// Every press of each window, its close last.
inline std::vector<Press> PressCensus(const std::vector<vcl::TForm*>& forms)
{
    std::vector<Press> out;
    for (vcl::TForm* form : forms) {
        AddPresses(*form, *form, out);
        out.push_back({std::string(form->Name().c_str()) + ".close", [form] { form->Close(); }});
    }
    return out;
}

// The sweep's seed: KAVRON_PRESS_SWEEP's number, or one picked now (0 for "all").
inline unsigned PressSweepSeed()
{
    const char* env = std::getenv("KAVRON_PRESS_SWEEP");
    if (env && std::string(env) == "all") return 0;
    if (env && *env) return unsigned(std::strtoul(env, nullptr, 10));
    return std::random_device{}() % 100000u + 1u;
}

// The seed, kept in the test's record; the trace names the setting that repeats the sample.
inline unsigned RecordPressSweepSeed()
{
    const unsigned seed = PressSweepSeed();
    ::testing::Test::RecordProperty("KAVRON_PRESS_SWEEP", int(seed));
    return seed;
}
inline std::string PressSweepRepeat(unsigned seed)
{
    return "KAVRON_PRESS_SWEEP=" + (seed ? std::to_string(seed) : std::string("all"));
}

// A history's text with its times left out: a press's own wait moves the clock, and what the
// sweep compares is what was written.
inline std::string Untimed(const std::string& text)
{
    // A time at midnight is written as its date alone.
    static const std::regex stamp(R"(\d\d/\d\d/\d{4}( \d\d?:\d\d:\d\d( [AP]M)?)?)");
    return std::regex_replace(text, stamp, "<time>");
}

// Answers every box with the button that lets the press go furthest (Yes, else OK), whatever the
// scripted boxes below it (which record it) would have answered.
class AcceptingBoxes : public vcl::DialogBackend {
public:
    AcceptingBoxes() : previous_(vcl::Dialogs::Install(this)) {}
    ~AcceptingBoxes() override { vcl::Dialogs::Install(previous_); }
    AcceptingBoxes(const AcceptingBoxes&) = delete;
    AcceptingBoxes& operator=(const AcceptingBoxes&) = delete;

    int ShowBox(vcl::DialogBox& box) override
    {
        const int scripted = previous_->ShowBox(box);
        if (box.buttons.Contains(vcl::mbYes)) return vcl::mrYes;
        if (box.buttons.Contains(vcl::mbOK)) return vcl::mrOk;
        return scripted;
    }
    bool InputQuery(vcl::DialogBox& box, AnsiString& value) override
    {
        return previous_->InputQuery(box, value);
    }
    vcl::TModalResult ShowModal(vcl::TForm& form) override { return previous_->ShowModal(form); }
    bool ExecuteDialog(vcl::DialogBox& box) override { return previous_->ExecuteDialog(box); }

private:
    vcl::DialogBackend* previous_;
};

// Presses each, every box it raises accepted; `after` runs after each press.
inline void PressEach(const std::vector<Press>& presses, const std::function<void()>& after = {})
{
    const AcceptingBoxes accepting;
    for (const Press& p : presses) {
        SCOPED_TRACE(p.name);
        p.press();
        if (after) after();
    }
}

// Presses each inside a modal window's wait as its modal loop takes them, every box accepted: a
// press that sets the window's result ends the wait there when the window lets it close, else
// the loop takes the result back and waits on. True when a press ended the wait.
inline bool PressEachInModal(vcl::TForm& window, const std::vector<Press>& presses)
{
    const AcceptingBoxes accepting;
    for (const Press& p : presses) {
        SCOPED_TRACE(p.name);
        p.press();
        if (window.ModalResult() == vcl::mrNone) continue;
        if (window.CloseQuery()) return true;
        window.setModalResult(vcl::mrNone);
    }
    return false;
}

// Whether a box captioned caption refused a press because `step` held the machine: the presses
// came inside the step's wait.
inline bool RefusedInside(const vcl::ScriptedDialogs& dialogs, const std::string& caption,
                          const std::string& step)
{
    const std::string text = "Unable to perform this action as " + step +
                             " is in progress !\r\nPlease wait for the "
                             "completion !";
    const std::vector<vcl::DialogBox> boxes = dialogs.boxes();
    return std::any_of(boxes.begin(), boxes.end(), [&](const vcl::DialogBox& b) {
        return b.caption == caption && b.text == text;
    });
}

// `count` of the presses picked by the seed, in the census's order; every press for seed 0.
inline std::vector<Press> PressSample(std::vector<Press> all, unsigned seed, size_t count)
{
    if (seed == 0 || all.size() <= count) return all;
    std::vector<size_t> picked(all.size());
    for (size_t n = 0; n < picked.size(); ++n) picked[n] = n;
    std::mt19937 random(seed);
    std::shuffle(picked.begin(), picked.end(), random);
    picked.resize(count);
    std::sort(picked.begin(), picked.end());
    std::vector<Press> out;
    for (size_t n : picked) out.push_back(std::move(all[n]));
    return out;
}

}  // namespace kvtest
