#include "app/primary/ProgramStart.h"

#include "app/primary/OperatorHook.h"
#include "app/primary/TestHooks.h"
#include "core/AppControl.h"
#include "core/BuildTraits.h"
#include "core/ShowException.h"
#include "platform/registry/Store.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Threads.h"
#include "ui/setup/UserRow.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr const char* kMutexName = "KAVRON";
constexpr const char* kSoftPlcProcess = "plc416.exe";
constexpr const char* kAlreadyRunning =
    "Another KAVRON is detected running!!\nOnly single KAVRON is allowed !";
constexpr const char* kSoftPlcMissing =
    "SoftSPS PLC is not running !\r\nPlease start PLC software first before run KAVRON !";

constexpr const char* kSettingsCaption = "Settings";

// A store that cannot be written still gives this run its settings; the operator must know that
// what is changed now will not be there at the next start.
void ShowSettingsStoreProblem()
{
    const registry::Store::Status status = registry::Store::CurrentStatus();
    if (!status.damagedCopy.empty()) {
        // Every setting (ports, tester types, bins, the open lot) is gone from this session; the
        // operator would otherwise see only the refusals that follow from it.
        vcl::Dialogs::MessageBox("The settings file " + registry::Store::FileName() +
                                     " was damaged and is kept as " + status.damagedCopy +
                                     ".\r\nKAVRON starts on its default settings: restore the "
                                     "file or enter the settings again !",
                                 kSettingsCaption, vcl::MB_OK | vcl::MB_ICONERROR);
    }
    switch (status.mode) {
        case registry::Store::Mode::ReadWrite:
            return;
        case registry::Store::Mode::ReadOnly:
            vcl::Dialogs::MessageBox("Settings cannot be saved: " + status.reason +
                                         ".\r\nChanges made now are lost when KAVRON ends !",
                                     kSettingsCaption, vcl::MB_OK | vcl::MB_ICONWARNING);
            return;
        case registry::Store::Mode::MemoryOnly:
            vcl::Dialogs::MessageBox("Settings cannot be read from " + registry::Store::FileName() +
                                         ": " + status.reason +
                                         ".\r\nKAVRON runs on its default settings and cannot "
                                         "save them !",
                                     kSettingsCaption, vcl::MB_OK | vcl::MB_ICONERROR);
            return;
    }
}

// A refused start is also written to standard error: a program started without anyone at the
// screen (by a service manager, at boot) leaves the reason in its log, not only in a box.
void ReportRefusedStart(const AnsiString& text)
{
    AnsiString line;
    for (char c : text)
        if (c != '\r') line += c == '\n' ? ' ' : c;
    std::fprintf(stderr, "%s: start refused: %s\n", build::kProgramName, line.c_str());
    std::fflush(stderr);
}

// SIGTERM and SIGINT end the program as closing the application does, so that the forms are
// freed and the settings store is written; the handler only wakes the GUI thread.
int g_signalPipe[2] = {-1, -1};

void OnSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] ssize_t n = write(g_signalPipe[1], &byte, 1);
}

std::unique_ptr<QSocketNotifier> EndOnSignals()
{
    if (pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return nullptr;
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    auto notifier = std::make_unique<QSocketNotifier>(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, [] {
        char buffer[16];
        while (read(g_signalPipe[0], buffer, sizeof buffer) > 0) {
        }
        vcl::Application->Terminate();
    });
    return notifier;
}

// The test-hook programs' run time (the demo and the system tests): the program ends by itself
// that many seconds after its message loop has started. A release program ends only when told.
std::unique_ptr<vcl::TTimer> EndAfterRunTime()
{
    const long seconds = starttest::RunSeconds();
    if (seconds < 0) return nullptr;
    auto timer = std::make_unique<vcl::TTimer>(nullptr);
    timer->setInterval(seconds > 0 ? unsigned(seconds * 1000) : 1u);
    timer->OnTimer = [](vcl::TObject*) { vcl::Application->Terminate(); };
    return timer;
}

// The programs' window icon, drawn here: without one the toolkit's own logo stands in the
// corner of every window and of the menu bar under a maximised child. A white "K" on the
// window's navy.
QIcon ProgramIcon()
{
    QIcon icon;
    for (const int size : {16, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 128));
        p.drawRoundedRect(QRectF(0, 0, size, size), size / 6.0, size / 6.0);
        QFont font = p.font();
        font.setBold(true);
        font.setPixelSize(size * 3 / 4);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, "K");
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace

namespace programstart {

int Main(int argc, char** argv, void (*run)())
{
    starttest::InstallProcessHooks();
    const std::unique_ptr<vcl::DialogBackend> recorder = starttest::MakeDialogRecorder();
    QApplication app(argc, argv);
    vcl::WatchPostsFromWorkers();
    // The program's own name, whichever build of it runs (the boxes before the title is set
    // carry it).
    QCoreApplication::setApplicationName(build::kProgramName);
    QApplication::setWindowIcon(ProgramIcon());
    const std::unique_ptr<QSocketNotifier> signalNotifier = EndOnSignals();

    auto appControl = std::make_unique<CAppControl>(kMutexName);
    if (appControl->AlreadyRunning) {
        AnsiString text = kAlreadyRunning;
        if (!appControl->LockError.empty())
            text += "\nThe single-instance lock cannot be taken: " + appControl->LockError + " !";
        ReportRefusedStart(text);
        vcl::ShowMessage(text);
        vcl::Application->Terminate();
        return 0;
    }
    if (!CAppControl::IsProcessRunning(kSoftPlcProcess)) {
        ReportRefusedStart(kSoftPlcMissing);
        vcl::Dialogs::MessageBox(kSoftPlcMissing, "KAVRON", vcl::MB_OK | vcl::MB_ICONERROR);
        vcl::Application->Terminate();
        return 0;
    }

    ShowSettingsStoreProblem();
    userrow::TakeHandedInTableOnce();
    try {
        run();
    } catch (...) {
        // A failing creation stops the remaining ones; the loop is not entered.
        const AnsiString message = CurrentExceptionMessage();
        vcl::Dialogs::MessageBox("excePTION", "KAVRON", vcl::MB_OK);
        ShowException(message);
    }

    // The forms go and the settings store is written while this is still the only instance.
    vcl::Application->DestroyComponents();
    registry::Store::Flush();
    appControl.reset();
    return 0;
}

void CreateForms(std::span<const Creation> creations)
{
    const int failing = starttest::FailingCreation();
    int n = 0;
    for (const Creation& c : creations) {
        ++n;
        if (n == failing)
            throw Exception(AnsiString("Test hook: creating ") + c.className + " failed");
        c.create();
        vcl::TComponent* made = c.made();
        if (auto* form = dynamic_cast<vcl::TForm*>(made)) starttest::WriteFormTable(*form);
        // The pointer is named after the form object; a form named otherwise is traced so.
        const AnsiString name = made ? made->Name() : AnsiString();
        starttest::Trace("created " + IntToStr(n) + " " + c.className + " " + c.pointerName +
                         (name == c.pointerName ? AnsiString() : " name=" + name));
    }
}

void RunMessageLoop()
{
    const std::unique_ptr<vcl::TTimer> runTime = EndAfterRunTime();
    const std::unique_ptr<starttest::OperatorHook> operatorHook = starttest::StartOperatorHook();
    starttest::Trace("run");
    vcl::Application->Run();
    starttest::Trace("end");
}

}  // namespace programstart
