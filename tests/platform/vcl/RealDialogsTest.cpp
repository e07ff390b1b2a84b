// The real backend, driven the way an operator would: a timer presses the buttons.
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/platform/vcl/Pump.h"

#include "platform/rtl/Files.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QTimer>

#include <atomic>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

namespace {

using namespace vcl;

// These tests drive the real boxes, so they take the test main's scripted backend out while
// they run.
class RealDialogs : public ::testing::Test {
protected:
    // Install hands back the backend it replaces, so the null installed here can be undone with
    // the pointer kept in previous_.
    RealDialogs() : previous_(Dialogs::Install(nullptr)) {}
    // Runs even after a failed ASSERT, so the following tests get the earlier backend back.
    ~RealDialogs() override { Dialogs::Install(previous_); }
    DialogBackend* previous_;
};

// Calls act with the first visible message box, as soon as one shows.
void WhenBoxShows(std::function<void(QMessageBox*)> act)
{
    // Polling from a timer is what lets a test act at all: the call that opens the box blocks the
    // test body, but its event loop still fires timers. Set this up before opening the box. The
    // parent qApp owns the timer if no box ever shows.
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (box && box->isVisible()) {
                // Deletion is deferred because this lambda is running from the timer's own signal;
                // deleting it here would destroy the captures, act included, while they are in
                // use.
                timer->deleteLater();
                act(box);
                return;
            }
        }
    });
    timer->start(1);
}

// Calls act with the first visible dialog of type D, as soon as one shows.
template <class D>
void WhenDialogShows(std::function<void(D*)> act)
{
    // The same polling as WhenBoxShows, with the cast to D choosing which kind of top-level window
    // counts.
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* d = qobject_cast<D*>(w);
            if (d && d->isVisible()) {
                timer->deleteLater();
                act(d);
                return;
            }
        }
    });
    timer->start(1);
}

TEST_F(RealDialogs, SaveDialogGivesTheChosenFileAsTheSystemsPath)
{
    ASSERT_TRUE(ForceDirectories("C:\\Export"));
    const QString folder = QString::fromStdString(rtl::NativePath("C:\\Export"));
    TSaveDialog dlg(nullptr);
    dlg.setTitle("Export lot");
    dlg.setInitialDir("C:\\Export");
    dlg.setFilter("Lists (*.csv)|*.csv|All files (*.*)|*.*");
    dlg.setDefaultExt("csv");
    QString title, shownFolder;
    QStringList filters;
    // Capturing locals by reference works because Execute below returns only after the dialog has
    // closed, while they are still in scope.
    WhenDialogShows<QFileDialog>([&](QFileDialog* d) {
        title = d->windowTitle();
        shownFolder = d->directory().absolutePath();
        filters = d->nameFilters();
        // Qt's filter list counts from 0 and FilterIndex from 1, so value(1) here is the 2
        // expected below.
        d->selectNameFilter(filters.value(1));
        // Chosen without an extension, so the default "csv" has to turn lot7 into lot7.csv.
        d->selectFile(folder + "/lot7");
        // QFileDialog declares accept protected; it is public in QDialog, and the virtual call
        // still reaches the file dialog's version.
        static_cast<QDialog*>(d)->accept();
    });
    ASSERT_TRUE(dlg.Execute());
    EXPECT_EQ(title, "Export lot");
    EXPECT_EQ(shownFolder, QDir(folder).absolutePath());
    // The pattern *.* is expected to arrive as *, which also matches names without a dot.
    EXPECT_EQ(filters, (QStringList{"Lists (*.csv)", "All files (*)"}));
    EXPECT_EQ(dlg.FileName(), "C:\\Export\\lot7.csv");
    EXPECT_EQ(dlg.FilterIndex(), 2);

    // A cancelled second run must return false and keep the name from the first.
    WhenDialogShows<QFileDialog>([](QFileDialog* d) { d->reject(); });
    EXPECT_FALSE(dlg.Execute());
    EXPECT_EQ(dlg.FileName(), "C:\\Export\\lot7.csv");
}

TEST_F(RealDialogs, PrinterDialogOffersThePrintersAndTakesATypedName)
{
    TPrinterSetupDialog dlg(nullptr);
    dlg.setPrinterName("Labels");
    dlg.Printers() = {"Labels", "Office"};
    QStringList offered;
    WhenDialogShows<QInputDialog>([&](QInputDialog* d) {
        offered = d->comboBoxItems();
        // This text is not among the offered items, so it shows that the box is editable and not
        // just a pick list.
        d->setTextValue("socket://127.0.0.1:9100");
        d->accept();
    });
    ASSERT_TRUE(dlg.Execute());
    EXPECT_EQ(offered.mid(0, 2), (QStringList{"Labels", "Office"}));  // then the print queues
    EXPECT_EQ(dlg.PrinterName(), "socket://127.0.0.1:9100");
}

TEST_F(RealDialogs, MessageBoxAnswersWithTheButtonPressed)
{
    QString caption;
    WhenBoxShows([&](QMessageBox* box) {
        caption = box->windowTitle();
        box->button(QMessageBox::No)->click();
    });
    // The caption goes in as the single byte E9 and must reach Qt as the character U+00E9.
    EXPECT_EQ(Application->MessageBox("Stop?", "Lot \xE9", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(caption, QString::fromUtf8("Lot \u00E9"));
}

TEST_F(RealDialogs, TerminateReleasesABoxAndTheWorkerWaitingForIt)
{
    // -1 stands for "no answer yet"; the released box answers 0, so the two can't be confused.
    std::atomic<int> answer{-1};
    std::thread worker([&] { answer = Application->MessageBox("Waiting", "Box", MB_OKCANCEL); });
    WhenBoxShows([](QMessageBox*) { Application->Terminate(); });
    // The worker's box needs this thread to process events, so the test pumps here instead of
    // joining at once.
    const bool done = vcltest::PumpUntil([&] { return answer.load() != -1; });
    // Join and ClearTerminated come before the ASSERT, which returns from the test on failure: a
    // thread still joinable at its destruction ends the process, and a leftover terminated state
    // would reach later tests.
    worker.join();
    Application->ClearTerminated();
    ASSERT_TRUE(done);
    EXPECT_EQ(answer, 0);  // no button was pressed
}

class TfrmAsk : public TForm {
public:
    explicit TfrmAsk(TComponent* owner) : TForm(owner)
    {
        setName("frmAsk");
        btnYes = new TButton(this);
        btnYes->setModalResult(mrYes);
    }
    // Refuses the first close and allows later ones: asked becomes 1, and 1 > 1 is false; then 2 >
    // 1 is true.
    void FormCloseQuery(TObject*, bool& CanClose) override { CanClose = ++asked > 1; }
    TButton* btnYes;
    int asked = 0;
};

TEST_F(RealDialogs, ModalLoopEndsWhenAButtonSetsTheResultAndTheCloseIsAllowed)
{
    TfrmAsk form(nullptr);
    // The first press is refused by OnCloseQuery: the form stays up for the second.
    QTimer::singleShot(1, qApp, [&] {
        form.btnYes->Click();
        // The second press waits for a timer of its own, so the modal loop can first deal with the
        // refused result.
        QTimer::singleShot(1, qApp, [&] {
            EXPECT_TRUE(form.Visible());
            form.btnYes->Click();
        });
    });
    EXPECT_EQ(form.ShowModal(), mrYes);
    // One query for each press: one refused, one allowed.
    EXPECT_EQ(form.asked, 2);
    EXPECT_FALSE(form.Visible());
    EXPECT_FALSE(form.Modal());
}

TEST_F(RealDialogs, TerminateEndsAModalFormWithCancel)
{
    TfrmAsk form(nullptr);
    // Queued before ShowModal, which blocks, so that it fires inside the modal loop.
    QTimer::singleShot(1, qApp, [] { Application->Terminate(); });
    EXPECT_EQ(form.ShowModal(), mrCancel);
    Application->ClearTerminated();
    EXPECT_FALSE(form.Visible());
}

}  // namespace
