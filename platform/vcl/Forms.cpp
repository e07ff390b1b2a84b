#include "platform/vcl/Forms.h"

#include "platform/print/RawPrinter.h"

#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Convert.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Internal.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/Threads.h"

#include <QApplication>
#include <QBrush>
#include <QCloseEvent>
#include <QCursor>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPalette>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QVBoxLayout>

#include <algorithm>
#include <mutex>

namespace vcl {
namespace {

// The screen is made first so it goes last: the forms the application still owns at exit leave
// the screen's list as the application frees them.
TScreen g_screen;
TApplication g_application;

TForm* FormOfWidget(QWidget* w)
{
    for (; w; w = w->parentWidget()) {
        if (auto* form = dynamic_cast<TForm*>(detail::ControlOfWidget(w))) return form;
    }
    return nullptr;
}

// The first shown, enabled button below parent that match takes.
template <class Match>
TButton* FindButton(const TWinControl* parent, const Match& match)
{
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* c = parent->Controls(i);
        if (!c->Visible() || !c->Enabled()) continue;
        if (auto* b = dynamic_cast<TButton*>(c); b && match(*b)) return b;
        if (auto* w = dynamic_cast<TWinControl*>(c)) {
            if (TButton* b = FindButton(w, match)) return b;
        }
    }
    return nullptr;
}

TButton* FindDialogButton(const TWinControl* parent, bool defaultButton)
{
    return FindButton(parent,
                      [&](const TButton& b) { return defaultButton ? b.Default() : b.Cancel(); });
}

// A dialog's Cancel button that its design never marked as the Escape button: its caption, or
// the ModalResult it closes with, says what it is.
TButton* FindCancelByName(const TWinControl* parent)
{
    return FindButton(parent, [](const TButton& b) {
        AnsiString caption = b.Caption();
        caption.erase(std::remove(caption.begin(), caption.end(), '&'), caption.end());
        return b.ModalResult() == mrCancel || caption == "Cancel";
    });
}

}  // namespace

TApplication* Application = &g_application;
TScreen* Screen = &g_screen;

// Gives a form with KeyPreview its keys before the focused control gets them. Installed on the
// application once the first form asks for it.
class TForm::KeyPreviewFilter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(watched);
        // An unhandled key travels up the parents as the same event: preview it once.
        if (event == last_ && lastReceiver_ && w == lastReceiver_->parentWidget()) {
            lastReceiver_ = w;
            return false;
        }
        last_ = event;
        lastReceiver_ = w;
        TForm* form = FormOfWidget(w);
        if (!form || !form->keyPreview_ || form->Destroying()) return false;
        auto* ke = static_cast<QKeyEvent*>(event);
        unsigned short key = VirtualKeyOf(ke->key());
        if (key == 0) return false;
        form->FireKeyDown(key, ShiftStateOf(ke->modifiers()));
        return key == 0;
    }

private:
    const QEvent* last_ = nullptr;
    QPointer<QWidget> lastReceiver_;
};

void detail::EnsureAppHooks()
{
    static std::mutex mutex;
    static QCoreApplication* hooked = nullptr;
    std::lock_guard<std::mutex> lock(mutex);
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || app == hooked) return;
    hooked = app;
    // QApplication runs these first thing in its destructor, while widgets can still go.
    qAddPostRoutine([] { Application->Shutdown(); });
    // The main form's close ends the program, not the last hidden window.
    if (auto* gui = qobject_cast<QGuiApplication*>(app)) gui->setQuitOnLastWindowClosed(false);
}

// --- TForm ---

TForm::TForm(TComponent* owner) : TWinControl(owner, new QMainWindow)
{
    frame_ = new QWidget;
    auto* layout = new QVBoxLayout(frame_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    client_ = new QWidget(frame_);
    layout->addWidget(client_, 1);
    Window()->setCentralWidget(frame_);
    Window()->resize(640, 480);
    WatchWidget(client_);
    TControl::setVisible(false);

    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
    OnHide = [this](TObject* s) { FormHide(s); };
    OnActivate = [this](TObject* s) { FormActivate(s); };
    OnDeactivate = [this](TObject* s) { FormDeactivate(s); };
    OnResize = [this](TObject* s) { FormResize(s); };
    OnDestroy = [this](TObject* s) { FormDestroy(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    OnCloseQuery = [this](TObject* s, bool& c) { FormCloseQuery(s, c); };
    OnKeyDown = [this](TObject* s, unsigned short& k, TShiftState sh) { FormKeyDown(s, k, sh); };

    Screen->forms_.push_back(this);
}

TForm::~TForm()
{
    MarkDestroying();
    auto& forms = Screen->forms_;
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
    if (modalLoop_) modalLoop_->quit();
    const std::vector<TForm*> children = mdiChildren_;
    for (TForm* child : children) child->DetachFromHost();
    DetachFromHost();
}

QMainWindow* TForm::Window() const { return static_cast<QMainWindow*>(Widget()); }

QWidget* TForm::ClientWidget() const { return client_; }

void TForm::FormCreate(TObject*) {}
void TForm::FormShow(TObject*) {}
void TForm::FormHide(TObject*) {}
void TForm::FormActivate(TObject*) {}
void TForm::FormDeactivate(TObject*) {}
void TForm::FormResize(TObject*) {}
void TForm::FormClose(TObject*, TCloseAction&) {}
void TForm::FormCloseQuery(TObject*, bool&) {}
void TForm::FormDestroy(TObject*) {}
void TForm::FormKeyDown(TObject*, unsigned short&, TShiftState) {}

void TForm::DoCreate()
{
    if (created_) return;
    created_ = true;
    Fire(OnCreate);
}

void TForm::BeforeDestruction()
{
    if (destroyed_) return;
    destroyed_ = true;
    // Fired directly: the form is already marked as being destroyed, but still whole.
    if (OnDestroy) OnDestroy(this);
}

void TForm::ApplyCaption()
{
    if (Window()) Window()->setWindowTitle(ToQ(Caption()));
}

void TForm::setVisible(bool visible)
{
    const bool was = Visible();
    if (visible && !was) {
        DoCreate();
        Fire(OnShow);  // before the window appears, as there
    }
    TControl::setVisible(visible);
    if (!visible && was) Fire(OnHide);
}

void TForm::Show()
{
    const bool was = Visible();
    setVisible(true);
    if (!Window()) return;
    // Showing a shown form brings it to the front.
    if (subWindow_ && host_ && host_->mdiArea_) {
        host_->mdiArea_->setActiveSubWindow(subWindow_);
    } else {
        if (was) Window()->raise();
        Window()->activateWindow();
    }
}

void TForm::Hide() { setVisible(false); }

void TForm::ApplyVisible()
{
    if (!Window()) return;
    if (Visible()) {
        ShowWindow();
    } else {
        HideWindow();
    }
}

void TForm::ShowWindow()
{
    stateAskedInShow_ = false;
    if (formStyle_ == fsMDIChild && !subWindow_) {
        if (TForm* host = MdiHost()) {
            AttachToHost(host);
        } else {
            qWarning("vcl: MDI child %s has no MDI main form; shown as a window", Name().c_str());
        }
    }
    ApplyPosition();
    QWidget* top = subWindow_ ? static_cast<QWidget*>(subWindow_.data()) : Window();
    if (subWindow_) Window()->show();
    switch (windowState_) {
        case wsMinimized:
            top->showMinimized();
            break;
        case wsMaximized:
            // Without a window manager nothing resizes a window that asks to be maximised: a
            // top-level window takes the screen's free area itself first (a window manager's
            // maximising then goes over it).
            if (!subWindow_)
                if (QScreen* screen = top->screen()) top->setGeometry(screen->availableGeometry());
            top->showMaximized();
            break;
        case wsNormal:
            ShowNormalAtDesignedSize();
            break;
    }
}

void TForm::ShowNormalAtDesignedSize()
{
    QWidget* top = subWindow_ ? static_cast<QWidget*>(subWindow_.data()) : Window();
    top->showNormal();
    GiveCollapsedFrameItsDesignedSize();
}

void TForm::GiveCollapsedFrameItsDesignedSize()
{
    if (subWindow_ && (Window()->width() <= 0 || Window()->height() <= 0))
        subWindow_->resize(subWindow_->width() - Window()->width() + attachedWidth_,
                           subWindow_->height() - Window()->height() + attachedHeight_);
}

void TForm::HideWindow()
{
    if (subWindow_) {
        subWindow_->hide();
    } else {
        Window()->hide();
    }
}

void TForm::ApplyPosition()
{
    if (positioned_ || subWindow_) return;
    positioned_ = true;
    QRect area;
    if (position_ == poScreenCenter || position_ == poDesktopCenter) {
        if (QScreen* s = QGuiApplication::primaryScreen()) area = s->availableGeometry();
    } else if (position_ == poMainFormCenter || position_ == poOwnerFormCenter) {
        TForm* other =
            position_ == poMainFormCenter ? Application->MainForm() : dynamic_cast<TForm*>(Owner());
        if (other && other != this && other->Window()) {
            area = other->Window()->frameGeometry();
        } else if (QScreen* s = QGuiApplication::primaryScreen()) {
            area = s->availableGeometry();
        }
    }
    if (area.isValid()) {
        QRect r = Window()->frameGeometry();
        r.moveCenter(area.center());
        Window()->move(r.topLeft());
    }
}

TModalResult TForm::ShowModal() { return Dialogs::ShowModal(*this); }

void TForm::setModalResult(TModalResult result)
{
    modalResult_ = result;
    if (modalLoop_ && result != mrNone) modalLoop_->quit();
}

bool TForm::CloseQuery()
{
    if (formStyle_ == fsMDIForm) {
        const std::vector<TForm*> children = mdiChildren_;
        for (TForm* child : children) {
            if (!child->CloseQuery()) return false;
        }
    }
    bool canClose = true;
    if (OnCloseQuery && !Destroying()) OnCloseQuery(this, canClose);
    return canClose;
}

void TForm::DoClose(TCloseAction& action)
{
    if (OnClose && !Destroying()) OnClose(this, action);
}

void TForm::Close()
{
    if (modal_) {
        setModalResult(mrCancel);
        return;
    }
    if (!CloseQuery()) return;
    TCloseAction action = formStyle_ == fsMDIChild ? caMinimize : caHide;
    DoClose(action);
    if (action == caNone) return;
    if (Application->MainForm() == this) {
        Application->Terminate();
    } else if (action == caHide) {
        Hide();
    } else if (action == caMinimize) {
        setWindowState(wsMinimized);
    } else {
        Hide();
        Release();
    }
}

void TForm::Release()
{
    if (releasing_ || !Window()) return;
    releasing_ = true;
    QPointer<QMainWindow> alive = Window();
    QMetaObject::invokeMethod(
        qApp,
        [this, alive] {
            if (alive) Free();
        },
        Qt::QueuedConnection);
}

void TForm::OnWindowClose()
{
    // The window's close box: the form's own close handling decides.
    Close();
}

// --- Modal protocol ---

void TForm::BeginModal()
{
    modalResult_ = mrNone;
    releaseAfterModal_ = false;
    if (Visible()) Hide();
    modal_ = true;
    Window()->setWindowModality(Qt::ApplicationModal);
    Show();
}

bool TForm::TryCloseModal()
{
    TCloseAction action = caNone;
    if (CloseQuery()) {
        action = caHide;
        DoClose(action);
    }
    if (action == caNone) {
        modalResult_ = mrNone;
        return false;
    }
    if (action == caFree) releaseAfterModal_ = true;
    return true;
}

void TForm::RunModalLoop()
{
    for (;;) {
        if (Application->Terminated()) {
            modalResult_ = mrCancel;
            return;
        }
        if (modalResult_ != mrNone) {
            if (TryCloseModal()) return;
            continue;
        }
        QEventLoop loop;
        modalLoop_ = &loop;
        loop.exec(QEventLoop::DialogExec);
        modalLoop_ = nullptr;
        if (Destroying()) return;
    }
}

void TForm::EndModal()
{
    Hide();
    modal_ = false;
    if (Window()) Window()->setWindowModality(Qt::NonModal);
    if (releaseAfterModal_) Release();
}

// --- Style and state ---

void TForm::setFormStyle(TFormStyle style)
{
    if (style == formStyle_) return;
    formStyle_ = style;
    if (style == fsMDIForm && !mdiArea_) {
        mdiArea_ = new QMdiArea(client_);
        mdiArea_->setObjectName("MDIClient");
        // Each child is a form of its own: the host's colours stop at its MDI client, whose
        // background alone shows the host's Color.
        QPalette system = QApplication::palette();
        system.setResolveMask(~QPalette::ResolveMask(0));
        mdiArea_->setPalette(system);
        mdiArea_->setGeometry(client_->rect());
        // A child larger than the area, or moved past its edge, is scrolled to, as there.
        mdiArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        mdiArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        mdiArea_->lower();
        mdiArea_->show();
        QObject::connect(mdiArea_, &QMdiArea::subWindowActivated, Window(),
                         [this](QMdiSubWindow* sub) {
                             for (TForm* child : mdiChildren_) {
                                 if (child->subWindow_ == sub) child->Fire(child->OnActivate);
                             }
                         });
    }
    ApplyMdiColor();
    ApplyWindowFlags();
    Realign();
}

TWindowState TForm::WindowState() const
{
    const QWidget* top = subWindow_ ? static_cast<QWidget*>(subWindow_.data()) : Window();
    if (!top || !Visible()) return windowState_;
    if (top->isMinimized()) return wsMinimized;
    if (top->isMaximized()) return wsMaximized;
    return wsNormal;
}

// A state the window already has changes nothing: showing the window again would take the
// activation from the MDI child in front, and the MDI area would hand that child's maximised
// state over to this one (a minimised child closed again on each tick restored the maximised
// bin display to its title bar).
//
// The frame's first show shows each child's window in turn, sending it first the resize events
// it was given hidden (the MDI area maximising a child as the frame comes up), and marks it shown
// only after them. A state asked for there (a child's FormResize minimising it again) would hide
// it before it is marked shown: it would stay marked shown inside its icon and be drawn over the
// icon at its maximised size (a black rectangle). Such a state waits for the window's show.
void TForm::setWindowState(TWindowState state)
{
    const bool same = Visible() && subWindow_ && WindowState() == state;
    windowState_ = state;
    if (!Visible() || same) return;
    if (subWindow_ && subWindow_->isVisible() && !Window()->isVisible() && !Window()->isHidden()) {
        stateAskedInShow_ = true;
        return;
    }
    ShowWindow();
}

void TForm::setBorderStyle(TFormBorderStyle style)
{
    borderStyle_ = style;
    ApplyWindowFlags();
}

void TForm::setBorderIcons(TBorderIcons icons)
{
    borderIcons_ = icons;
    ApplyWindowFlags();
}

void TForm::ApplyWindowFlags()
{
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint;
    TBorderIcons icons = borderIcons_;
    switch (borderStyle_) {
        case bsNone:
            flags = Qt::Window | Qt::FramelessWindowHint;
            icons = 0;
            break;
        case bsSingle:
            flags |= Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint;
            break;
        case bsSizeable:
            flags |= Qt::WindowTitleHint;
            break;
        case bsDialog:
            flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                    Qt::MSWindowsFixedSizeDialogHint;
            icons &= biSystemMenu | biHelp;
            break;
        case bsToolWindow:
            flags = Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                    Qt::MSWindowsFixedSizeDialogHint;
            icons &= biSystemMenu;
            break;
        case bsSizeToolWin:
            flags = Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
            icons &= biSystemMenu;
            break;
    }
    // Without the system menu there is no button at all.
    if (!(icons & biSystemMenu)) icons = 0;
    if (icons & biSystemMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (icons & biMinimize) flags |= Qt::WindowMinimizeButtonHint;
    if (icons & biMaximize) flags |= Qt::WindowMaximizeButtonHint;
    if (icons & biHelp) flags |= Qt::WindowContextHelpButtonHint;
    if (formStyle_ == fsStayOnTop) flags |= Qt::WindowStaysOnTopHint;
    if (flags == Window()->windowFlags()) return;
    Window()->setWindowFlags(flags);
    if (Visible() && !subWindow_) Window()->show();
}

void TForm::setColor(TColor color)
{
    TWinControl::setColor(color);
    ApplyMdiColor();
}

void TForm::ApplyMdiColor()
{
    if (mdiArea_) mdiArea_->setBackground(QBrush(detail::ToQColor(Color())));
}

void TForm::SyncClientSize()
{
    // A layout activates once and then follows resize events, which a hidden window does not
    // get: each is given its widget's current rectangle.
    for (QWidget* w : {static_cast<QWidget*>(Window()), frame_}) {
        if (QLayout* l = w->layout()) {
            l->activate();
            l->setGeometry(w->rect());
        }
    }
}

void TForm::AlignedClientRect(int left, int top, int width, int height)
{
    if (mdiArea_) mdiArea_->setGeometry(left, top, width, height);
}

void TForm::setKeyPreview(bool preview)
{
    keyPreview_ = preview;
    static QPointer<KeyPreviewFilter> filter;
    if (preview && !filter && qApp) {
        filter = new KeyPreviewFilter;
        filter->setParent(qApp);
        qApp->installEventFilter(filter);
    }
}

bool TForm::Active() const
{
    if (subWindow_ && host_ && host_->mdiArea_) {
        return host_->mdiArea_->activeSubWindow() == subWindow_;
    }
    return Window() && Window()->isActiveWindow();
}

// A hidden window lays out its client area only when asked: the client size is brought up to
// date before it is read, or a form sized before it is shown would take a stale one.
int TForm::ClientWidth() const
{
    const_cast<TForm*>(this)->SyncClientSize();
    return client_->width();
}

int TForm::ClientHeight() const
{
    const_cast<TForm*>(this)->SyncClientSize();
    return client_->height();
}

void TForm::setClientWidth(int width)
{
    SetBounds(Left(), Top(), Window()->width() + width - ClientWidth(), Window()->height());
}

void TForm::setClientHeight(int height)
{
    SetBounds(Left(), Top(), Window()->width(), Window()->height() + height - ClientHeight());
}

void TForm::setMenu(TMainMenu* menu)
{
    if (menu_ == menu) return;
    menu_ = menu;
    if (menu && menu->MenuBar()) Window()->setMenuBar(menu->MenuBar());
}

void TForm::InsertChildWidget(TControl* child)
{
    // A status bar on a form sits along its bottom edge.
    if (dynamic_cast<TStatusBar*>(child)) {
        static_cast<QVBoxLayout*>(frame_->layout())->addWidget(child->Widget());
        return;
    }
    TWinControl::InsertChildWidget(child);
}

bool TForm::WidgetEvent(QObject* watched, QEvent* event)
{
    if (Destroying()) return false;
    if (watched == client_) {
        // The MDI client takes what the aligned controls leave.
        if (event->type() == QEvent::Resize) Realign();
        return false;
    }
    if (watched == Window()) {
        switch (event->type()) {
            case QEvent::Close:
                event->ignore();
                OnWindowClose();
                return true;
            case QEvent::Resize:
                Fire(OnResize);
                break;
            case QEvent::Show:
                if (stateAskedInShow_) {
                    stateAskedInShow_ = false;
                    if (Visible() && WindowState() != windowState_) ShowWindow();
                }
                break;
            case QEvent::WindowActivate:
                if (!subWindow_) Fire(OnActivate);
                break;
            case QEvent::WindowDeactivate:
                if (!subWindow_) Fire(OnDeactivate);
                break;
            case QEvent::KeyPress:
                return OnWindowKey(static_cast<QKeyEvent*>(event));
            case QEvent::KeyRelease:
                return false;
            default:
                break;
        }
    }
    return TWinControl::WidgetEvent(watched, event);
}

void TForm::FireKeyDown(unsigned short& key, TShiftState shift)
{
    if (OnKeyDown && !Destroying()) OnKeyDown(this, key, shift);
}

bool TForm::OnWindowKey(QKeyEvent* event)
{
    // Keys of an MDI child's controls travel on to the main form; they are the child's.
    QWidget* focus = QApplication::focusWidget();
    if (focus && FormOfWidget(focus) != this) return false;
    unsigned short key = VirtualKeyOf(event->key());
    const TShiftState shift = ShiftStateOf(event->modifiers());
    if (key == 0) return false;
    if (!keyPreview_) {
        FireKeyDown(key, shift);
        if (key == 0) return true;
    }
    if (key == VK_RETURN && (shift & (ssCtrl | ssAlt)) == 0) {
        // Enter on a focused button presses it, as Space does (the buttons are no auto-default
        // buttons, so Qt maps no Return to their click): a keyboard-only operator Tabs to OK
        // and presses Enter. Elsewhere it is the form's Default button.
        QWidget* focused = focus ? focus : Window()->focusWidget();
        if (auto* b = focused ? dynamic_cast<TButton*>(detail::ControlOfWidget(focused)) : nullptr;
            b && b->Enabled() && b->Visible()) {
            b->Click();
            return true;
        }
        return ClickDialogKey(true);
    }
    if (key == VK_ESCAPE) {
        if (ClickDialogKey(false)) return true;
        // A modal dialog with a Cancel button is cancelled by Escape, as its button would.
        if (!modal_) return false;
        TButton* b = FindCancelByName(this);
        if (!b) return false;
        b->Click();
        return true;
    }
    return false;
}

bool TForm::ClickDialogKey(bool defaultButton)
{
    TButton* b = FindDialogButton(this, defaultButton);
    if (!b) return false;
    b->Click();
    return true;
}

// --- MDI ---

TForm* TForm::MdiHost() const
{
    if (auto* owner = dynamic_cast<TForm*>(Owner()); owner && owner->formStyle_ == fsMDIForm) {
        return owner;
    }
    TForm* main = Application->MainForm();
    if (main && main != this && main->formStyle_ == fsMDIForm) return main;
    return nullptr;
}

void TForm::AttachToHost(TForm* host)
{
    host_ = host;
    host->mdiChildren_.push_back(this);
    attachedWidth_ = Window()->width();
    attachedHeight_ = Window()->height();
    subWindow_ = host->mdiArea_->addSubWindow(Window());
    // A window of its own paints its face; inside the MDI client it would show the host's
    // background through.
    Window()->setAutoFillBackground(true);
    // Closing goes through the form's close action, never straight to deletion.
    subWindow_->setAttribute(Qt::WA_DeleteOnClose, false);
    // The frame comes back to normal at the size it had when first minimised or maximised: the
    // MDI area restores a child as another comes to the front, and one made minimised or
    // maximised before it was ever normal would come back as a bare title bar.
    QObject::connect(subWindow_, &QMdiSubWindow::windowStateChanged, Window(),
                     [this](Qt::WindowStates, Qt::WindowStates now) {
                         if (!(now & (Qt::WindowMinimized | Qt::WindowMaximized)))
                             GiveCollapsedFrameItsDesignedSize();
                     });
}

void TForm::DetachFromHost()
{
    if (!host_) return;
    auto& siblings = host_->mdiChildren_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    host_ = nullptr;
    if (subWindow_) {
        QMdiSubWindow* sub = subWindow_;
        subWindow_ = nullptr;
        sub->setWidget(nullptr);  // the form's window survives its frame
        delete sub;
    }
}

int TForm::MDIChildCount() const { return int(mdiChildren_.size()); }

TForm* TForm::MDIChildren(int index) const
{
    if (index < 0 || index >= MDIChildCount()) return nullptr;
    // Top first, as the window manager lists them.
    std::vector<TForm*> ordered;
    if (mdiArea_) {
        const auto subs = mdiArea_->subWindowList(QMdiArea::StackingOrder);
        for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
            for (TForm* child : mdiChildren_) {
                if (child->subWindow_ == *it) ordered.push_back(child);
            }
        }
    }
    for (TForm* child : mdiChildren_) {
        if (std::find(ordered.begin(), ordered.end(), child) == ordered.end()) {
            ordered.push_back(child);
        }
    }
    return ordered[size_t(index)];
}

TForm* TForm::ActiveMDIChild() const
{
    if (!mdiArea_) return nullptr;
    QMdiSubWindow* active = mdiArea_->activeSubWindow();
    for (TForm* child : mdiChildren_) {
        if (child->subWindow_ == active) return child;
    }
    return nullptr;
}

// The toolkit's own cascade gives each window its size hint, which a form laid out by position
// has none of: each would shrink to its title bar. Here each shown window keeps its own size
// (a maximised one its normal size) and stands a title bar's height right of and below the one
// behind it, the front one last; a title bar that would leave the area starts the stairs again
// at the top left. A resize it causes that asks for another cascade finds this one running.
void TForm::Cascade()
{
    if (!mdiArea_ || !mdiArea_->isVisible() || arranging_) return;
    arranging_ = true;
    QStyleOptionTitleBar option;
    option.initFrom(mdiArea_);
    const int step =
        std::max(mdiArea_->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, mdiArea_), 8);
    const QSize room = mdiArea_->viewport()->size();
    QPoint at(0, 0);
    for (QMdiSubWindow* sub : mdiArea_->subWindowList(QMdiArea::StackingOrder)) {
        TForm* child = nullptr;
        for (TForm* c : mdiChildren_)
            if (c->subWindow_ == sub) child = c;
        if (!child || !sub->isVisible() || sub->isMinimized()) continue;
        if (sub->isMaximized()) child->setWindowState(wsNormal);
        if (at.x() + 2 * step > room.width() || at.y() + 2 * step > room.height())
            at = QPoint(0, 0);
        sub->move(at);
        at += QPoint(step, step);
    }
    arranging_ = false;
}

// An MDI area not shown yet keeps a tile for its first showing, where it would restore a child
// maximised meanwhile; the children of a hidden frame are arranged when they are shown, so its
// tile has nothing to do.
void TForm::Tile()
{
    if (mdiArea_ && mdiArea_->isVisible()) mdiArea_->tileSubWindows();
}

// The toolkit's tile spreads over the whole area, the minimised icons' rows too, and a window
// left normal while the frame was hidden keeps the title bar the hidden area gave it. Here the
// normal windows are given columns of the room above the highest icon, and nothing is activated
// (an activation may maximise a window that maximises itself when active).
void TForm::TileAboveIcons()
{
    if (!mdiArea_ || !mdiArea_->isVisible()) return;
    QRect room = mdiArea_->viewport()->rect();
    std::vector<QMdiSubWindow*> normal;
    for (QMdiSubWindow* sub : mdiArea_->subWindowList(QMdiArea::CreationOrder)) {
        if (!sub->isVisible()) continue;
        if (sub->isMinimized())
            room.setBottom(std::min(room.bottom(), sub->geometry().top() - 1));
        else if (!sub->isMaximized())
            normal.push_back(sub);
    }
    if (normal.empty() || room.height() <= 0) return;
    const int width = room.width() / int(normal.size());
    for (size_t i = 0; i < normal.size(); ++i)
        normal[i]->setGeometry(room.left() + int(i) * width, room.top(), width, room.height());
}

// --- TApplication ---

TApplication::TApplication() : TComponent(nullptr)
{
    // A print job's wait keeps the GUI thread's events served: a printer that stalls holds no
    // timer, socket or click back.
    print::RawPrinter::ServeWhileWaiting([this] {
        if (detail::IsGuiThread()) ProcessMessages();
    });
}

TApplication::~TApplication() { print::RawPrinter::ServeWhileWaiting(nullptr); }

void TApplication::setTitle(const AnsiString& title) { title_ = title; }

void TApplication::setHint(const AnsiString& hint)
{
    if (hint == hint_) return;
    hint_ = hint;
    if (OnHint) OnHint(this);
}

void TApplication::AddForm(TForm* form)
{
    if (!mainForm_) mainForm_ = form;
    form->DoCreate();
    if (form->FormStyle() == fsMDIChild) form->Show();
}

void TApplication::Run()
{
    detail::EnsureAppHooks();
    if (!terminated_ && qApp) {
        if (mainForm_ && showMainForm_) mainForm_->Show();
        running_ = true;
        if (!terminated_) QCoreApplication::exec();
        running_ = false;
    }
    Shutdown();
}

void TApplication::Terminate()
{
    terminated_ = true;
    ShutdownThreads();
    auto quit = [] {
        if (!Application->Terminated()) return;
        for (TForm* f : Screen->forms_) {
            if (f->modalLoop_) f->modalLoop_->quit();
        }
        Dialogs::CancelOpenBoxes();
        if (Application->running_) QCoreApplication::exit(0);
    };
    if (detail::IsGuiThread()) {
        quit();
    } else if (qApp) {
        QMetaObject::invokeMethod(qApp, quit, Qt::QueuedConnection);
    }
}

void TApplication::ClearTerminated()
{
    terminated_ = false;
    RestartThreads();
}

void TApplication::ProcessMessages()
{
    if (!qApp) return;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // The event dispatcher takes the posted events only when a post came after its last look. A
    // call posted while it was already taking the event that began this wait (a worker's
    // synchronised call in the same instant as the click that waits for the worker) would wait
    // for the next post from anywhere, and the wait for its whole limit: it is delivered here.
    QCoreApplication::sendPostedEvents();
}

int TApplication::MessageBox(const AnsiString& text, const AnsiString& caption, int flags)
{
    return Dialogs::MessageBox(text, caption, flags);
}

void TApplication::Notification(TComponent* component, TOperation operation)
{
    if (operation == opRemove && component == mainForm_) mainForm_ = nullptr;
}

void TApplication::Shutdown()
{
    ShutdownThreads();
    detail::FreeingForms = true;
    DestroyComponents();
    detail::FreeingForms = false;
}

// --- TScreen ---

void TScreen::setCursor(TCursor cursor)
{
    cursor_ = cursor;
    auto apply = [] {
        static bool overridden = false;
        const TCursor c = Screen->cursor_;
        if (c == crDefault) {
            if (overridden) QGuiApplication::restoreOverrideCursor();
            overridden = false;
        } else if (overridden) {
            QGuiApplication::changeOverrideCursor(QCursor(TControl::CursorShapeOf(c)));
        } else {
            QGuiApplication::setOverrideCursor(QCursor(TControl::CursorShapeOf(c)));
            overridden = true;
        }
    };
    if (!qApp) return;
    if (detail::IsGuiThread()) {
        apply();
    } else {
        Queue(apply);
    }
}

TForm* TScreen::Forms(int index) const
{
    return index >= 0 && index < FormCount() ? forms_[size_t(index)] : nullptr;
}

TForm* TScreen::ActiveForm() const
{
    QWidget* active = QApplication::activeWindow();
    return active ? FormOfWidget(active) : nullptr;
}

int TScreen::Width() const
{
    QScreen* s = qApp ? QGuiApplication::primaryScreen() : nullptr;
    return s ? s->geometry().width() : 0;
}

TPoint TScreen::CursorPos() const
{
    if (!qApp) return {};
    const QPoint p = QCursor::pos();
    return {p.x(), p.y()};
}

int TScreen::Height() const
{
    QScreen* s = qApp ? QGuiApplication::primaryScreen() : nullptr;
    return s ? s->geometry().height() : 0;
}

TCursorGuard::TCursorGuard(TCursor cursor) : previous_(Screen->Cursor())
{
    Screen->setCursor(cursor);
}

TCursorGuard::~TCursorGuard() { Screen->setCursor(previous_); }

}  // namespace vcl
