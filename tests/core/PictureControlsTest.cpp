#include "core/GButton.h"
#include "core/GImage.h"
#include "core/WButton.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>

#include <vector>

namespace {

const QRgb kKey = qRgb(255, 0, 255);  // each frame's bottom-left pixel: left out when drawn
const QRgb kFaces[] = {qRgb(200, 30, 30), qRgb(30, 160, 30), qRgb(30, 30, 200), qRgb(220, 200, 20),
                       qRgb(20, 200, 200)};

// A strip of square frames, each a face colour inside a key-coloured ring of two pixels, with a
// dot of the next face's colour so that no two frames match by accident.
QImage MakeStrip(int frames, int size)
{
    QImage strip(frames * size, size, QImage::Format_RGB32);
    for (int f = 0; f < frames; ++f)
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const bool ring = x < 2 || y < 2 || x >= size - 2 || y >= size - 2;
                const bool dot = x == size / 2 && y == size / 2;
                strip.setPixel(f * size + x, y,
                               ring  ? kKey
                               : dot ? kFaces[(f + 1) % 5]
                                     : kFaces[f % 5]);
            }
    return strip;
}

// The controls take their strips as the layer's bitmaps.
template <class C>
void SetPicture(C& control, const QImage& image)
{
    vcl::TBitmap bitmap;
    bitmap.setImage(image);
    control.setPicture(bitmap);
}

QPoint Q(vcl::TPoint p) { return QPoint(p.X, p.Y); }

QImage Grab(vcl::TControl& control) { return control.Widget()->grab().toImage(); }

// Every pixel of frame f of strip drawn with its top-left corner at `at` in the grab: the ring is
// left out, the rest is the frame's.
void ExpectFrameAt(const QImage& shot, const QImage& strip, int f, QPoint at)
{
    const int size = strip.height();
    int wrong = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const QRgb want = strip.pixel(f * size + x, y);
            const QRgb got = shot.pixel(at.x() + x, at.y() + y) & RGB_MASK;
            if (want == kKey ? got == (kKey & RGB_MASK) : got != (want & RGB_MASK)) ++wrong;
        }
    EXPECT_EQ(wrong, 0) << "frame " << f << " at " << at.x() << "," << at.y();
}

void Send(vcl::TControl& control, QEvent&& event)
{
    QCoreApplication::sendEvent(control.Widget(), &event);
}

void Enter(vcl::TControl& c) { Send(c, QEnterEvent(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5))); }

void Press(vcl::TControl& c, QEvent::Type type = QEvent::MouseButtonPress)
{
    Send(c, QMouseEvent(type, QPointF(5, 5), QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                        Qt::NoModifier));
}

TEST(PictureControls, FramesAreCountedFromSquareStrips)
{
    struct Case {
        int width, height, buttonFrames, imageFrames;
    };
    const Case cases[] = {
        {100, 25, 4, 4}, {125, 25, 1, 5},  // more than four frames: one for the buttons
        {100, 30, 3, 3},                   // frames not square: the stored count stays
        {20, 25, 1, 1},  {30, 25, 1, 1},  {50, 25, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        QImage strip(c.width, c.height, QImage::Format_RGB32);
        strip.fill(Qt::red);
        TgButton g(nullptr);
        TwButton w(nullptr);
        TgImage image(nullptr);
        g.setNoPic(3);
        w.setNoPic(3);
        image.setNoPic(3);
        SetPicture(g, strip);
        SetPicture(w, strip);
        SetPicture(image, strip);
        EXPECT_EQ(g.NoPic(), c.buttonFrames);
        EXPECT_EQ(w.NoPic(), c.buttonFrames);
        EXPECT_EQ(image.NoPic(), c.imageFrames);
    }
    TgButton g(nullptr);
    g.setNoPic(3);
    SetPicture(g, QImage());
    EXPECT_EQ(g.NoPic(), 3);  // an empty picture keeps the count
}

TEST(PictureControls, FrameCountBelowOneIsTakenAsOne)
{
    TwButton w(nullptr);
    TgImage image(nullptr);
    SetPicture(w, MakeStrip(4, 24));
    SetPicture(image, MakeStrip(4, 24));
    w.SetBounds(0, 0, 40, 30);
    image.SetBounds(0, 0, 40, 30);
    w.setNoPic(0);
    image.setNoPic(-2);
    EXPECT_EQ(w.NoPic(), 1);
    EXPECT_EQ(image.NoPic(), 1);
    Grab(w);  // painting divides by the count
    Grab(image);
}

// The screenshot of each state shows that state's frame, with its key colour left out.
TEST(PictureControls, WButtonDrawsTheFrameOfEachState)
{
    const QImage strip = MakeStrip(4, 24);
    TwButton button(nullptr);
    SetPicture(button, strip);
    button.setLayout(loRight);
    button.SetBounds(0, 0, 40, 30);
    ASSERT_EQ(button.NoPic(), 4);
    const QPoint at((40 - 24) / 2, (30 - 24) / 2);  // no caption: centred
    ASSERT_EQ(Q(button.PicturePos()), at);

    ExpectFrameAt(Grab(button), strip, 0, at);
    Enter(button);
    EXPECT_EQ(button.State(), 1);
    ExpectFrameAt(Grab(button), strip, 1, at);
    Press(button);
    EXPECT_EQ(button.State(), 2);
    const QImage pressed = Grab(button);
    ExpectFrameAt(pressed, strip, 2, at);
    EXPECT_EQ(pressed.pixel(0, 0) & RGB_MASK, qRgb(128, 128, 128) & RGB_MASK);  // pressed border
    EXPECT_EQ(pressed.pixel(39, 29) & RGB_MASK, qRgb(255, 255, 255) & RGB_MASK);
    Press(button, QEvent::MouseButtonRelease);
    EXPECT_EQ(button.State(), 0);
    button.setEnabled(false);
    EXPECT_EQ(button.State(), 3);
    ExpectFrameAt(Grab(button), strip, 3, at);

    Enter(button);  // a disabled button ignores the mouse
    Press(button);
    EXPECT_EQ(button.State(), 3);
    button.setEnabled(true);
    EXPECT_EQ(button.State(), 0);
    ExpectFrameAt(Grab(button), strip, 0, at);
}

TEST(PictureControls, MissingFramesFallBackToTheNormalOne)
{
    const QImage strip = MakeStrip(1, 24);
    TwButton w(nullptr);
    TgButton g(nullptr);
    SetPicture(w, strip);
    SetPicture(g, strip);
    g.setPressState(psRectangle);
    for (vcl::TControl* c : std::vector<vcl::TControl*>{&w, &g}) {
        c->SetBounds(0, 0, 40, 30);
        Press(*c);
        const QImage shot = Grab(*c);
        ExpectFrameAt(shot, strip, 0, QPoint(8, 3));
        EXPECT_NE(shot.pixel(0, 0) & RGB_MASK, qRgb(128, 128, 128) & RGB_MASK);  // no border
    }
    EXPECT_EQ(w.State(), 0);  // the state itself was reset
    EXPECT_EQ(g.State(), 0);

    w.setEnabled(false);
    ExpectFrameAt(Grab(w), strip, 0, QPoint(8, 3));
}

TEST(PictureControls, GButtonPressedBorders)
{
    const QImage strip = MakeStrip(4, 24);
    const QRgb grey = qRgb(128, 128, 128) & RGB_MASK;
    const QRgb white = qRgb(255, 255, 255) & RGB_MASK;
    struct Case {
        TPressState style;
        bool corners;  // the outline passes through the control's corners
        bool edges;    // and through the middle of its edges
    };
    const Case cases[] = {
        {psNone, false, false},
        {psRectangle, true, true},
        {psRoundRect, false, true},
        {psEllipse, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.style));
        TgButton g(nullptr);
        SetPicture(g, strip);
        g.setPressState(c.style);
        g.SetBounds(0, 0, 40, 30);
        Press(g);
        const QImage shot = Grab(g);
        ExpectFrameAt(shot, strip, 2, QPoint(8, 3));
        EXPECT_EQ((shot.pixel(0, 0) & RGB_MASK) == grey, c.corners);
        EXPECT_EQ((shot.pixel(20, 0) & RGB_MASK) == grey, c.edges);
        EXPECT_EQ((shot.pixel(20, 29) & RGB_MASK) == white, c.edges);
    }
}

TEST(PictureControls, WButtonFitsPictureAndCaption)
{
    TwButton button(nullptr);
    SetPicture(button, MakeStrip(4, 24));
    button.setCaption("Close Form");
    const QFontMetrics metrics(button.Widget()->font());
    const int tw = metrics.horizontalAdvance("Close Form");
    const int th = metrics.height();

    button.setLayout(loRight);
    button.setAutoResize(true);
    EXPECT_EQ(button.Width(), 24 + tw + 4);  // a caption 60 pixels wide gives 88
    EXPECT_EQ(button.Height(), std::max(24, th) + 4);
    EXPECT_EQ(Q(button.PicturePos()), QPoint(2, (button.Height() - 24) / 2));
    EXPECT_EQ(Q(button.CaptionPos()), QPoint(2 + 24, (button.Height() - th) / 2));

    button.setLayout(loTop);
    EXPECT_EQ(button.Width(), std::max(24, tw) + 4);
    EXPECT_EQ(button.Height(), 24 + th + 4);
    EXPECT_EQ(Q(button.CaptionPos()), QPoint((button.Width() - tw) / 2, 2));
    EXPECT_EQ(Q(button.PicturePos()), QPoint((button.Width() - 24) / 2, 2 + th));
    ExpectFrameAt(Grab(button), button.Picture().Image(), 0, Q(button.PicturePos()));

    const int before = button.Height();
    button.Font()->setSize(button.Font()->Size() * 3);  // the caption grows: the button follows
    EXPECT_EQ(button.Height(), 24 + QFontMetrics(button.Widget()->font()).height() + 4);
    EXPECT_GT(button.Height(), before);
}

TEST(PictureControls, WButtonClicksOnReleaseAndOnReturn)
{
    TwButton button(nullptr);
    SetPicture(button, MakeStrip(4, 24));
    button.SetBounds(0, 0, 40, 30);
    int clicks = 0;
    button.OnClick = [&](vcl::TObject* sender) {
        EXPECT_EQ(sender, &button);
        ++clicks;
    };
    EXPECT_TRUE(button.TabStop());
    EXPECT_EQ(button.Widget()->focusPolicy(), Qt::StrongFocus);

    Press(button);
    EXPECT_EQ(clicks, 0);
    Press(button, QEvent::MouseButtonRelease);
    EXPECT_EQ(clicks, 1);

    Send(button, QFocusEvent(QEvent::FocusIn));
    const QImage focused = Grab(button);
    EXPECT_EQ(focused.pixel(20, 0) & RGB_MASK, qRgb(128, 128, 128) & RGB_MASK);  // focus border
    Send(button, QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
    Send(button, QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier));
    EXPECT_EQ(clicks, 2);  // Return only

    button.setEnabled(false);
    Send(button, QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
    EXPECT_EQ(clicks, 2);
}

TEST(PictureControls, GImageShowsTheNumberedFrame)
{
    const QImage strip = MakeStrip(5, 24);
    TgImage image(nullptr);
    SetPicture(image, strip);
    image.SetBounds(0, 0, 40, 30);
    ASSERT_EQ(image.NoPic(), 5);
    EXPECT_EQ(image.GetImageNo(), 1);
    EXPECT_FALSE(image.SetImageNo(0));
    EXPECT_FALSE(image.SetImageNo(6));
    EXPECT_EQ(image.GetImageNo(), 1);
    EXPECT_TRUE(image.SetImageNo(5));
    EXPECT_EQ(image.GetImageNo(), 5);
    ExpectFrameAt(Grab(image), strip, 4, QPoint(8, 3));

    image.setFramed(true);
    const QImage framed = Grab(image);
    EXPECT_EQ(framed.pixel(0, 0) & RGB_MASK, qRgb(128, 128, 128) & RGB_MASK);
    EXPECT_EQ(framed.pixel(39, 29) & RGB_MASK, qRgb(255, 255, 255) & RGB_MASK);

    // A frame number beyond a smaller count draws nothing (rather than pixels past the strip).
    image.setNoPic(2);
    const QImage beyond = Grab(image);
    EXPECT_NE(beyond.pixel(20, 15) & RGB_MASK, kFaces[4] & RGB_MASK);

    image.setAutoResize(true);
    EXPECT_EQ(image.Width(), strip.width() / 2);
    EXPECT_EQ(image.Height(), 24);
}

}  // namespace
