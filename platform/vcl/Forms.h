#pragma once
#include "platform/vcl/Controls.h"
#include "platform/vcl/UITypes.h"

#include <atomic>
#include <vector>

class QEventLoop;
class QMainWindow;
class QMdiArea;
class QMdiSubWindow;

// Forms, the application object and the screen.
//
// How a form class is written: its controls are members, its constructor is its design table
// (platform/vcl/Design.h), its handlers are member functions the table binds:
//
//     class TfrmLotControl : public vcl::TForm {
//     public:
//         explicit TfrmLotControl(vcl::TComponent* owner);   // builds the controls
//         vcl::TButton* btnStart;
//         void btnStartClick(vcl::TObject* Sender);           // bound by the table
//         void FormShow(vcl::TObject* Sender) override;       // a form event: override its hook
//         void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action) override;
//     };
//
//     TfrmLotControl::TfrmLotControl(vcl::TComponent* owner) : vcl::TForm(owner)
//     {
//         using namespace vcl;
//         Build(*this, FormRow("frmLotControl").Caption("Lot Control").Bounds(100, 100, 300, 200),
//               {VCL_ROW(btnStart).Caption("&Start").Bounds(8, 8, 75, 25).OnClick(
//                   &TfrmLotControl::btnStartClick)});
//     }
//
// Form events: each is a std::function member (OnCreate, OnShow, OnHide, OnActivate,
// OnDeactivate, OnResize, OnClose, OnCloseQuery, OnDestroy, OnKeyDown) like every other event,
// and each is bound at construction to a virtual hook of the design's name and signature
// (FormCreate, FormShow, FormHide, FormActivate, FormDeactivate, FormResize, FormClose,
// FormCloseQuery, FormDestroy, FormKeyDown) that does nothing. A form class overrides the hook;
// other code may assign the event instead, which replaces the hook as the handler.
//
// OnCreate fires once, after the constructor: from Application->CreateForm, or else just before
// the form is first shown (a C++ base class cannot call its derived class from its own
// constructor). OnDestroy fires once, while the form is still whole: when its owner frees it
// (Application at exit, a form owning another), on Free(), or after caFree; a form deleted with
// plain delete or going out of scope skips it.
namespace vcl {

class TMainMenu;
class DialogBackend;
namespace detail {
void EnsureAppHooks();
}

enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TPosition {
    poDesigned,
    poDefault,
    poDefaultPosOnly,
    poDefaultSizeOnly,
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,
    poOwnerFormCenter
};
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };

// The buttons of a form's title bar. The minimise, maximise and help buttons need the system
// menu; a dialog border has no minimise or maximise button, a tool window only the close box,
// a form without a border none.
using TBorderIcons = unsigned;
constexpr TBorderIcons biSystemMenu = 0x1;
constexpr TBorderIcons biMinimize = 0x2;
constexpr TBorderIcons biMaximize = 0x4;
constexpr TBorderIcons biHelp = 0x8;

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

class TForm : public TWinControl {
public:
    explicit TForm(TComponent* owner);
    ~TForm() override;

    QMainWindow* Window() const;
    QWidget* ClientWidget() const override;

    void setVisible(bool visible) override;
    void Show();
    void Hide();
    // Runs the form modally through vcl::Dialogs (scripted in tests) and returns its
    // ModalResult. Callable from any thread.
    TModalResult ShowModal();
    bool Modal() const { return modal_; }
    // A modal form: sets ModalResult to mrCancel. Otherwise: asks OnCloseQuery, then OnClose with
    // the default action (caHide; caMinimize for an MDI child) and carries the action out. The
    // main form's close terminates the application.
    void Close();
    // Frees the form once the events being handled now are done.
    void Release();
    bool CloseQuery();

    TModalResult ModalResult() const { return modalResult_; }
    // On a modal form a non-zero value ends the modal loop (after OnCloseQuery and OnClose).
    void setModalResult(TModalResult result);

    TFormStyle FormStyle() const { return formStyle_; }
    void setFormStyle(TFormStyle style);
    TWindowState WindowState() const;
    void setWindowState(TWindowState state);
    TPosition Position() const { return position_; }
    void setPosition(TPosition position) { position_ = position; }
    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void setBorderStyle(TFormBorderStyle style);
    TBorderIcons BorderIcons() const { return borderIcons_; }
    void setBorderIcons(TBorderIcons icons);
    // The form's Color and Font are its client area's, as there: the menu bar, the status bars
    // and the MDI children keep the system's colours. An MDI form's client area shows the Color
    // behind its children.
    void setColor(TColor color) override;
    bool KeyPreview() const { return keyPreview_; }
    void setKeyPreview(bool preview);
    bool Active() const;

    int ClientWidth() const;
    int ClientHeight() const;
    void setClientWidth(int width);
    void setClientHeight(int height);

    TMainMenu* Menu() const { return menu_; }
    // A TMainMenu made with the form as owner becomes its menu unless it has one.
    void setMenu(TMainMenu* menu);

    // MDI: a main form of style fsMDIForm holds its fsMDIChild forms in an MDI area. Children
    // are listed top first; an MDI child is hosted by its owner when that is an MDI form,
    // otherwise by Application->MainForm().
    QMdiArea* MdiArea() const { return mdiArea_; }
    int MDIChildCount() const;
    TForm* MDIChildren(int index) const;
    TForm* ActiveMDIChild() const;
    void Cascade();
    void Tile();
    // Once the frame is up: the shown windows that are neither minimised nor maximised share
    // the area above the minimised icons' rows, side by side; the icons stay where they are.
    void TileAboveIcons();

    // Fires OnCreate unless it has fired.
    void DoCreate();
    void BeforeDestruction() override;

    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TNotifyEvent OnResize;
    TNotifyEvent OnDestroy;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;

    virtual void FormCreate(TObject* Sender);
    virtual void FormShow(TObject* Sender);
    virtual void FormHide(TObject* Sender);
    virtual void FormActivate(TObject* Sender);
    virtual void FormDeactivate(TObject* Sender);
    virtual void FormResize(TObject* Sender);
    virtual void FormClose(TObject* Sender, TCloseAction& Action);
    virtual void FormCloseQuery(TObject* Sender, bool& CanClose);
    virtual void FormDestroy(TObject* Sender);
    virtual void FormKeyDown(TObject* Sender, unsigned short& Key, TShiftState Shift);

protected:
    void ApplyVisible() override;
    void ApplyCaption() override;
    QWidget* StyleWidget() const override { return client_; }
    void InsertChildWidget(TControl* child) override;
    bool WidgetEvent(QObject* watched, QEvent* event) override;
    void AlignedClientRect(int left, int top, int width, int height) override;
    void SyncClientSize() override;

private:
    friend class DialogBackend;
    friend class TApplication;
    class KeyPreviewFilter;

    // The modal protocol the dialog backends drive.
    void BeginModal();
    bool TryCloseModal();  // OnCloseQuery and OnClose; false when refused (ModalResult reset)
    void RunModalLoop();
    void EndModal();

    void DoClose(TCloseAction& action);
    void ShowWindow();
    void ShowNormalAtDesignedSize();
    void GiveCollapsedFrameItsDesignedSize();
    void HideWindow();
    void ApplyPosition();
    void ApplyWindowFlags();
    void ApplyMdiColor();
    TForm* MdiHost() const;
    void AttachToHost(TForm* host);
    void DetachFromHost();
    void OnWindowClose();
    bool OnWindowKey(QKeyEvent* event);
    bool ClickDialogKey(bool defaultButton);
    void FireKeyDown(unsigned short& key, TShiftState shift);

    QWidget* frame_ = nullptr;
    QWidget* client_ = nullptr;
    QMdiArea* mdiArea_ = nullptr;
    QPointer<QMdiSubWindow> subWindow_;
    // The window's size when it became an MDI child: what a restore gives a child that has
    // never stood in the normal state (one shown minimised first has no normal size of its own).
    int attachedWidth_ = 0, attachedHeight_ = 0;
    TForm* host_ = nullptr;
    std::vector<TForm*> mdiChildren_;
    TMainMenu* menu_ = nullptr;
    QEventLoop* modalLoop_ = nullptr;
    TModalResult modalResult_ = mrNone;
    TFormStyle formStyle_ = fsNormal;
    TWindowState windowState_ = wsNormal;
    TPosition position_ = poDesigned;
    TFormBorderStyle borderStyle_ = bsSizeable;
    TBorderIcons borderIcons_ = biSystemMenu | biMinimize | biMaximize;
    bool keyPreview_ = false;
    bool modal_ = false;
    bool created_ = false;
    bool destroyed_ = false;
    bool positioned_ = false;
    bool releasing_ = false;
    bool releaseAfterModal_ = false;
    bool arranging_ = false;         // a cascade runs
    bool stateAskedInShow_ = false;  // a state waits for the window's show to end
};

class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;

    const AnsiString& Title() const { return title_; }
    void setTitle(const AnsiString& title);

    // The long part of the hint of the control under the pointer ("" when it has none); each
    // change fires OnHint, as the class library does when the pointer moves onto a control.
    const AnsiString& Hint() const { return hint_; }
    void setHint(const AnsiString& hint);
    TNotifyEvent OnHint;

    // The first form made with CreateForm, until it is freed.
    TForm* MainForm() const { return mainForm_; }
    bool ShowMainForm() const { return showMainForm_; }
    void setShowMainForm(bool show) { showMainForm_ = show; }

    void Initialize() {}

    // Makes a form owned by the application and stores it in ref before its OnCreate fires, so
    // FormCreate can reach it through its global pointer. An MDI child is shown at once.
    template <class F>
    void CreateForm(F*& ref)
    {
        ref = new F(this);
        AddForm(ref);
    }

    // Shows the main form and runs the message loop until Terminate; then frees the forms.
    void Run();
    // Ends Run and every modal loop, and releases threads waiting in Synchronize. From any
    // thread.
    void Terminate();
    bool Terminated() const { return terminated_; }
    // Undoes Terminate, for tests that terminate and carry on in the same process.
    void ClearTerminated();

    // Runs the events that are waiting, the posted calls among them, also when called from inside
    // a posted call. GUI thread only.
    void ProcessMessages();

    // Windows' MessageBox through vcl::Dialogs: flags MB_..., answers ID...; from any thread.
    int MessageBox(const AnsiString& text, const AnsiString& caption, int flags = MB_OK);

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    friend void detail::EnsureAppHooks();
    void AddForm(TForm* form);
    void Shutdown();

    AnsiString title_;
    AnsiString hint_;
    TForm* mainForm_ = nullptr;
    std::atomic<bool> terminated_{false};
    bool running_ = false;
    bool showMainForm_ = true;
};

extern TApplication* Application;

// The screen: the application-wide cursor and the list of forms.
class TScreen {
public:
    // crDefault shows each control's own cursor; any other value overrides all of them. From any
    // thread.
    TCursor Cursor() const { return cursor_; }
    void setCursor(TCursor cursor);

    int FormCount() const { return int(forms_.size()); }
    TForm* Forms(int index) const;
    TForm* ActiveForm() const;
    int Width() const;
    int Height() const;
    // Where the pointer is, in screen pixels (Windows' GetCursorPos).
    TPoint CursorPos() const;

private:
    friend class TForm;
    friend class TApplication;
    std::atomic<TCursor> cursor_{crDefault};
    std::vector<TForm*> forms_;
};

extern TScreen* Screen;

// Sets Screen->Cursor for its lifetime and then puts the previous one back:
//     vcl::TCursorGuard busy;   // crHourGlass while the lot is loaded
class TCursorGuard {
public:
    explicit TCursorGuard(TCursor cursor = crHourGlass);
    ~TCursorGuard();
    TCursorGuard(const TCursorGuard&) = delete;
    TCursorGuard& operator=(const TCursorGuard&) = delete;

private:
    TCursor previous_;
};

}  // namespace vcl
#include "platform/vcl/ScrollBox.h"  // TScrollBox is a Forms-unit class
