#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace vcl;

// A painted control that writes down what reaches it.
template <class Base>
class TProbe : public Base {
public:
    explicit TProbe(TComponent* owner) : Base(owner) { this->AutoParent(); }
    std::vector<std::string> heard;
    bool swallowReturn = false;

protected:
    void MouseEnter() override { heard.push_back("enter"); }
    void MouseLeave() override { heard.push_back("leave"); }
    void MouseDown(TMouseButton b, TShiftState, int x, int y) override
    {
        heard.push_back("down " + std::to_string(int(b)) + " " + std::to_string(x) + "," +
                        std::to_string(y));
    }
    void MouseUp(TMouseButton, TShiftState, int, int) override { heard.push_back("up"); }
    void DoEnter() override { heard.push_back("focus"); }
    void DoExit() override { heard.push_back("blur"); }
    void KeyDown(unsigned short& key, TShiftState) override
    {
        heard.push_back("key " + std::to_string(key));
        if (swallowReturn && key == VK_RETURN) key = 0;
    }
    void FontChanged() override { heard.push_back("font"); }
};

// A parent widget that counts the keys passed up to it.
class KeyRecorder : public QWidget {
public:
    int keys = 0;

protected:
    void keyPressEvent(QKeyEvent*) override { ++keys; }
};

void Send(TControl& c, QEvent&& e) { QCoreApplication::sendEvent(c.Widget(), &e); }

void Button(TControl& c, QEvent::Type type, Qt::MouseButton button)
{
    Send(c,
         QMouseEvent(type, QPointF(3, 4), QPointF(3, 4), QPointF(3, 4), button,
                     type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier));
}

TEST(PaintedControl, TheMouseFocusKeysAndFontReachItsMethodsAfterItsEvents)
{
    TProbe<TCustomControl> c(nullptr);
    c.OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) {
        c.heard.push_back("OnMouseDown");
    };
    c.OnKeyDown = [&](TObject*, unsigned short&, TShiftState) { c.heard.push_back("OnKeyDown"); };
    Send(c, QEnterEvent(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1)));
    Button(c, QEvent::MouseButtonPress, Qt::RightButton);
    Button(c, QEvent::MouseButtonRelease, Qt::RightButton);
    Button(c, QEvent::MouseButtonDblClick, Qt::LeftButton);  // a press too
    Send(c, QEvent(QEvent::Leave));
    Send(c, QFocusEvent(QEvent::FocusIn));
    Send(c, QKeyEvent(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier));
    Send(c, QFocusEvent(QEvent::FocusOut));
    c.Font()->setHeight(-20);
    const std::vector<std::string> expected = {
        "enter", "OnMouseDown", "down 1 3,4", "up",   "down 0 3,4",
        "leave", "focus",       "key 113",    "blur", "font",
    };
    std::vector<std::string> heard = c.heard;
    heard.erase(std::remove(heard.begin(), heard.end(), "OnKeyDown"), heard.end());
    EXPECT_EQ(heard, expected);

    // A key the control sets to 0 is swallowed: it goes no further up to the parent.
    KeyRecorder parent;
    c.Widget()->setParent(&parent);
    Send(c, QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
    EXPECT_EQ(parent.keys, 1);
    c.swallowReturn = true;
    Send(c, QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
    EXPECT_EQ(parent.keys, 1);
    c.Widget()->setParent(nullptr);
}

TEST(PaintedControl, OnlyTheCustomKindTakesTheFocus)
{
    TProbe<TCustomControl> custom(nullptr);
    TProbe<TGraphicControl> graphic(nullptr);
    EXPECT_TRUE(custom.TabStop());
    EXPECT_EQ(custom.Widget()->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(graphic.Widget()->focusPolicy(), Qt::NoFocus);
}

class TDrawn : public TGraphicControl {
public:
    explicit TDrawn(TComponent* owner) : TGraphicControl(owner) { AutoParent(); }
};

// OnPaint draws on the canvas; outside a paint the canvas draws nothing but still measures in
// the control's font.
TEST(PaintedControl, PaintsOnItsCanvasInItsFont)
{
    TDrawn c(nullptr);
    c.SetBounds(0, 0, 20, 20);
    int paints = 0;
    c.OnPaint = [&](TObject* sender) {
        EXPECT_EQ(sender, &c);
        ++paints;
        c.Canvas()->Brush()->setColor(clRed);
        c.Canvas()->FillRect(Rect(0, 0, 10, 10));
    };
    const QImage shot = c.Widget()->grab().toImage();
    EXPECT_GE(paints, 1);
    EXPECT_EQ(shot.pixel(2, 2) & RGB_MASK, qRgb(255, 0, 0) & RGB_MASK);
    EXPECT_NE(shot.pixel(15, 15) & RGB_MASK, qRgb(255, 0, 0) & RGB_MASK);

    c.Font()->setHeight(-30);
    c.Font()->setStyle(fsBold);
    const QFontMetrics metrics(c.Widget()->font());
    EXPECT_EQ(c.Canvas()->TextWidth("Close Form"), metrics.horizontalAdvance("Close Form"));
    EXPECT_EQ(c.Canvas()->TextHeight("Close Form"), metrics.height());
    c.Canvas()->Font()->setStyle(0);  // the canvas's own style wins from then on
    QFont plain = c.Widget()->font();
    plain.setBold(false);
    EXPECT_EQ(c.Canvas()->TextWidth("Close Form"),
              QFontMetrics(plain).horizontalAdvance("Close Form"));
}

TEST(Bitmap, ASectionIsClippedAndATransparentOneLeavesItsBottomLeftColourOut)
{
    QImage strip(6, 2, QImage::Format_RGB32);
    strip.fill(qRgb(0, 0, 255));
    strip.setPixel(3, 1, qRgb(0, 255, 0));  // bottom-left of the part from x 3
    TBitmap whole;
    whole.setImage(strip);
    TBitmap part;
    int changes = 0;
    part.OnChange = [&](TObject*) { ++changes; };
    part.AssignSection(&whole, Rect(3, 0, 9, 5));  // reaches past the strip: clipped
    EXPECT_EQ(part.Width(), 3);
    EXPECT_EQ(part.Height(), 2);
    EXPECT_EQ(part.TransparentColor(), TColor(0x00FF00));
    EXPECT_FALSE(part.Transparent());
    EXPECT_EQ(&part.DrawnImage(), &part.Image());

    part.setTransparent(true);
    EXPECT_EQ(changes, 2);
    const QImage drawn = part.DrawnImage();
    EXPECT_EQ(qAlpha(drawn.pixel(0, 1)), 0);    // the green key
    EXPECT_EQ(qAlpha(drawn.pixel(1, 1)), 255);  // the rest stays
    EXPECT_EQ(drawn.pixel(1, 0) & RGB_MASK, qRgb(0, 0, 255) & RGB_MASK);

    part.AssignSection(&whole, Rect(7, 0, 9, 2));  // nothing of the strip left
    EXPECT_TRUE(part.Empty());
    part.AssignSection(nullptr, Rect(0, 0, 1, 1));
    EXPECT_TRUE(part.Empty());
}

}  // namespace
