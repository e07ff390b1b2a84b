#include "platform/vcl/Controls.h"
#include "platform/vcl/Menus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace vcl {

TPopupMenu::TPopupMenu(TComponent* owner) : TComponent(owner), items_(new TMenuItem(this)) {}

TPopupMenu::~TPopupMenu()
{
    alive_.reset();  // the controls pointing at it let go
    DestroyComponents();
}

std::weak_ptr<TPopupMenu> TPopupMenu::Handle() { return std::shared_ptr<TPopupMenu>(alive_, this); }

QMenu* TPopupMenu::Menu() const
{
    QAction* root = items_ ? items_->Action() : nullptr;
    return root ? root->menu() : nullptr;
}

void TPopupMenu::Popup(int x, int y)
{
    if (Destroying()) return;
    if (OnPopup) OnPopup(this);
    if (Destroying()) return;
    QMenu* menu = Menu();
    if (menu && !menu->isEmpty()) menu->popup(QPoint(x, y));
}

void TPopupMenu::PopupFor(TControl* control, int x, int y)
{
    popupComponent_ = control;
    Popup(x, y);
}

void TControl::setPopupMenu(TPopupMenu* menu)
{
    popupMenu_ = menu ? menu->Handle() : std::weak_ptr<TPopupMenu>();
    if (!widget_) return;
    QObject::disconnect(widget_, &QWidget::customContextMenuRequested, nullptr, nullptr);
    if (!menu) {
        widget_->setContextMenuPolicy(Qt::DefaultContextMenu);
        return;
    }
    widget_->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(widget_, &QWidget::customContextMenuRequested, widget_,
                     [this](const QPoint& pos) {
                         std::shared_ptr<TPopupMenu> popup = popupMenu_.lock();
                         if (!popup || Destroying() || !widget_ || !popup->AutoPopup()) return;
                         const QPoint at = widget_->mapToGlobal(pos);
                         popup->PopupFor(this, at.x(), at.y());
                     });
}

}  // namespace vcl
