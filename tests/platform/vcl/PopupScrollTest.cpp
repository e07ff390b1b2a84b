#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace vcl;

void RightClick(QWidget* w)
{
    QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(3, 3), w->mapToGlobal(QPoint(3, 3)));
    QCoreApplication::sendEvent(w, &e);
}

struct PopupForm {
    TForm form{nullptr};
    TPopupMenu* pop = new TPopupMenu(&form);
    TMenuItem* reset = new TMenuItem(&form);
    TPanel* pnl = new TPanel(&form);
    std::vector<std::string> events;
    PopupForm()
    {
        reset->setCaption("&Reset counters");
        pop->Items()->Add(reset);
        pop->OnPopup = [this](TObject* sender) {
            EXPECT_EQ(sender, pop);
            events.push_back("popup");
        };
        reset->OnClick = [this](TObject*) { events.push_back("reset"); };
    }
    ~PopupForm()
    {
        if (QMenu* m = pop ? pop->Menu() : nullptr) m->hide();
    }
};

TEST(PopupMenu, PopupFiresOnPopupAndShowsTheItems)
{
    PopupForm f;
    ASSERT_NE(f.pop->Menu(), nullptr);
    EXPECT_EQ(f.pop->Menu()->actions().size(), 1);
    EXPECT_EQ(f.pop->Items()->Items(0), f.reset);
    f.pop->Popup(100, 100);
    EXPECT_EQ(f.events, std::vector<std::string>{"popup"});
    EXPECT_TRUE(f.pop->Menu()->isVisible());
    f.reset->Action()->trigger();
    EXPECT_EQ(f.events, (std::vector<std::string>{"popup", "reset"}));
    EXPECT_EQ(f.pop->PopupComponent(), nullptr);
}

TEST(PopupMenu, RightClickOnTheControlPopsItsMenu)
{
    PopupForm f;
    RightClick(f.pnl->Widget());  // no PopupMenu yet
    EXPECT_TRUE(f.events.empty());
    f.pnl->setPopupMenu(f.pop);
    f.pnl->setPopupMenu(f.pop);  // set twice: still one popup per click
    EXPECT_EQ(f.pnl->PopupMenu(), f.pop);
    RightClick(f.pnl->Widget());
    EXPECT_EQ(f.events, std::vector<std::string>{"popup"});
    EXPECT_EQ(f.pop->PopupComponent(), f.pnl);

    f.pop->setAutoPopup(false);
    RightClick(f.pnl->Widget());
    EXPECT_EQ(f.events.size(), 1u);
    f.pop->setAutoPopup(true);

    f.pnl->setPopupMenu(nullptr);
    RightClick(f.pnl->Widget());
    EXPECT_EQ(f.events.size(), 1u);

    // A freed popup menu leaves the control with none.
    f.pnl->setPopupMenu(f.pop);
    f.pop->Menu()->hide();
    delete f.pop;
    f.pop = nullptr;
    EXPECT_EQ(f.pnl->PopupMenu(), nullptr);
    RightClick(f.pnl->Widget());
    EXPECT_EQ(f.events.size(), 1u);
}

TEST(PopupMenu, OnPopupMayFillAnEmptyMenu)
{
    TForm form(nullptr);
    auto* pop = new TPopupMenu(&form);
    pop->OnPopup = [&](TObject*) {
        if (pop->Items()->Count() == 0) {
            auto* item = new TMenuItem(&form);
            item->setCaption("Added late");
            pop->Items()->Add(item);
        }
    };
    EXPECT_EQ(pop->Menu(), nullptr);
    pop->Popup(10, 10);
    ASSERT_NE(pop->Menu(), nullptr);
    EXPECT_TRUE(pop->Menu()->isVisible());
    pop->Menu()->hide();
}

TEST(ScrollBox, ScrollRangeFollowsItsControls)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 400, 300);
    auto* box = new TScrollBox(&form);
    box->SetBounds(0, 0, 200, 100);
    auto* edt = new TEdit(&form);
    edt->setParent(box);
    edt->SetBounds(10, 10, 50, 20);
    form.Show();
    QCoreApplication::processEvents();
    EXPECT_EQ(edt->Widget()->parentWidget(), box->ClientWidget());
    EXPECT_EQ(box->ControlCount(), 1);
    EXPECT_FALSE(box->VertScrollBar()->IsScrollBarVisible());

    edt->SetBounds(10, 400, 50, 20);  // beyond the bottom
    QCoreApplication::processEvents();
    EXPECT_TRUE(box->VertScrollBar()->IsScrollBarVisible());
    EXPECT_GE(box->VertScrollBar()->Range(), 420);
    box->VertScrollBar()->setPosition(1000000);
    EXPECT_EQ(box->VertScrollBar()->Position(), box->Area()->verticalScrollBar()->maximum());
    box->VertScrollBar()->setPosition(0);
    box->ScrollInView(edt);
    EXPECT_GT(box->VertScrollBar()->Position(), 0);

    edt->Hide();  // a hidden control needs no room
    QCoreApplication::processEvents();
    EXPECT_FALSE(box->VertScrollBar()->IsScrollBarVisible());

    box->setBorderStyle(bsNone);
    EXPECT_EQ(box->BorderStyle(), bsNone);
    box->setAutoScroll(false);
    EXPECT_FALSE(box->AutoScroll());
    delete edt;
    EXPECT_EQ(box->ControlCount(), 0);
}

}  // namespace
