#include "platform/rtl/Exceptions.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QRadioButton>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace vcl;

QImage Render(TControl* c) { return c->Widget()->grab().toImage(); }

TColor PixelOf(const QImage& img, int x, int y)
{
    const QRgb p = img.pixel(x, y);
    return TColor(qRed(p) | (qGreen(p) << 8) | (qBlue(p) << 16));
}

void Mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    const QPointF local(at);
    QMouseEvent e(type, local, w->mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// The mouse at a screen point, over a widget that may move under it.
void MouseAt(QWidget* w, QEvent::Type type, QPoint global, Qt::MouseButtons buttons)
{
    const QPointF local(w->mapFromGlobal(global));
    QMouseEvent e(type, local, QPointF(global), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

void ClickWidget(QWidget* w)
{
    const QPoint mid(w->width() / 2, w->height() / 2);
    Mouse(w, QEvent::MouseButtonPress, mid, Qt::LeftButton);
    Mouse(w, QEvent::MouseButtonRelease, mid, Qt::NoButton);
}

TEST(Bevel, PropertiesReadBackAndDraw)
{
    TForm form(nullptr);
    auto* bvl = new TBevel(&form);
    bvl->SetBounds(0, 0, 40, 20);
    EXPECT_EQ(bvl->Shape(), bsBox);
    EXPECT_EQ(bvl->Style(), bsLowered);
    struct Case {
        TBevelShape shape;
        TBevelStyle style;
        QPoint shadowAt;  // a pixel drawn in the shadow colour
    };
    const Case cases[] = {
        {bsBox, bsLowered, {0, 10}},      {bsBox, bsRaised, {39, 10}},
        {bsTopLine, bsLowered, {20, 0}},  {bsBottomLine, bsRaised, {20, 19}},
        {bsLeftLine, bsLowered, {0, 10}}, {bsRightLine, bsRaised, {39, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.shape) * 10 + int(c.style));
        bvl->setShape(c.shape);
        bvl->setStyle(c.style);
        EXPECT_EQ(bvl->Shape(), c.shape);
        EXPECT_EQ(bvl->Style(), c.style);
        EXPECT_EQ(PixelOf(Render(bvl), c.shadowAt.x(), c.shadowAt.y()), 0xA0A0A0);
    }
}

TEST(Shape, BrushAndPenReadBackAndPaint)
{
    TForm form(nullptr);
    auto* shp = new TShape(&form);
    shp->SetBounds(0, 0, 40, 20);
    shp->Brush()->setColor(clLime);
    shp->Pen()->setColor(clRed);
    shp->Pen()->setWidth(2);
    EXPECT_EQ(shp->Brush()->Color(), clLime);
    EXPECT_EQ(shp->Pen()->Color(), clRed);
    EXPECT_EQ(shp->Pen()->Width(), 2);
    shp->Pen()->setWidth(0);
    EXPECT_EQ(shp->Pen()->Width(), 1);  // a pen is at least one pixel wide

    QImage img = Render(shp);
    EXPECT_EQ(PixelOf(img, 20, 10), clLime);  // filled by the brush
    EXPECT_EQ(PixelOf(img, 0, 10), clRed);    // outlined by the pen

    shp->setShape(stCircle);  // the smaller side, in the middle
    EXPECT_EQ(shp->Shape(), stCircle);
    img = Render(shp);
    EXPECT_EQ(PixelOf(img, 20, 10), clLime);
    EXPECT_NE(PixelOf(img, 2, 10), clLime);  // left of the circle
    shp->Brush()->setColor(clBlue);          // setting the brush repaints
    EXPECT_EQ(PixelOf(Render(shp), 20, 10), clBlue);
}

class ImageTest : public ::testing::Test {
protected:
    // A 4x2 bitmap: white with a blue pixel at (1, 0); bottom-left is white.
    void SetUp() override
    {
        QImage img(4, 2, QImage::Format_RGB32);
        img.fill(Qt::white);
        img.setPixel(1, 0, qRgb(0, 0, 255));
        ASSERT_TRUE(img.save("pic.bmp", "BMP"));
    }
};

TEST_F(ImageTest, PicturePlacementReadsBack)
{
    TForm form(nullptr);
    auto* img = new TImage(&form);
    img->SetBounds(0, 0, 40, 20);
    img->Picture()->LoadFromFile("pic.bmp");
    EXPECT_EQ(img->Picture()->Width(), 4);
    EXPECT_EQ(img->Picture()->Bitmap()->Pixel(1, 0), clBlue);
    struct Case {
        bool stretch, proportional, center;
        TRect dest;
    };
    const Case cases[] = {
        {false, false, false, Rect(0, 0, 4, 2)},
        {false, false, true, Rect(18, 9, 22, 11)},
        {true, false, false, Rect(0, 0, 40, 20)},
        {false, true, false, Rect(0, 0, 4, 2)},   // Proportional alone never enlarges
        {true, true, false, Rect(0, 0, 40, 20)},  // 4:2 fits 40:20 exactly
        {true, true, true, Rect(0, 0, 40, 20)},
    };
    for (const Case& c : cases) {
        img->setStretch(c.stretch);
        img->setProportional(c.proportional);
        img->setCenter(c.center);
        EXPECT_EQ(img->Stretch(), c.stretch);
        EXPECT_EQ(img->Proportional(), c.proportional);
        EXPECT_EQ(img->Center(), c.center);
        EXPECT_EQ(img->DestRect(), c.dest);
    }
    img->setHeight(10);  // proportional: 40:10 is wider than 4:2, so height rules
    EXPECT_EQ(img->DestRect(), Rect(10, 0, 30, 10));
}

TEST_F(ImageTest, TransparentLeavesTheBottomLeftColourUndrawn)
{
    TForm form(nullptr);
    form.setColor(clRed);
    auto* img = new TImage(&form);
    img->SetBounds(0, 0, 4, 2);
    img->Picture()->LoadFromFile("pic.bmp");
    EXPECT_EQ(PixelOf(Render(img), 0, 0), clWhite);
    img->setTransparent(true);
    EXPECT_TRUE(img->Transparent());
    const QImage shown = Render(img);
    EXPECT_NE(PixelOf(shown, 0, 0), clWhite);  // the white is gone: the background shows
    EXPECT_EQ(PixelOf(shown, 1, 0), clBlue);
}

TEST_F(ImageTest, BadFilesRaiseAndKeepThePicture)
{
    TForm form(nullptr);
    auto* img = new TImage(&form);
    img->Picture()->LoadFromFile("pic.bmp");
    QFile bad("bad.bmp");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("BM not really a bitmap");
    bad.close();
    EXPECT_THROW(img->Picture()->LoadFromFile("bad.bmp"), EInvalidGraphic);
    EXPECT_THROW(img->Picture()->LoadFromFile("missing.png"), EFOpenError);
    EXPECT_EQ(img->Picture()->Width(), 4);  // unchanged
    int clicks = 0;
    img->OnClick = [&](TObject*) { ++clicks; };
    ClickWidget(img->Widget());
    EXPECT_EQ(clicks, 1);
}

TEST(RadioGroup, ItemIndexItemsColumnsAndClicks)
{
    TForm form(nullptr);
    auto* grp = new TRadioGroup(&form);
    grp->setCaption("Mode");
    std::vector<int> clicks;
    grp->OnClick = [&](TObject*) { clicks.push_back(grp->ItemIndex()); };
    grp->Items()->Assign({"Sort", "Tape", "Tube", "Tray"});
    EXPECT_EQ(grp->ItemIndex(), -1);

    struct Step {
        const char* what;
        std::function<void()> act;
        int index;
        std::vector<int> clicks;
    };
    const Step steps[] = {
        {"from code: clicks", [&] { grp->setItemIndex(2); }, 2, {2}},
        {"same index: no click", [&] { grp->setItemIndex(2); }, 2, {2}},
        {"beyond the items: the last", [&] { grp->setItemIndex(9); }, 3, {2, 3}},
        {"operator picks one",
         [&] { static_cast<QRadioButton*>(grp->Buttons(0))->click(); },
         0,
         {2, 3, 0}},
        {"operator clicks the checked one: nothing",
         [&] { static_cast<QRadioButton*>(grp->Buttons(0))->click(); },
         0,
         {2, 3, 0}},
        {"-1 unchecks all quietly", [&] { grp->setItemIndex(-1); }, -1, {2, 3, 0}},
        {"back to one", [&] { grp->setItemIndex(3); }, 3, {2, 3, 0, 3}},
        {"items shrink: index held below, quietly",
         [&] { grp->Items()->Delete(3); },
         2,
         {2, 3, 0, 3}},
        {"items change: index kept",
         [&] { grp->Items()->setStrings(0, "Sort only"); },
         2,
         {2, 3, 0, 3}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(grp->ItemIndex(), s.index);
        EXPECT_EQ(clicks, s.clicks);
        for (int i = 0; i < grp->Items()->Count(); ++i) {
            EXPECT_EQ(static_cast<QRadioButton*>(grp->Buttons(i))->isChecked(), i == s.index);
        }
    }
    EXPECT_EQ(static_cast<QRadioButton*>(grp->Buttons(0))->text(), "Sort only");
    EXPECT_EQ(grp->Buttons(3), nullptr);

    // Columns fill column by column: 3 items in 2 columns are 2 + 1.
    grp->setColumns(2);
    EXPECT_EQ(grp->Columns(), 2);
    form.Show();
    grp->SetBounds(0, 0, 200, 100);
    QCoreApplication::processEvents();
    EXPECT_EQ(grp->Buttons(0)->x(), grp->Buttons(1)->x());
    EXPECT_LT(grp->Buttons(0)->x(), grp->Buttons(2)->x());
    grp->setColumns(0);
    EXPECT_EQ(grp->Columns(), 1);
}

// A left panel, the splitter and a right panel, each aligned as a form designs them.
struct SplitterForm {
    TForm form{nullptr};
    TPanel* left = new TPanel(&form);
    TSplitter* spl = new TSplitter(&form);
    TPanel* right = new TPanel(&form);
    int moved = 0;
    explicit SplitterForm(TAlign splitterAlign = alLeft)
    {
        form.setClientWidth(400);
        form.setClientHeight(200);
        left->SetBounds(0, 0, 100, 200);
        left->setAlign(alLeft);
        right->SetBounds(103, 0, 200, 200);
        right->setAlign(splitterAlign == alRight ? alRight : alClient);
        spl->SetBounds(100, 0, 3, 200);
        spl->setAlign(splitterAlign);
        spl->OnMoved = [this](TObject*) { ++moved; };
    }
    void Drag(int dx)
    {
        QWidget* w = spl->Widget();
        const QPoint start = w->mapToGlobal(QPoint(1, 50));
        MouseAt(w, QEvent::MouseButtonPress, start, Qt::LeftButton);
        MouseAt(w, QEvent::MouseMove, start + QPoint(dx / 2, 0), Qt::LeftButton);
        MouseAt(w, QEvent::MouseMove, start + QPoint(dx, 0), Qt::LeftButton);
        MouseAt(w, QEvent::MouseButtonRelease, start + QPoint(dx, 0), Qt::NoButton);
    }
};

TEST(Splitter, DragResizesTheNeighbourWithinMinSize)
{
    SplitterForm f;
    EXPECT_EQ(f.spl->Align(), alLeft);  // as a new splitter is
    EXPECT_EQ(f.spl->ResizeControl(), f.left);
    f.Drag(40);
    EXPECT_EQ(f.left->Width(), 140);
    EXPECT_EQ(f.spl->Left(), 140);  // the alignment moved it along
    EXPECT_EQ(f.right->Left(), 143);
    EXPECT_EQ(f.moved, 1);  // once per drag

    f.spl->setMinSize(50);
    EXPECT_EQ(f.spl->MinSize(), 50);
    f.Drag(-200);
    EXPECT_EQ(f.left->Width(), 50);
    EXPECT_EQ(f.moved, 2);

    // OnCanResize changes or refuses the new size.
    f.spl->OnCanResize = [](TObject*, int& size, bool& accept) {
        if (size > 80) accept = false;
        size = size / 10 * 10;
    };
    f.Drag(25);
    EXPECT_EQ(f.left->Width(), 70);
    f.Drag(100);
    EXPECT_EQ(f.left->Width(), 70);
    EXPECT_EQ(f.moved, 3);  // the refused drag resized nothing

    // A click without a move is no move.
    Mouse(f.spl->Widget(), QEvent::MouseButtonPress, {1, 5}, Qt::LeftButton);
    Mouse(f.spl->Widget(), QEvent::MouseButtonRelease, {1, 5}, Qt::NoButton);
    EXPECT_EQ(f.moved, 3);
}

// The control is found by alignment, not by whatever lies next to the splitter.
TEST(Splitter, ItsAlignNamesTheControlItResizes)
{
    SplitterForm right(alRight);  // right panel and splitter at the right edge
    EXPECT_EQ(right.right->Left(), 200);
    EXPECT_EQ(right.spl->Left(), 197);
    EXPECT_EQ(right.spl->ResizeControl(), right.right);
    right.Drag(-30);  // dragged left: the right panel widens
    EXPECT_EQ(right.right->Width(), 230);
    EXPECT_EQ(right.right->Left(), 170);
    EXPECT_EQ(right.spl->Left(), 167);
    EXPECT_EQ(right.moved, 1);

    SplitterForm unaligned(alNone);  // touching the left panel, but aligned as nothing
    EXPECT_EQ(unaligned.spl->ResizeControl(), nullptr);
    unaligned.Drag(20);
    EXPECT_EQ(unaligned.left->Width(), 100);
    EXPECT_EQ(unaligned.moved, 0);

    SplitterForm left;
    left.left->setAlign(alNone);  // its neighbour no longer aligned as it is
    EXPECT_EQ(left.spl->ResizeControl(), nullptr);
    delete left.left;
    EXPECT_EQ(left.spl->ResizeControl(), nullptr);
}

}  // namespace
