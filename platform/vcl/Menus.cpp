#include "platform/vcl/Menus.h"

#include "platform/vcl/Convert.h"
#include "platform/vcl/Forms.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>

namespace vcl {

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner), action_(new QAction)
{
    QObject::connect(action_, &QAction::triggered, action_, [this] { Click(); });
}

TMenuItem::~TMenuItem()
{
    while (!items_.empty()) {
        TMenuItem* child = items_.back();
        child->BeforeDestruction();
        delete child;  // detaches itself
    }
    if (parent_) parent_->Detach(this);
    if (action_) action_->blockSignals(true);
    delete menu_.data();
    delete action_.data();
}

void TMenuItem::setName(const AnsiString& name)
{
    TComponent::setName(name);
    if (action_) action_->setObjectName(ToQ(name));
}

void TMenuItem::setCaption(const AnsiString& caption)
{
    caption_ = caption;
    if (!action_) return;
    action_->setSeparator(caption == "-");
    action_->setText(ToQ(caption));
    if (menu_) menu_->setTitle(ToQ(caption));
}

void TMenuItem::setEnabled(bool enabled)
{
    enabled_ = enabled;
    if (action_) action_->setEnabled(enabled);
}

void TMenuItem::setVisible(bool visible)
{
    visible_ = visible;
    if (action_) action_->setVisible(visible);
}

void TMenuItem::setChecked(bool checked)
{
    checked_ = checked;
    if (!action_) return;
    if (checked) action_->setCheckable(true);
    action_->setChecked(checked);
}

void TMenuItem::setHint(const AnsiString& hint)
{
    hint_ = hint;
    if (action_) action_->setStatusTip(ToQ(hint));
}

TMenuItem* TMenuItem::Items(int index) const
{
    return index >= 0 && index < Count() ? items_[size_t(index)] : nullptr;
}

int TMenuItem::IndexOf(const TMenuItem* item) const
{
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : int(it - items_.begin());
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

void TMenuItem::Insert(int index, TMenuItem* item)
{
    if (!item || item == this) return;
    if (item->parent_) item->parent_->Detach(item);
    index = std::clamp(index, 0, Count());
    QWidget* container = ChildContainer();
    QAction* before = index < Count() ? items_[size_t(index)]->action_.data() : nullptr;
    items_.insert(items_.begin() + index, item);
    item->parent_ = this;
    if (container && item->action_) container->insertAction(before, item->action_);
}

void TMenuItem::Remove(TMenuItem* item)
{
    if (item && item->parent_ == this) Detach(item);
}

void TMenuItem::Detach(TMenuItem* item)
{
    auto it = std::find(items_.begin(), items_.end(), item);
    if (it == items_.end()) return;
    items_.erase(it);
    item->parent_ = nullptr;
    QWidget* container = root_ ? static_cast<QWidget*>(root_->menuBar_.data()) : menu_.data();
    if (container && item->action_) container->removeAction(item->action_);
}

QWidget* TMenuItem::ChildContainer()
{
    if (root_) return root_->menuBar_;
    if (!menu_) {
        menu_ = new QMenu(ToQ(caption_));
        if (action_) action_->setMenu(menu_.data());
    }
    return menu_;
}

void TMenuItem::Click()
{
    if (enabled_ && OnClick && !Destroying()) OnClick(this);
}

QMenuBar* TMainMenu::MenuBar() const { return menuBar_; }

TMainMenu::TMainMenu(TComponent* owner)
    : TComponent(owner), items_(new TMenuItem(this)), menuBar_(new QMenuBar)
{
    items_->root_ = this;
    if (auto* form = dynamic_cast<TForm*>(owner); form && !form->Menu()) form->setMenu(this);
}

TMainMenu::~TMainMenu()
{
    // Sub-items first, while the bar still holds their actions.
    DestroyComponents();
    if (Owner() && !Owner()->Destroying()) {
        auto* form = dynamic_cast<TForm*>(Owner());
        if (form && form->Menu() == this) form->setMenu(nullptr);
    }
    delete menuBar_.data();
}

}  // namespace vcl
