#pragma once
// The module timer window as the program makes it: a child of a main window of the station's
// screen size (1024x768), made visible and minimised with the other forms, bound to its timers
// and the settings, and restored as the operator restores its icon. Both programs' tests use it;
// each gives its own refusal.
#include "core/GlobalVariable.h"
#include "platform/registry/Registry.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "tests/support/EventLoop.h"
#include "tests/support/LoginDropAtBox.h"
#include "ui/manual/ModuleTimer.h"
#include "ui/manual/ModuleTimerForm.h"

#include <QImage>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kvtest {

class ModuleTimerWindow : public ::testing::Test {
protected:
    ModuleTimerWindow()
    {
        host_.setFormStyle(vcl::fsMDIForm);
        host_.Show();
        host_.SetBounds(0, 0, 1024, 768);
        form_ = new TfrmModuleTimer(&host_);
        // The program's creation of its forms shows each child as it makes it.
        form_->DoCreate();
        form_->Show();
        form_->Timers = &timers_;
        form_->Global = &global_;
        dialogs_.clear();
    }

    void Login(int level)
    {
        global_.PasswordOk = level > 0;
        global_.AccessLevel = std::int16_t(level);
    }
    // The operator restores the icon; the resize gates the window's controls.
    void Restore()
    {
        form_->setWindowState(vcl::wsNormal);
        Spin(std::chrono::milliseconds(50));
    }
    void Minimise()
    {
        form_->setWindowState(vcl::wsMinimized);
        Spin(std::chrono::milliseconds(50));
    }
    static std::string StoredLabel1()
    {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        if (!reg.OpenKey("\\Software\\Velmarke\\Kavron\\ModuleTimer", false)) return {};
        return reg.ReadString("ModuleTimerLabel1");
    }
    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> out;
        for (const vcl::DialogBox& b : dialogs_.boxes()) out.push_back(b.text);
        return out;
    }

    // The window's frame in the main window's child area, and Apply whole inside the part of
    // the window that the area shows.
    void ExpectApplyShownWhole(const char* shot)
    {
        QWidget* window = form_->Window();
        auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
        for (QWidget* w = window; w && !frame; w = w->parentWidget())
            frame = qobject_cast<QMdiSubWindow*>(w);
        ASSERT_NE(frame, nullptr) << "not a child of the main window";
        ASSERT_NE(frame->mdiArea(), nullptr);
        const QRect area = frame->mdiArea()->viewport()->rect();
        const QRect shown = frame->geometry().intersected(area);
        QWidget* apply = form_->btnChangeLabelAndTimer->Widget();
        ASSERT_TRUE(apply->isVisible());
        const QRect button(apply->mapTo(frame, QPoint(0, 0)), apply->size());
        EXPECT_TRUE(QRect(QPoint(0, 0), shown.size()).contains(button))
            << "Apply at " << button.x() << "," << button.y() << " " << button.width() << "x"
            << button.height() << " in a window shown " << shown.width() << "x" << shown.height();
        const QRect close(form_->btnClose->Widget()->mapTo(frame, QPoint(0, 0)),
                          form_->btnClose->Widget()->size());
        EXPECT_TRUE(QRect(QPoint(0, 0), shown.size()).contains(close));
        EXPECT_TRUE(host_.Window()->grab().toImage().save(shot));
    }

    // The refusals of Apply: the level dropped with the window open (before the press) or while
    // its question waits; a log-out or a lower login. The labels, in the timers and stored,
    // stay, and the label boxes are read-only again.
    void ExpectApplyRefused(int shownFor, const std::vector<int>& drops, const std::string& refusal)
    {
        const std::string question = "Proceed to do changes on Label Description And Preset Timer?";
        const std::string stored = StoredLabel1();
        const AnsiString inForce = timers_.TimerLabel[0];
        for (const bool inTheBox : {false, true}) {
            for (const int drop : drops) {
                SCOPED_TRACE(std::string(inTheBox ? "in the box" : "before the press") +
                             ", level " + std::to_string(drop));
                Login(shownFor);
                Minimise();
                Restore();
                ASSERT_TRUE(form_->btnChangeLabelAndTimer->Visible());
                unsigned short f2 = 0x71;
                form_->chkAllowChangeModuleTimerLabelsKeyUp(nullptr, f2, {});
                ASSERT_FALSE(form_->edtLabel[0]->ReadOnly());
                form_->edtLabel[0]->setText("Pressed by " + std::to_string(drop));
                dialogs_.clear();
                dialogs_.answer(vcl::IDYES);
                std::optional<LoginDropAtBox> box;
                if (inTheBox)
                    box.emplace(question, [&] { Login(drop); });
                else
                    Login(drop);
                form_->btnChangeLabelAndTimer->Click();
                const std::vector<std::string> want =
                    inTheBox ? std::vector<std::string>{question, refusal}
                             : std::vector<std::string>{refusal};
                EXPECT_EQ(Boxes(), want);
                if (box) EXPECT_TRUE(box->Dropped());
                EXPECT_EQ(timers_.TimerLabel[0], inForce);
                EXPECT_EQ(StoredLabel1(), stored);
                EXPECT_TRUE(form_->edtLabel[0]->ReadOnly());
            }
        }
        // Held at Apply's level until the box returns, the press stores the label.
        Login(10);
        Minimise();
        Restore();
        form_->edtLabel[0]->setText("Kept");
        dialogs_.clear();
        dialogs_.answer(vcl::IDYES);
        form_->btnChangeLabelAndTimer->Click();
        EXPECT_EQ(Boxes(), std::vector<std::string>{question});
        EXPECT_EQ(StoredLabel1(), "Kept");
    }

    vcl::ScriptedDialogs dialogs_;
    TGlobalVariable global_;
    CModuleTimer timers_;
    vcl::TForm host_{nullptr};
    TfrmModuleTimer* form_ = nullptr;
};

}  // namespace kvtest
