#pragma once
#include "platform/vcl/Classes.h"

#include <QPointer>

#include <memory>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

// Menus. A TMainMenu's Items() is the root whose sub-items are the entries of the menu bar; an
// item with sub-items opens a menu. Caption "-" makes a separator; '&' marks the accelerator.
// Every item has a Tag (the access level) and keeps its design name as its action's object
// name.
namespace vcl {

class TMainMenu;

class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* owner);
    // Frees its sub-items, as the class library does.
    ~TMenuItem() override;

    void setName(const AnsiString& name) override;

    AnsiString Caption() const { return caption_; }
    void setCaption(const AnsiString& caption);
    bool Enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool Visible() const { return visible_; }
    void setVisible(bool visible);
    bool Checked() const { return checked_; }
    void setChecked(bool checked);
    AnsiString Hint() const { return hint_; }
    void setHint(const AnsiString& hint);

    int Count() const { return int(items_.size()); }
    // nullptr when out of range.
    TMenuItem* Items(int index) const;
    TMenuItem* Parent() const { return parent_; }
    int IndexOf(const TMenuItem* item) const;
    void Add(TMenuItem* item);
    void Insert(int index, TMenuItem* item);
    void Remove(TMenuItem* item);

    // Fires OnClick when the item is enabled, as choosing it does.
    virtual void Click();

    TNotifyEvent OnClick;

    QAction* Action() const { return action_; }

private:
    friend class TMainMenu;
    QWidget* ChildContainer();
    void Detach(TMenuItem* item);

    QPointer<QAction> action_;
    QPointer<QMenu> menu_;
    TMainMenu* root_ = nullptr;  // set on a main menu's root item
    TMenuItem* parent_ = nullptr;
    std::vector<TMenuItem*> items_;
    AnsiString caption_;
    AnsiString hint_;
    bool enabled_ = true;
    bool visible_ = true;
    bool checked_ = false;
};

// The menu bar of a form: made with a form as owner, it becomes the form's menu unless the form
// has one already.
class TMainMenu : public TComponent {
public:
    explicit TMainMenu(TComponent* owner);
    ~TMainMenu() override;

    TMenuItem* Items() const { return items_; }
    QMenuBar* MenuBar() const;

private:
    friend class TMenuItem;
    TMenuItem* items_;
    QPointer<QMenuBar> menuBar_;
};

}  // namespace vcl

namespace vcl {

class TControl;

// A menu that pops up: on Popup(x, y) at that screen point, or when the operator right-clicks a
// control whose PopupMenu it is (with AutoPopup, the default). OnPopup fires first each time, so
// a form can enable, check or add items before the menu shows. PopupComponent is the control it
// last popped up for.
class TPopupMenu : public TComponent {
public:
    explicit TPopupMenu(TComponent* owner);
    ~TPopupMenu() override;

    TMenuItem* Items() const { return items_; }
    bool AutoPopup() const { return autoPopup_; }
    void setAutoPopup(bool on) { autoPopup_ = on; }
    TComponent* PopupComponent() const { return popupComponent_; }

    void Popup(int x, int y);

    TNotifyEvent OnPopup;

    // The menu as shown (nullptr until an item is added).
    QMenu* Menu() const;

private:
    friend class TControl;
    // Controls hold it weakly: a freed popup menu leaves them with none.
    std::weak_ptr<TPopupMenu> Handle();
    void PopupFor(TControl* control, int x, int y);

    TMenuItem* items_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    TComponent* popupComponent_ = nullptr;
    bool autoPopup_ = true;
};

}  // namespace vcl
