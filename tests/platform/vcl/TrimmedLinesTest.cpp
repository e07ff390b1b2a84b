// A diagnostic window's log as the forms keep it: each new line on top, the oldest taken off
// the bottom past the window's bound. The editor's memory stays that of the lines shown, for the
// rich edit and the memo alike: no undo step is kept, the document holds only the lines shown,
// and a burst of lines leaves no queued call per line behind while the event loop waits.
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

TEST(TrimmedLines, ATrimmedLogHoldsOnlyTheLinesItShowsHoweverManyItWasGiven)
{
    for (const Editor& e : kEditors) {
        SCOPED_TRACE(e.kind);
        TForm form(nullptr);
        TWinControl* control = e.make(form);
        control->SetBounds(0, 0, 300, 120);
        QAbstractScrollArea* area = e.area(control);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        form.Show();
        QCoreApplication::sendPostedEvents();
        TStrings* lines = e.lines(control);
        QTextDocument* doc = e.document(control);
        // Each new line on top, the oldest taken off the bottom, as the tester window writes.
        const auto write = [&](int i) {
            while (lines->Count() > kShown - 1) lines->Delete(lines->Count() - 1);
            lines->Insert(0, "10:00:00: Tester 1 | DATA reply " + std::to_string(i) +
                                 " bin 12, with the rest of a diagnostic line");
        };
        kvtest::ExpectTrimmedLogStaysBounded(doc, area, kShown, write);
        EXPECT_EQ(lines->Count(), kShown);
        EXPECT_EQ(lines->Strings(0).rfind("10:00:00: Tester 1 | DATA reply 10150 ", 0), 0u);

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

}  // namespace
