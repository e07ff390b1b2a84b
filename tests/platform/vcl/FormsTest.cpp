#include "platform/vcl/Buttons.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/platform/vcl/Pump.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QPixmap>
#include <QScrollBar>
#include <QMdiSubWindow>
#include <QTimer>

#include <algorithm>
#include <cstdlib>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

using namespace vcl;

class TfrmMain : public TForm {
public:
    explicit TfrmMain(TComponent* owner) : TForm(owner)
    {
        setName("frmMainForm");
        setFormStyle(fsMDIForm);
    }
};

class TfrmScanner : public TForm {
public:
    explicit TfrmScanner(TComponent* owner) : TForm(owner)
    {
        setName("frmScanner");
        setCaption("Scanner");
        setFormStyle(fsMDIChild);
    }
    std::vector<std::string> events;
    void FormCreate(TObject*) override { events.push_back("create"); }
    void FormShow(TObject*) override { events.push_back("show"); }
    void FormClose(TObject*, TCloseAction& Action) override
    {
        events.push_back("close");
        if (freeOnClose) Action = caFree;
    }
    void FormDestroy(TObject*) override { destroyed = true; }
    bool freeOnClose = false;
    static inline bool destroyed = false;
};

TEST(Forms, MdiChildShowsInsideTheMainForm)
{
    TfrmMain* main = nullptr;
    TfrmScanner* scanner = nullptr;
    Application->CreateForm(main);
    Application->CreateForm(scanner);
    ASSERT_EQ(Application->MainForm(), main);
    main->Show();

    // An MDI child is shown when it is made, inside the main form's MDI area.
    EXPECT_EQ(scanner->events, (std::vector<std::string>{"create", "show"}));
    EXPECT_TRUE(scanner->Visible());
    ASSERT_EQ(main->MDIChildCount(), 1);
    EXPECT_EQ(main->MDIChildren(0), scanner);
    auto* sub = qobject_cast<QMdiSubWindow*>(scanner->Window()->parentWidget());
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->mdiArea(), main->MdiArea());
    EXPECT_EQ(scanner->Window()->window(), main->Window());

    // Closing an MDI child minimises it by default; caFree frees it.
    scanner->Close();
    EXPECT_EQ(scanner->WindowState(), wsMinimized);
    scanner->freeOnClose = true;
    TfrmScanner::destroyed = false;
    scanner->Close();
    ASSERT_TRUE(vcltest::PumpUntil([&] { return main->MDIChildCount() == 0; }));
    EXPECT_TRUE(TfrmScanner::destroyed);

    main->Free();
    EXPECT_EQ(Application->MainForm(), nullptr);
}

// A child made minimised (as the program makes most of its windows) and brought up later stands
// at the size it was designed at, not at the minimised frame's: its face shows and can be shot.
class TfrmWaitingChild : public TForm {
public:
    explicit TfrmWaitingChild(TComponent* owner) : TForm(owner)
    {
        setName("frmWaiting");
        setCaption("Waiting");
        setFormStyle(fsMDIChild);
        setClientWidth(420);
        setClientHeight(260);
        setWindowState(wsMinimized);
    }
};

TEST(Forms, AChildMadeMinimisedIsRestoredAtItsDesignedSize)
{
    TfrmMain* main = nullptr;
    TfrmWaitingChild* child = nullptr;
    Application->CreateForm(main);
    Application->CreateForm(child);
    main->Show();
    ASSERT_EQ(child->WindowState(), wsMinimized);

    child->setWindowState(wsNormal);
    vcltest::PumpUntil([&] { return child->Window()->height() > 0; });
    EXPECT_EQ(child->WindowState(), wsNormal);
    EXPECT_EQ(child->Window()->size(), QSize(420, 260));
    EXPECT_FALSE(child->Window()->grab().isNull());

    child->Free();
    main->Free();
}

// A process that ends with exit() while the application still owns windows it never showed: the
// application frees them as the process ends, and each leaves the screen's list of forms, which
// must still be there (under the address checker a freed list ends the process with a report and
// code 1; without it, freed memory may be written). The programs free their forms before they end.
TEST(Forms, AnExitWithFormsStillOwnedByTheApplicationEndsQuietly)
{
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        TfrmMain* main = nullptr;
        TfrmScanner* child = nullptr;
        Application->CreateForm(main);
        Application->CreateForm(child);
        std::exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The program's end frees the forms, the last made first. One that pumps the events as it goes
// (it waits for a thread of its own) must not let the main window's timer fire: its handler
// would reach the windows already freed.
TEST(Forms, NoTimerFiresWhileTheProgramsEndFreesItsForms)
{
    struct TfrmTicking : TForm {
        explicit TfrmTicking(TComponent* owner) : TForm(owner)
        {
            setName("frmTicking");
            timer = new TTimer(this);
            timer->setInterval(1);
            timer->OnTimer = [this](TObject*) { ++ticks; };
        }
        TTimer* timer = nullptr;
        int ticks = 0;
    };
    static int ticksBeforeEnd = 0;
    static int ticksWhileFreed = -1;
    static const TfrmTicking* ticking = nullptr;
    struct TfrmPumping : TForm {
        explicit TfrmPumping(TComponent* owner) : TForm(owner) { setName("frmPumping"); }
        ~TfrmPumping() override
        {
            const int before = ticksBeforeEnd = ticking->ticks;
            bool waited = false;
            QTimer::singleShot(30, [&] { waited = true; });
            while (!waited) Application->ProcessMessages();
            ticksWhileFreed = ticking->ticks - before;
        }
    };
    TfrmTicking* first = nullptr;
    TfrmPumping* second = nullptr;
    Application->CreateForm(first);
    Application->CreateForm(second);
    ticking = first;
    // The program runs until its timer has ticked, then ends.
    QTimer stop;
    QObject::connect(&stop, &QTimer::timeout, [&] {
        if (first->ticks == 0) return;
        stop.stop();
        Application->Terminate();
    });
    stop.start(1);
    Application->Run();
    Application->ClearTerminated();
    EXPECT_GT(ticksBeforeEnd, 0) << "the program never ran";
    EXPECT_EQ(ticksWhileFreed, 0);
}

TEST(Forms, CloseActionsAndCloseQuery)
{
    TForm form(nullptr);
    form.Show();
    bool canClose = false;
    form.OnCloseQuery = [&](TObject*, bool& c) { c = canClose; };
    form.Close();
    EXPECT_TRUE(form.Visible());
    canClose = true;
    form.OnClose = [](TObject*, TCloseAction& a) { a = caNone; };
    form.Close();
    EXPECT_TRUE(form.Visible());
    form.OnClose = nullptr;  // the default: hide
    form.Close();
    EXPECT_FALSE(form.Visible());
}

TEST(Forms, EnterAndEscapeClickDefaultAndCancelButtons)
{
    ScriptedDialogs dialogs;
    TForm form(nullptr);
    form.setName("frmConfirm");
    auto* ok = new TBitBtn(&form);
    ok->setKind(bkOK);
    auto* cancel = new TBitBtn(&form);
    cancel->setKind(bkCancel);
    EXPECT_EQ(ok->Caption(), "OK");
    EXPECT_TRUE(ok->Default());
    EXPECT_TRUE(cancel->Cancel());

    int key = Qt::Key_Return;
    dialogs.onModal("frmConfirm", [&](TForm& f) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(f.Window(), &press);
    });
    EXPECT_EQ(form.ShowModal(), mrOk);
    key = Qt::Key_Escape;
    EXPECT_EQ(form.ShowModal(), mrCancel);
    EXPECT_EQ(dialogs.boxes()[1].result, mrCancel);
}

// A dialog whose buttons are plain ones (no Default, no Cancel mark), as the login's are: Enter
// on the button the focus was Tabbed to presses it, Escape presses the dialog's Cancel button,
// and Enter with the focus in an edit presses nothing.
TEST(Forms, EnterPressesTheFocusedButtonAndEscapeADialogsCancel)
{
    ScriptedDialogs dialogs;
    TForm form(nullptr);
    form.setName("frmLogin");
    auto* edit = new TEdit(&form);
    auto* ok = new TButton(&form);
    ok->setCaption("OK");
    auto* cancel = new TButton(&form);
    cancel->setCaption("&Cancel");
    std::vector<std::string> pressed;
    ok->OnClick = [&](TObject*) {
        pressed.push_back("OK");
        form.setModalResult(mrOk);
    };
    cancel->OnClick = [&](TObject*) {
        pressed.push_back("Cancel");
        form.setModalResult(mrCancel);
    };
    const auto key = [](QWidget* to, int k) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(to, &press);
    };
    dialogs.onModal("frmLogin", [&](TForm&) {
        edit->Widget()->setFocus();
        key(edit->Widget(), Qt::Key_Return);
        EXPECT_TRUE(pressed.empty()) << "Enter in the edit pressed a button";
        ok->Widget()->setFocus();
        key(ok->Widget(), Qt::Key_Return);
    });
    EXPECT_EQ(form.ShowModal(), mrOk);
    dialogs.onModal("frmLogin", [&](TForm&) {
        ok->Widget()->setFocus();
        key(ok->Widget(), Qt::Key_Escape);
    });
    EXPECT_EQ(form.ShowModal(), mrCancel);
    EXPECT_EQ(pressed, (std::vector<std::string>{"OK", "Cancel"}));
    // A form not shown modal is no dialog: Escape leaves it.
    form.Show();
    ok->Widget()->setFocus();
    key(ok->Widget(), Qt::Key_Escape);
    EXPECT_EQ(pressed.size(), 2u);
    form.Hide();
}

TEST(Forms, KeyPreviewSeesKeysBeforeTheControl)
{
    TForm form(nullptr);
    auto* edt = new TEdit(&form);
    form.Show();
    std::vector<std::string> order;
    edt->OnKeyDown = [&](TObject*, unsigned short& k, TShiftState) {
        if (k == VK_F5) order.push_back("edit");
    };
    form.OnKeyDown = [&](TObject*, unsigned short& k, TShiftState) {
        if (k == VK_F5) order.push_back("form");
    };
    form.setKeyPreview(true);
    edt->SetFocus();
    QApplication::setActiveWindow(form.Window());
    edt->Widget()->setFocus();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    QApplication::sendEvent(edt->Widget(), &press);
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(order.front(), "form");
    EXPECT_EQ(std::count(order.begin(), order.end(), "form"), 1);
}

}  // namespace

namespace {

// A child of the designed size, laid out by position as the program's forms are.
class TfrmSizedChild : public TForm {
public:
    TfrmSizedChild(TComponent* owner, const char* name, int width, int height) : TForm(owner)
    {
        setName(name);
        setCaption(name);
        setFormStyle(fsMDIChild);
        setClientWidth(width);
        setClientHeight(height);
    }
};

// The main form shown at the station's size, with children of their own designed sizes.
struct MdiFrame {
    MdiFrame()
    {
        main->DoCreate();
        main->Show();
        main->SetBounds(0, 0, 1024, 768);
        vcltest::PumpUntil([&] { return main->MdiArea()->isVisible(); });
    }
    ~MdiFrame() { main->Free(); }
    TfrmSizedChild* Child(const char* name, int width, int height)
    {
        auto* child = new TfrmSizedChild(main, name, width, height);
        child->Show();
        return child;
    }
    static QRect Frame(TForm* child) { return child->Window()->parentWidget()->geometry(); }
    TfrmMain* main = new TfrmMain(nullptr);
};

// A child closed again while it waits minimised (the main window's timer closes some on every
// tick) changes nothing: the maximised window in front stays maximised over the whole area.
TEST(Forms, AMinimisedChildClosedAgainLeavesTheMaximisedOneInFront)
{
    MdiFrame f;
    TfrmSizedChild* waiting = f.Child("frmWaiting", 300, 200);
    waiting->setWindowState(wsMinimized);
    TfrmSizedChild* front = f.Child("frmFront", 500, 300);
    front->setWindowState(wsMaximized);
    ASSERT_EQ(front->WindowState(), wsMaximized);
    const QSize full = front->Window()->size();

    waiting->Close();
    vcltest::PumpUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(waiting->WindowState(), wsMinimized);
    EXPECT_EQ(front->WindowState(), wsMaximized);
    EXPECT_EQ(front->Window()->size(), full);
}

// A child made maximised, or maximised once it shows, and then left for another
// child, shown minimised or normal, comes back at its own designed size: never a bare title bar.
TEST(Forms, AChildShownMaximisedFirstKeepsItsDesignedSizeWhenAnotherComesToTheFront)
{
    // The child made maximised, or made minimised and maximised once it shows (the bin
    // display's own order), then another child shown minimised or normal.
    for (bool madeMinimised : {false, true})
        for (TWindowState other : {wsMinimized, wsNormal}) {
            SCOPED_TRACE(std::string(madeMinimised ? "made minimised, " : "") +
                         (other == wsMinimized ? "minimised" : "normal"));
            MdiFrame f;
            auto* front = new TfrmSizedChild(f.main, "frmFront", 500, 300);
            front->setWindowState(madeMinimised ? wsMinimized : wsMaximized);
            front->Show();
            if (madeMinimised) front->setWindowState(wsMaximized);
            ASSERT_EQ(front->WindowState(), wsMaximized);
            auto* next = new TfrmSizedChild(f.main, "frmNext", 420, 260);
            next->setWindowState(other);
            next->Show();
            next->BringToFront();
            vcltest::PumpUntil([] { return false; }, std::chrono::milliseconds(50));
            const QSize left = front->Window()->size();
            if (front->WindowState() == wsMaximized) {
                EXPECT_GE(left.height(), 300) << left.width() << "x" << left.height();
            } else {
                EXPECT_EQ(left, QSize(500, 300)) << left.width() << "x" << left.height();
            }
            front->setWindowState(wsNormal);
            const QSize normal = front->Window()->size();
            EXPECT_EQ(normal, QSize(500, 300)) << normal.width() << "x" << normal.height();
        }
}

// The operator brings up a window waiting minimised (the tester's log) while the bin display,
// made minimised and maximised as it was activated, fills the area: the window comes up at its
// own size in front, and the bin display keeps a size of its own behind it.
TEST(Forms, AMinimisedChildBroughtUpOverAMaximisedOneComesUpAndLeavesTheOtherWhole)
{
    MdiFrame f;
    auto* waiting = new TfrmSizedChild(f.main, "frmTester", 420, 260);
    waiting->setWindowState(wsMinimized);
    waiting->Show();
    auto* bins = new TfrmSizedChild(f.main, "frmDisplayBinsQty", 500, 300);
    bins->setWindowState(wsMinimized);
    bins->Show();
    bins->setWindowState(wsMaximized);
    vcltest::PumpUntil([] { return false; }, std::chrono::milliseconds(50));
    ASSERT_EQ(bins->WindowState(), wsMaximized);

    waiting->Show();
    if (waiting->WindowState() == wsMinimized) waiting->setWindowState(wsNormal);
    vcltest::PumpUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_NE(waiting->WindowState(), wsMinimized);
    EXPECT_TRUE(waiting->Active());
    const QSize behind = bins->Window()->size();
    EXPECT_GE(behind.height(), 300) << behind.width() << "x" << behind.height();
    EXPECT_GE(behind.width(), 500) << behind.width() << "x" << behind.height();
}

// Whatever brings a child back to normal (the MDI area when another child comes to the front,
// the title bar's restore), it comes back at its designed size, also when it was never shown
// normal before: made minimised, or maximised by the area as it was activated.
TEST(Forms, AChildRestoredByTheAreaComesBackAtItsDesignedSize)
{
    for (TWindowState made : {wsMinimized, wsMaximized}) {
        SCOPED_TRACE(made == wsMinimized ? "made minimised" : "made maximised");
        MdiFrame f;
        auto* child = new TfrmSizedChild(f.main, "frmChild", 500, 300);
        child->setWindowState(made);
        child->Show();
        auto* sub = qobject_cast<QMdiSubWindow*>(child->Window()->parentWidget());
        ASSERT_NE(sub, nullptr);
        sub->showMaximized();
        sub->showNormal();
        const QSize normal = child->Window()->size();
        EXPECT_EQ(normal, QSize(500, 300)) << normal.width() << "x" << normal.height();
    }
}

// Cascade keeps each shown child's size (a maximised one's normal size) and sets each a title
// bar's height right of and below the one behind it; a minimised child stays where it waits.
TEST(Forms, CascadeKeepsEachChildsSizeAndStepsItFromTheOneBehind)
{
    MdiFrame f;
    TfrmSizedChild* waiting = f.Child("frmWaiting", 300, 200);
    waiting->setWindowState(wsMinimized);
    TfrmSizedChild* first = f.Child("frmFirst", 640, 480);
    TfrmSizedChild* second = f.Child("frmSecond", 420, 260);
    TfrmSizedChild* front = f.Child("frmFront", 500, 300);
    front->setWindowState(wsMaximized);
    const QRect waits = MdiFrame::Frame(waiting);

    f.main->Cascade();
    const TfrmSizedChild* order[] = {first, second, front};
    const QSize sizes[] = {{640, 480}, {420, 260}, {500, 300}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(order[i]->Name());
        EXPECT_EQ(order[i]->WindowState(), wsNormal);
        EXPECT_EQ(order[i]->Window()->size(), sizes[i]);
    }
    const QPoint a = MdiFrame::Frame(first).topLeft(), b = MdiFrame::Frame(second).topLeft(),
                 c = MdiFrame::Frame(front).topLeft();
    EXPECT_EQ(a, QPoint(0, 0));
    EXPECT_GT(b.x(), a.x());
    EXPECT_GT(b.y(), a.y());
    EXPECT_EQ(c - b, b - a);
    EXPECT_EQ(waiting->WindowState(), wsMinimized);
    EXPECT_EQ(MdiFrame::Frame(waiting), waits);
}

// A child larger than the area it opens in (Scanner Diagnostic's 640x480 in the main window's
// 406 rows) scrolls: the area's scroll bar reaches the child's lower edge.
TEST(Forms, AChildLargerThanTheAreaScrollsToItsLowerEdge)
{
    MdiFrame f;
    f.main->SetBounds(0, 0, 1024, 440);
    TfrmSizedChild* child = f.Child("frmScanner", 640, 480);
    QMdiArea* area = f.main->MdiArea();
    ASSERT_LT(area->viewport()->height(), MdiFrame::Frame(child).height());
    ASSERT_TRUE(vcltest::PumpUntil([&] { return area->verticalScrollBar()->isVisible(); },
                                   std::chrono::seconds(2)))
        << "no scroll bar";
    QScrollBar* bar = area->verticalScrollBar();
    bar->setValue(bar->maximum());
    vcltest::PumpUntil([] { return false; }, std::chrono::milliseconds(20));
    const QRect frame = MdiFrame::Frame(child);
    EXPECT_LE(frame.bottom(), area->viewport()->height() - 1) << "its lower part stays hidden";
    EXPECT_GE(frame.bottom(), area->viewport()->height() - 20);
}

// Tile gives each shown child a tile of its own, side by side over the area: no title bar
// alone, none over another.
TEST(Forms, TileGivesEachShownChildATileOfItsOwn)
{
    MdiFrame f;
    TfrmSizedChild* children[] = {f.Child("frmFirst", 640, 480), f.Child("frmSecond", 420, 260),
                                  f.Child("frmFront", 500, 300)};
    children[2]->setWindowState(wsMaximized);

    f.main->Tile();
    const QRect area = f.main->MdiArea()->viewport()->rect();
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(children[i]->Name());
        const QRect r = MdiFrame::Frame(children[i]);
        EXPECT_EQ(children[i]->WindowState(), wsNormal);
        EXPECT_GE(children[i]->Window()->height(), 100) << r.width() << "x" << r.height();
        EXPECT_GE(children[i]->Window()->width(), 100);
        EXPECT_TRUE(area.contains(r))
            << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
        for (size_t j = 0; j < i; ++j) EXPECT_FALSE(r.intersects(MdiFrame::Frame(children[j])));
    }
}

}  // namespace
