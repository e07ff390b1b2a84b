// A diagnostic window's log as the forms keep it: each new line on top, the oldest taken off
// the bottom past the window's bound (or the other way round, as the error windows keep theirs).
// The editor's memory stays that of the lines shown, for the rich edit and the memo alike: no undo
// step is kept, the document holds only the lines shown, and a burst of lines leaves no queued call
// per line behind while the event loop waits.
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/support/TrimmedLog.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace {

using namespace vcl;

constexpr int kShown = 51;

struct Editor {
    const char* kind;
    std::function<TWinControl*(TForm&)> make;
    std::function<TStrings*(TWinControl*)> lines;
    std::function<QAbstractScrollArea*(TWinControl*)> area;
    std::function<QTextDocument*(TWinControl*)> document;
};

const Editor kEditors[] = {
    {"rich edit", [](TForm& f) -> TWinControl* { return new TRichEdit(&f); },
     [](TWinControl* c) { return static_cast<TRichEdit*>(c)->Lines(); },
     [](TWinControl* c) -> QAbstractScrollArea* { return static_cast<TRichEdit*>(c)->Editor(); },
     [](TWinControl* c) { return static_cast<TRichEdit*>(c)->Editor()->document(); }},
    {"memo", [](TForm& f) -> TWinControl* { return new TMemo(&f); },
     [](TWinControl* c) { return static_cast<TMemo*>(c)->Lines(); },
     [](TWinControl* c) -> QAbstractScrollArea* { return static_cast<TMemo*>(c)->Editor(); },
     [](TWinControl* c) { return static_cast<TMemo*>(c)->Editor()->document(); }},
};

// The two ways the windows keep a log: each new line on top with the oldest taken off the bottom
// (the tester and the diagnostic windows), or each at the bottom with the oldest taken off the
// top (the error windows).
struct Writer {
    const char* kind;
    std::function<void(TStrings*, const std::string&)> write;
    int newest;  // the line the last one written stands at
};

const Writer kWriters[] = {
    {"newest on top",
     [](TStrings* lines, const std::string& line) {
         while (lines->Count() > kShown - 1) lines->Delete(lines->Count() - 1);
         lines->Insert(0, line);
     },
     0},
    {"newest at the bottom",
     [](TStrings* lines, const std::string& line) {
         lines->Add(line);
         while (lines->Count() > kShown) lines->Delete(0);
     },
     kShown - 1},
};

TEST(TrimmedLines, ATrimmedLogHoldsOnlyTheLinesItShowsHoweverManyItWasGiven)
{
    for (const Writer& w : kWriters) {
        for (const Editor& e : kEditors) {
            SCOPED_TRACE(std::string(e.kind) + ", " + w.kind);
            TForm form(nullptr);
            TWinControl* control = e.make(form);
            control->SetBounds(0, 0, 300, 120);
            QAbstractScrollArea* area = e.area(control);
            area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
            form.Show();
            QCoreApplication::sendPostedEvents();
            TStrings* lines = e.lines(control);
            QTextDocument* doc = e.document(control);
            const auto write = [&](int i) {
                w.write(lines, "10:00:00: Tester 1 | DATA reply " + std::to_string(i) +
                                   " bin 12, with the rest of a diagnostic line");
            };
            kvtest::ExpectTrimmedLogStaysBounded(doc, area, kShown, write);
            EXPECT_EQ(lines->Count(), kShown);
            EXPECT_EQ(lines->Strings(w.newest).rfind("10:00:00: Tester 1 | DATA reply 10150 ", 0),
                      0u);

            // The view still follows: more lines than the editor shows bring its bar.
            QCoreApplication::sendPostedEvents();
            EXPECT_GT(area->verticalScrollBar()->maximum(), 0);
            EXPECT_TRUE(area->verticalScrollBar()->isVisibleTo(area));
            // What the operator types is still undoable.
            QTextCursor typed(doc);
            typed.insertText("typed");
            EXPECT_TRUE(doc->isUndoAvailable());
        }
    }
}

}  // namespace
