#include "platform/vcl/Buttons.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace {

using namespace vcl;

// A left click of the operator's on a widget.
void ClickWidget(QWidget* w)
{
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    const QPointF global = w->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    QCoreApplication::sendEvent(w, &release);
}

struct SpeedButtons {
    TForm form{nullptr};
    TSpeedButton* a = new TSpeedButton(&form);
    TSpeedButton* b = new TSpeedButton(&form);
    TSpeedButton* loose = new TSpeedButton(&form);
    int clicksA = 0, clicksB = 0;
    SpeedButtons()
    {
        a->SetBounds(0, 0, 40, 22);
        b->SetBounds(40, 0, 40, 22);
        a->setGroupIndex(1);
        b->setGroupIndex(1);
        a->OnClick = [this](TObject*) { ++clicksA; };
        b->OnClick = [this](TObject*) { ++clicksB; };
    }
};

TEST(SpeedButton, PropertiesReadBack)
{
    TForm form(nullptr);
    auto* btn = new TSpeedButton(&form);
    btn->setCaption("Tape");
    btn->setFlat(true);
    btn->setGroupIndex(3);
    btn->setAllowAllUp(true);
    btn->setDown(true);
    btn->setLayout(blGlyphTop);
    EXPECT_EQ(btn->Caption(), "Tape");
    EXPECT_TRUE(btn->Flat());
    EXPECT_TRUE(static_cast<QToolButton*>(btn->Widget())->autoRaise());
    EXPECT_EQ(btn->GroupIndex(), 3);
    EXPECT_TRUE(btn->AllowAllUp());
    EXPECT_TRUE(btn->Down());
    EXPECT_TRUE(static_cast<QToolButton*>(btn->Widget())->isChecked());
    EXPECT_EQ(btn->Layout(), blGlyphTop);
    EXPECT_EQ(static_cast<QToolButton*>(btn->Widget())->text(), "Tape");
    EXPECT_TRUE(btn->Glyph()->Empty());
}

// Each step: what is done, then Down of a, b and the clicks of a, b so far.
TEST(SpeedButton, GroupRulesAndEvents)
{
    struct Step {
        const char* what;
        std::function<void(SpeedButtons&)> act;
        bool aDown, bDown;
        int clicksA, clicksB;
    };
    const Step steps[] = {
        {"a down from code: no click", [](SpeedButtons& s) { s.a->setDown(true); }, true, false, 0,
         0},
        {"b down from code releases a", [](SpeedButtons& s) { s.b->setDown(true); }, false, true, 0,
         0},
        {"b up from code refused without AllowAllUp", [](SpeedButtons& s) { s.b->setDown(false); },
         false, true, 0, 0},
        {"operator clicks a", [](SpeedButtons& s) { ClickWidget(s.a->Widget()); }, true, false, 1,
         0},
        {"operator clicks a again: stays down, clicks",
         [](SpeedButtons& s) { ClickWidget(s.a->Widget()); }, true, false, 2, 0},
        {"Click() from code only fires", [](SpeedButtons& s) { s.b->Click(); }, true, false, 2, 1},
        {"AllowAllUp on a reaches b", [](SpeedButtons& s) { s.a->setAllowAllUp(true); }, true,
         false, 2, 1},
        {"operator clicks a: now up", [](SpeedButtons& s) { ClickWidget(s.a->Widget()); }, false,
         false, 3, 1},
        {"b can go up from code now",
         [](SpeedButtons& s) {
             s.b->setDown(true);
             s.b->setDown(false);
         },
         false, false, 3, 1},
    };
    SpeedButtons s;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act(s);
        EXPECT_EQ(s.a->Down(), step.aDown);
        EXPECT_EQ(s.b->Down(), step.bDown);
        EXPECT_EQ(static_cast<QToolButton*>(s.a->Widget())->isChecked(), step.aDown);
        EXPECT_EQ(s.clicksA, step.clicksA);
        EXPECT_EQ(s.clicksB, step.clicksB);
    }
    EXPECT_TRUE(s.b->AllowAllUp());
}

TEST(SpeedButton, UngroupedNeverStaysDownAndOtherParentsAreOtherGroups)
{
    SpeedButtons s;
    int clicks = 0;
    s.loose->OnClick = [&](TObject*) { ++clicks; };
    s.loose->setDown(true);
    EXPECT_FALSE(s.loose->Down());
    ClickWidget(s.loose->Widget());
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(s.loose->Down());

    auto* panelButton = new TSpeedButton(&s.form);
    auto* other = new TForm(&s.form);
    panelButton->setParent(other);
    panelButton->setGroupIndex(1);
    s.a->setDown(true);
    panelButton->setDown(true);
    EXPECT_TRUE(s.a->Down());  // same index, another parent: another group
    EXPECT_TRUE(panelButton->Down());
}

TEST(SpeedButton, GlyphFromFile)
{
    const std::string file = "glyph.png";
    QImage img(12, 10, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(QString::fromStdString(file)));
    TForm form(nullptr);
    auto* btn = new TSpeedButton(&form);
    btn->Glyph()->LoadFromFile(file);
    EXPECT_EQ(btn->Glyph()->Width(), 12);
    EXPECT_EQ(btn->Glyph()->Height(), 10);
    auto* tool = static_cast<QToolButton*>(btn->Widget());
    EXPECT_FALSE(tool->icon().isNull());
    EXPECT_EQ(tool->toolButtonStyle(), Qt::ToolButtonIconOnly);
    btn->setCaption("Go");
    EXPECT_EQ(tool->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
}

TEST(StaticText, PropertiesReadBackAndClick)
{
    TForm form(nullptr);
    auto* txt = new TStaticText(&form);
    int clicks = 0;
    txt->OnClick = [&](TObject*) { ++clicks; };
    auto* label = static_cast<QLabel*>(txt->Widget());

    txt->setCaption("&Lot && Bin");
    EXPECT_EQ(txt->Caption(), "&Lot && Bin");
    EXPECT_EQ(label->text(), "Lot & Bin");
    txt->setShowAccelChar(false);
    EXPECT_EQ(label->text(), "&Lot && Bin");
    txt->setAlignment(taRightJustify);
    EXPECT_EQ(txt->Alignment(), taRightJustify);
    EXPECT_TRUE(label->alignment() & Qt::AlignRight);
    txt->setBorderStyle(sbsSunken);
    EXPECT_EQ(txt->BorderStyle(), sbsSunken);
    EXPECT_EQ(label->frameShadow(), QFrame::Sunken);

    txt->setAutoSize(false);
    txt->SetBounds(10, 10, 200, 30);
    txt->setCaption("a much longer caption than before");
    EXPECT_EQ(txt->Width(), 200);  // AutoSize off: the bounds hold
    txt->setAutoSize(true);
    EXPECT_NE(txt->Width(), 200);

    EXPECT_EQ(clicks, 0);  // nothing set from code clicks
    ClickWidget(txt->Widget());
    EXPECT_EQ(clicks, 1);
}

}  // namespace
