#include "app/primary/OperatorHook.h"

#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Screenshot.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/Threads.h"

#include <QMainWindow>
#include <QMdiArea>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace starttest {
namespace {

std::vector<std::string> Words(const std::string& line)
{
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

vcl::TForm* FindForm(const std::string& name)
{
    if (!vcl::Screen) return nullptr;
    for (int i = 0; i < vcl::Screen->FormCount(); ++i) {
        vcl::TForm* form = vcl::Screen->Forms(i);
        if (form && form->Name() == name) return form;
    }
    return nullptr;
}

// What follows the first n words and the one blank after them: SET's text, blanks kept.
std::string RestAfter(const std::string& line, int n)
{
    size_t at = 0;
    for (int i = 0; i < n; ++i) {
        at = line.find_first_not_of(" \t", at);
        at = at == std::string::npos ? line.size() : line.find_first_of(" \t", at);
        if (at == std::string::npos) return {};
    }
    return at < line.size() ? line.substr(at + 1) : std::string();
}

// A reply's text on one line.
std::string OneLine(std::string text)
{
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    return text;
}

// "left top right bottom".
std::string RectText(const QRect& r)
{
    return std::to_string(r.left()) + " " + std::to_string(r.top()) + " " +
           std::to_string(r.left() + r.width()) + " " + std::to_string(r.top() + r.height());
}

bool WriteAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

}  // namespace

std::string OperatorCommand(const std::string& line)
{
    const std::vector<std::string> w = Words(line);
    if (w.empty()) return "ERR empty command";
    const std::string& cmd = w[0];
    if (cmd == "PING") return "OK";
    if (w.size() < 2) return "ERR " + cmd + " takes a form";
    vcl::TForm* form = FindForm(w[1]);
    if (!form) return "ERR no form " + w[1];
    if (cmd == "SHOW" && w.size() == 2) {
        form->Show();
        // A window waiting minimised comes back as the operator brings it up.
        if (form->WindowState() == vcl::wsMinimized) form->setWindowState(vcl::wsNormal);
        return "OK";
    }
    if (cmd == "VISIBLE" && w.size() == 2) return form->Visible() ? "OK 1" : "OK 0";
    // A window's state as its title bar shows it.
    if (cmd == "STATE" && w.size() == 2) {
        switch (form->WindowState()) {
            case vcl::wsMinimized:
                return "OK minimized";
            case vcl::wsMaximized:
                return "OK maximized";
            default:
                return "OK normal";
        }
    }
    if (cmd == "SHOT" && w.size() == 3)
        return vcl::SaveScreenshot(*form, w[2]) ? "OK" : "ERR cannot write " + w[2];
    // The window's caption, as its title bar shows it.
    if (cmd == "TEXT" && w.size() == 2) return "OK " + OneLine(form->Caption());
    // Where the window stands on the screen, and where its MDI children are shown within it.
    if (cmd == "BOUNDS" && w.size() == 2) {
        const QWidget* window = form->Window();
        return "OK " + RectText(QRect(window->mapToGlobal(QPoint(0, 0)), window->size()));
    }
    // The window system puts the window back to the normal state at a size of its own, as a
    // restore from the title bar does.
    if (cmd == "RESTORE" && w.size() == 2) {
        form->Window()->showNormal();
        form->Window()->resize(640, 480);
        return "OK";
    }
    if (cmd == "CLIENT" && w.size() == 2) {
        const QWidget* area = form->MdiArea();
        if (!area || !area->isVisible()) return "OK none";
        return "OK " + RectText(QRect(area->mapTo(form->Window(), QPoint(0, 0)), area->size()));
    }
    // The windows the form holds in its MDI area, by name in name order.
    if (cmd == "CHILDREN" && w.size() == 2) {
        std::vector<std::string> names;
        for (int i = 0; i < form->MDIChildCount(); ++i)
            names.push_back(form->MDIChildren(i)->Name());
        std::sort(names.begin(), names.end());
        std::string text = "OK";
        for (const std::string& n : names) text += " " + n;
        return text;
    }
    if (w.size() < 3) return "ERR " + cmd + " takes a form and a control";
    if (cmd == "MENU" && w.size() == 3) {
        auto* item = dynamic_cast<vcl::TMenuItem*>(form->FindComponent(w[2]));
        if (!item) return "ERR no menu item " + w[2] + " on " + w[1];
        if (!item->Enabled()) return "ERR " + w[2] + " is disabled";
        item->Click();
        return "OK";
    }
    auto* control = dynamic_cast<vcl::TControl*>(form->FindComponent(w[2]));
    if (!control) return "ERR no control " + w[2] + " on " + w[1];
    if (cmd == "CLICK" && w.size() == 3) {
        if (!control->Enabled()) return "ERR " + w[2] + " is disabled";
        // A page is picked by its tab: it becomes the page shown and the page control's OnChange
        // runs, as after the operator's pick.
        if (auto* sheet = dynamic_cast<vcl::TTabSheet*>(control)) {
            if (vcl::TPageControl* pages = sheet->PageControl()) {
                pages->setActivePage(sheet);
                if (pages->OnChange) pages->OnChange(pages);
            }
            return "OK";
        }
        control->Click();
        return "OK";
    }
    if (cmd == "DBLCLICK" && w.size() == 3) {
        if (!control->Enabled()) return "ERR " + w[2] + " is disabled";
        if (control->OnDblClick) control->OnDblClick(control);
        return "OK";
    }
    // A left-button release over the control's top left corner, as the operator's click ends.
    if (cmd == "MOUSEUP" && w.size() == 3) {
        if (!control->Enabled()) return "ERR " + w[2] + " is disabled";
        if (control->OnMouseUp) control->OnMouseUp(control, vcl::mbLeft, 0, 0, 0);
        return "OK";
    }
    if (cmd == "POST" && w.size() == 3) {
        if (!control->Enabled()) return "ERR " + w[2] + " is disabled";
        // Looked up again when it runs: the form may be gone by then.
        vcl::Queue([formName = w[1], name = w[2]] {
            vcl::TForm* f = FindForm(formName);
            auto* c = f ? dynamic_cast<vcl::TControl*>(f->FindComponent(name)) : nullptr;
            if (c && c->Enabled()) c->Click();
        });
        return "OK";
    }
    // A radio group's item is picked by its text, as the operator's click picks it.
    if (auto* group = dynamic_cast<vcl::TRadioGroup*>(control); group && cmd == "SET") {
        if (!control->Enabled()) return "ERR " + w[2] + " is disabled";
        const int index = group->Items()->IndexOf(RestAfter(line, 3));
        if (index < 0) return "ERR " + w[2] + " has no item " + OneLine(RestAfter(line, 3));
        group->setItemIndex(index);
        return "OK";
    }
    if (auto* group = dynamic_cast<vcl::TRadioGroup*>(control); group && cmd == "TEXT") {
        const int index = group->ItemIndex();
        return "OK " + (index >= 0 && index < group->Items()->Count()
                            ? OneLine(group->Items()->Strings(index))
                            : std::string());
    }
    if (cmd == "SET") {
        const bool edit = dynamic_cast<vcl::TCustomEdit*>(control) != nullptr;
        if (!edit && !dynamic_cast<vcl::TComboBox*>(control)) return "ERR " + w[2] + " is no edit";
        if (!control->Enabled()) return "ERR " + w[2] + " is disabled";
        if (auto* e = dynamic_cast<vcl::TCustomEdit*>(control); e && e->ReadOnly())
            return "ERR " + w[2] + " is read-only";
        control->setText(RestAfter(line, 3));
        return "OK";
    }
    if (cmd == "CHECK" && w.size() == 4 && (w[3] == "0" || w[3] == "1")) {
        auto* box = dynamic_cast<vcl::TCheckBox*>(control);
        if (!box) return "ERR " + w[2] + " is no check box";
        box->setChecked(w[3] == "1");
        return "OK";
    }
    // A status bar's text is its panels', each followed by "|".
    if (auto* bar = dynamic_cast<vcl::TStatusBar*>(control); bar && cmd == "TEXT") {
        std::string out;
        for (int i = 0; i < bar->Panels()->Count(); ++i)
            out += OneLine(bar->Panels()->Items(i)->Text()) + "|";
        return "OK " + out;
    }
    if (cmd == "TEXT" && w.size() == 3) return "OK " + OneLine(control->Text());
    // What a check box or a label shows besides its text: ticked ("1"/"0"), aligned ("left",
    // "center", "right").
    if (cmd == "STATE" && w.size() == 3) {
        if (auto* box = dynamic_cast<vcl::TCheckBox*>(control))
            return box->Checked() ? "OK 1" : "OK 0";
        if (auto* label = dynamic_cast<vcl::TLabel*>(control)) {
            switch (label->Alignment()) {
                case vcl::taCenter:
                    return "OK center";
                case vcl::taRightJustify:
                    return "OK right";
                default:
                    return "OK left";
            }
        }
        return "ERR " + w[2] + " has no state";
    }
    if (cmd == "COLOR" && w.size() == 3) return "OK " + std::to_string(control->Color());
    // Where the control is drawn within its window, or that it is not shown.
    if (cmd == "BOUNDS" && w.size() == 3) {
        const QWidget* widget = control->Widget();
        if (!widget || !widget->isVisible()) return "OK hidden";
        return "OK " + RectText(QRect(widget->mapTo(form->Window(), QPoint(0, 0)), widget->size()));
    }
    // A status bar's width, then where each panel shows within it: "left-right", or "-" for a
    // panel that lies past its right edge.
    if (auto* bar = dynamic_cast<vcl::TStatusBar*>(control); bar && cmd == "PANELS") {
        std::string out = std::to_string(bar->Widget()->width());
        for (int i = 0; i < bar->Panels()->Count(); ++i) {
            const vcl::TRect r = bar->PanelRect(i);
            out += r.Width() > 0 ? " " + std::to_string(r.Left) + "-" + std::to_string(r.Right)
                                 : std::string(" -");
        }
        return "OK " + out;
    }
    if (cmd == "LINES" && w.size() == 3) {
        const vcl::TStrings* lines = nullptr;
        if (auto* rich = dynamic_cast<vcl::TRichEdit*>(control)) lines = rich->Lines();
        if (auto* memo = dynamic_cast<vcl::TMemo*>(control)) lines = memo->Lines();
        if (!lines) return "ERR " + w[2] + " holds no lines";
        std::string out;
        for (int i = 0; i < lines->Count(); ++i) out += OneLine(lines->Strings(i)) + "\n";
        return out + "OK " + std::to_string(lines->Count());
    }
    return "ERR unknown command: " + OneLine(line);
}

struct OperatorHook::State {
    int listenFd = -1;
    int wake[2] = {-1, -1};
    std::thread thread;

    // Waits until fd can be read; false once the hook is told to end (or polling fails).
    bool Readable(int fd) const
    {
        for (;;) {
            pollfd fds[2] = {{fd, POLLIN, 0}, {wake[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) >= 0) return fds[1].revents == 0;
            if (errno != EINTR) return false;
        }
    }

    void Serve(int fd)
    {
        std::string pending;
        char buffer[4096];
        while (Readable(fd)) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;
            pending.append(buffer, size_t(n));
            for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
                std::string line = pending.substr(0, end);
                pending.erase(0, end + 1);
                if (!line.empty() && line.back() == '\r') line.pop_back();
                std::string reply = "ERR the program is ending";
                vcl::Synchronize([&] { reply = OperatorCommand(line); });
                if (!WriteAll(fd, reply + "\n")) return;
            }
        }
    }

    void Main()
    {
        while (Readable(listenFd)) {
            const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            Serve(fd);
            ::close(fd);
        }
    }
};

OperatorHook::OperatorHook(int listenFd) : state_(std::make_unique<State>())
{
    state_->listenFd = listenFd;
    if (::pipe2(state_->wake, O_CLOEXEC) != 0) return;
    state_->thread = std::thread([s = state_.get()] { s->Main(); });
}

OperatorHook::~OperatorHook()
{
    if (state_->wake[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] ssize_t n = ::write(state_->wake[1], &byte, 1);
    }
    if (state_->thread.joinable()) state_->thread.join();
    for (int fd : {state_->listenFd, state_->wake[0], state_->wake[1]})
        if (fd >= 0) ::close(fd);
}

std::unique_ptr<OperatorHook> StartOperatorHook()
{
    const char* path = std::getenv("KAVRON_TEST_OPERATOR");
    if (!path || !*path) return nullptr;
    const auto fail = [path](const char* why) {
        std::fprintf(stderr, "KAVRON_TEST_OPERATOR: %s: %s\n", path, why);
        return nullptr;
    };
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (std::strlen(path) >= sizeof address.sun_path) return fail("path too long for a socket");
    std::strcpy(address.sun_path, path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return fail(std::strerror(errno));
    ::unlink(path);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (!bound || ::chmod(path, 0600) != 0 || ::listen(fd, 4) != 0) {
        const int error = errno;
        ::close(fd);
        return fail(std::strerror(error));
    }
    return std::make_unique<OperatorHook>(fd);
}

}  // namespace starttest
