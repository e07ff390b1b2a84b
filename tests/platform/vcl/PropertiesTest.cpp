#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/platform/vcl/Pump.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenuBar>
#include <QScreen>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

namespace {

using namespace vcl;

using Rect = std::array<int, 4>;
Rect BoundsOf(const TControl& c) { return {c.Left(), c.Top(), c.Width(), c.Height()}; }

TEST(Properties, FontHeightInPixelsAndSizeInPointsAreOneProperty)
{
    const struct {
        const char* set;
        std::function<void(TFont&)> apply;
        int height, size, pixels;
    } cases[] = {
        {"height -11", [](TFont& f) { f.setHeight(-11); }, -11, 8, 11},
        {"height -13", [](TFont& f) { f.setHeight(-13); }, -13, 10, 13},
        {"height -33", [](TFont& f) { f.setHeight(-33); }, -33, 25, 33},
        {"size 8", [](TFont& f) { f.setSize(8); }, -11, 8, 11},
        {"size 10", [](TFont& f) { f.setSize(10); }, -13, 10, 13},
        {"size 18", [](TFont& f) { f.setSize(18); }, -24, 18, 24},
        // A positive height is the cell height; its size reads negative, as there.
        {"height 16", [](TFont& f) { f.setHeight(16); }, 16, -12, 16},
    };
    for (const auto& c : cases) {
        TForm form(nullptr);
        auto* label = new TLabel(&form);
        c.apply(*label->Font());
        EXPECT_EQ(label->Font()->Height(), c.height) << c.set;
        EXPECT_EQ(label->Font()->Size(), c.size) << c.set;
        EXPECT_EQ(label->Widget()->font().pixelSize(), c.pixels) << c.set;
    }
}

TEST(Properties, FontCharsetReadsBackAndASymbolFontIsNotMerged)
{
    TForm form(nullptr);
    auto* label = new TLabel(&form);
    EXPECT_EQ(label->Font()->Charset(), DEFAULT_CHARSET);
    label->Font()->setCharset(SYMBOL_CHARSET);
    EXPECT_EQ(label->Font()->Charset(), SYMBOL_CHARSET);
    // A symbol font's glyphs are its own: no other font fills in for them.
    EXPECT_TRUE(label->Widget()->font().styleStrategy() & QFont::NoFontMerging);
    EXPECT_FALSE(label->ParentFont());
}

TEST(Properties, ParentFontFollowsTheParentUntilTheControlHasItsOwn)
{
    TForm form(nullptr);
    auto* panel = new TPanel(&form);
    auto* label = new TLabel(panel);
    panel->Font()->setHeight(-20);
    EXPECT_TRUE(label->ParentFont());
    EXPECT_EQ(label->Font()->Height(), -20);
    EXPECT_EQ(label->Widget()->font().pixelSize(), 20);

    // Its own font keeps what the parent's was, whatever the parent does later.
    label->Font()->setStyle(fsBold);
    EXPECT_FALSE(label->ParentFont());
    panel->Font()->setHeight(-30);
    EXPECT_EQ(label->Font()->Height(), -20);
    EXPECT_EQ(label->Widget()->font().pixelSize(), 20);
    EXPECT_TRUE(label->Widget()->font().bold());

    label->setParentFont(true);
    EXPECT_TRUE(label->ParentFont());
    EXPECT_EQ(label->Font()->Height(), -30);
    EXPECT_EQ(label->Widget()->font().pixelSize(), 30);
    EXPECT_FALSE(label->Widget()->font().bold());
}

TEST(Properties, ParentColorShowsTheParentsColour)
{
    TForm form(nullptr);
    auto* panel = new TPanel(&form);
    auto* label = new TLabel(panel);
    auto* edit = new TEdit(panel);
    panel->setColor(clRed);
    EXPECT_TRUE(label->ParentColor());  // a label's default
    EXPECT_FALSE(edit->ParentColor());
    EXPECT_EQ(edit->Color(), clWindow);
    edit->setParentColor(true);
    EXPECT_EQ(edit->Color(), clRed);
    EXPECT_EQ(label->Color(), clRed);
    panel->setColor(clBlue);
    EXPECT_EQ(label->Color(), clBlue);
    EXPECT_EQ(label->Widget()->palette().color(QPalette::Window), QColor(0, 0, 255));

    label->setColor(clLime);
    EXPECT_FALSE(label->ParentColor());
    EXPECT_EQ(label->Color(), clLime);
    EXPECT_EQ(label->Widget()->palette().color(QPalette::Window), QColor(0, 255, 0));
}

TEST(Properties, AlignedControlsTakeTheEdgesInTurnAndFollowTheirParent)
{
    TForm form(nullptr);
    auto* parent = new TPanel(&form);
    parent->SetBounds(0, 0, 300, 200);
    auto make = [&](TAlign align, Rect r) {
        auto* c = new TPanel(parent);
        c->SetBounds(r[0], r[1], r[2], r[3]);
        c->setAlign(align);
        return c;
    };
    // The second top panel lies lower: the first, aligned after it, goes above it.
    TPanel* top2 = make(alTop, {0, 90, 10, 30});
    TPanel* top1 = make(alTop, {0, 0, 10, 20});
    TPanel* bottom = make(alBottom, {0, 0, 10, 25});
    TPanel* left = make(alLeft, {0, 0, 40, 10});
    TPanel* right = make(alRight, {0, 0, 50, 10});
    TPanel* client = make(alClient, {0, 0, 1, 1});
    TPanel* free = make(alNone, {7, 8, 9, 10});

    const struct {
        const char* when;
        std::function<void()> change;
        Rect top1, top2, bottom, left, right, client;
    } steps[] = {
        {"laid out",
         [] {},
         {0, 0, 300, 20},
         {0, 20, 300, 30},
         {0, 175, 300, 25},
         {0, 50, 40, 125},
         {250, 50, 50, 125},
         {40, 50, 210, 125}},
        {"parent resized",
         [&] { parent->SetBounds(0, 0, 400, 300); },
         {0, 0, 400, 20},
         {0, 20, 400, 30},
         {0, 275, 400, 25},
         {0, 50, 40, 225},
         {350, 50, 50, 225},
         {40, 50, 310, 225}},
        {"a top panel hidden",
         [&] { top2->setVisible(false); },
         {0, 0, 400, 20},
         {0, 20, 400, 30},
         {0, 275, 400, 25},
         {0, 20, 40, 255},
         {350, 20, 50, 255},
         {40, 20, 310, 255}},
        {"a bottom panel taller",
         [&] { bottom->setHeight(55); },
         {0, 0, 400, 20},
         {0, 20, 400, 30},
         {0, 245, 400, 55},
         {0, 20, 40, 225},
         {350, 20, 50, 225},
         {40, 20, 310, 225}},
    };
    for (const auto& s : steps) {
        s.change();
        EXPECT_EQ(BoundsOf(*top1), s.top1) << s.when;
        EXPECT_EQ(BoundsOf(*top2), s.top2) << s.when;
        EXPECT_EQ(BoundsOf(*bottom), s.bottom) << s.when;
        EXPECT_EQ(BoundsOf(*left), s.left) << s.when;
        EXPECT_EQ(BoundsOf(*right), s.right) << s.when;
        EXPECT_EQ(BoundsOf(*client), s.client) << s.when;
        EXPECT_EQ(BoundsOf(*free), (Rect{7, 8, 9, 10})) << s.when;
    }
    EXPECT_EQ(client->Align(), alClient);
}

TEST(Properties, AnchoredControlsKeepTheirDistanceToTheirEdges)
{
    const struct {
        TAnchors anchors;
        Rect after;
    } cases[] = {
        {akLeft | akTop, {10, 10, 50, 20}},
        {akRight | akTop, {110, 10, 50, 20}},
        {akLeft | akRight | akTop, {10, 10, 150, 20}},
        {akLeft | akBottom, {10, 60, 50, 20}},
        {akLeft | akTop | akRight | akBottom, {10, 10, 150, 70}},
        {0, {60, 35, 50, 20}},  // neither edge: it keeps its place in the middle
    };
    for (const auto& c : cases) {
        TForm form(nullptr);
        auto* parent = new TPanel(&form);
        parent->SetBounds(0, 0, 200, 100);
        auto* child = new TButton(parent);
        child->SetBounds(10, 10, 50, 20);
        child->setAnchors(c.anchors);
        EXPECT_EQ(child->Anchors(), c.anchors);
        parent->SetBounds(0, 0, 300, 150);
        EXPECT_EQ(BoundsOf(*child), c.after) << c.anchors;
        parent->SetBounds(0, 0, 200, 100);
        EXPECT_EQ(BoundsOf(*child), (Rect{10, 10, 50, 20})) << c.anchors << " back";
    }
}

TEST(Properties, AClientAlignedPanelFillsAHiddenFormThatIsResized)
{
    TForm form(nullptr);
    auto* panel = new TPanel(&form);
    panel->setAlign(alClient);
    form.SetBounds(0, 0, 500, 400);
    EXPECT_EQ(panel->Width(), form.ClientWidth());
    EXPECT_EQ(panel->Height(), form.ClientHeight());
    EXPECT_GT(panel->Width(), 400);
}

TEST(Properties, TabOrderIsThePlaceAmongTheSiblingsAndTabStopTheFocusPolicy)
{
    TForm form(nullptr);
    auto* b0 = new TButton(&form);
    auto* b1 = new TButton(&form);
    auto* b2 = new TButton(&form);
    auto* other = new TPanel(&form);
    auto* inner = new TButton(other);
    EXPECT_EQ(b0->TabOrder(), 0);
    EXPECT_EQ(b2->TabOrder(), 2);
    EXPECT_EQ(inner->TabOrder(), 0);  // counted in its own parent

    b2->setTabOrder(0);
    EXPECT_EQ(b2->TabOrder(), 0);
    EXPECT_EQ(b0->TabOrder(), 1);
    EXPECT_EQ(b1->TabOrder(), 2);
    EXPECT_EQ(b2->Widget()->nextInFocusChain(), b0->Widget());
    EXPECT_EQ(b0->Widget()->nextInFocusChain(), b1->Widget());

    b2->setTabOrder(99);  // past the end: last
    EXPECT_EQ(b2->TabOrder(), 3);
    EXPECT_EQ(b0->TabOrder(), 0);

    EXPECT_TRUE(b0->TabStop());
    EXPECT_FALSE(other->TabStop());
    b0->setTabStop(false);
    EXPECT_FALSE(b0->TabStop());
    EXPECT_FALSE(b0->Widget()->focusPolicy() & Qt::TabFocus);
    EXPECT_TRUE(b0->Widget()->focusPolicy() & Qt::ClickFocus);  // a click still focuses it
    b0->setTabStop(true);
    EXPECT_TRUE(b0->TabStop());
}

TEST(Properties, LabelTextPropertiesShowOnTheWidget)
{
    TForm form(nullptr);
    auto* label = new TLabel(&form);
    auto* q = static_cast<QLabel*>(label->Widget());

    const struct {
        TAlignment alignment;
        TTextLayout layout;
        Qt::Alignment qt;
    } places[] = {
        {taLeftJustify, tlTop, Qt::AlignLeft | Qt::AlignTop},
        {taCenter, tlCenter, Qt::AlignHCenter | Qt::AlignVCenter},
        {taRightJustify, tlBottom, Qt::AlignRight | Qt::AlignBottom},
    };
    for (const auto& p : places) {
        label->setAlignment(p.alignment);
        label->setLayout(p.layout);
        EXPECT_EQ(label->Alignment(), p.alignment);
        EXPECT_EQ(label->Layout(), p.layout);
        EXPECT_EQ(q->alignment(), p.qt);
    }

    label->setWordWrap(true);
    EXPECT_TRUE(label->WordWrap());
    EXPECT_TRUE(q->wordWrap());
    label->setWordWrap(false);

    label->setColor(clYellow);
    EXPECT_TRUE(q->autoFillBackground());
    label->setTransparent(true);
    EXPECT_TRUE(label->Transparent());
    EXPECT_FALSE(q->autoFillBackground());
    label->setTransparent(false);
    EXPECT_TRUE(q->autoFillBackground());

    label->setCaption("x");
    const int narrow = label->Width();
    label->setCaption("a much longer caption than before");
    EXPECT_GT(label->Width(), narrow);  // AutoSize: the label takes its caption's size
    label->setAutoSize(false);
    label->SetBounds(0, 0, 20, 15);
    label->setCaption("a caption longer again than the one before");
    EXPECT_EQ(BoundsOf(*label), (Rect{0, 0, 20, 15}));
}

// An italic caption leans past its last letter's advance: put against either edge of its label
// (the running indicator steps from left to centre to right), every letter still shows whole, so
// no pixel of the text lies in the label's outer columns.
TEST(Properties, AnItalicCaptionShowsWholeAgainstEitherEdge)
{
    TForm form(nullptr);
    form.setColor(clNavy);
    auto* label = new TLabel(&form);
    label->setAutoSize(false);
    label->setParentColor(false);
    label->setColor(clNavy);
    label->Font()->setColor(clLime);
    label->Font()->setName("Arial");
    label->Font()->setHeight(-24);
    label->Font()->setStyle(fsBold | fsItalic);
    label->SetBounds(0, 0, 327, 30);
    label->setCaption("RUN");
    for (TAlignment alignment : {taLeftJustify, taCenter, taRightJustify}) {
        SCOPED_TRACE(int(alignment));
        label->setAlignment(alignment);
        const QImage shot = label->Widget()->grab().toImage();
        const QRgb background = shot.pixel(label->Width() / 2, 0);
        int lit = 0;
        for (int x = 0; x < shot.width(); ++x)
            for (int y = 0; y < shot.height(); ++y)
                if (shot.pixel(x, y) != background) ++lit;
        ASSERT_GT(lit, 50) << "no text drawn";
        for (int x : {0, shot.width() - 1})
            for (int y = 0; y < shot.height(); ++y)
                EXPECT_EQ(shot.pixel(x, y), background) << "text at the edge column " << x;
    }
}

TEST(Properties, CursorShowsOnTheWidget)
{
    TForm form(nullptr);
    auto* button = new TButton(&form);
    button->setCursor(crHourGlass);
    EXPECT_EQ(button->Cursor(), crHourGlass);
    EXPECT_EQ(button->Widget()->cursor().shape(), Qt::WaitCursor);
    button->setCursor(crDefault);
    EXPECT_FALSE(button->Widget()->testAttribute(Qt::WA_SetCursor));
}

TEST(Properties, BorderStyleAndIconsMakeTheTitleBar)
{
    constexpr TBorderIcons all = biSystemMenu | biMinimize | biMaximize | biHelp;
    const struct {
        TFormBorderStyle style;
        TBorderIcons icons;
        Qt::WindowType type;
        bool close, minimize, maximize, help, frameless, fixed;
    } cases[] = {
        {bsSizeable, biSystemMenu | biMinimize | biMaximize, Qt::Window, true, true, true, false,
         false, false},
        {bsSizeable, all, Qt::Window, true, true, true, true, false, false},
        {bsSingle, biSystemMenu, Qt::Window, true, false, false, false, false, true},
        {bsSingle, biSystemMenu | biMaximize, Qt::Window, true, false, true, false, false, true},
        // Without the system menu no button shows at all.
        {bsSingle, biMaximize, Qt::Window, false, false, false, false, false, true},
        {bsDialog, all, Qt::Dialog, true, false, false, true, false, true},
        {bsToolWindow, all, Qt::Tool, true, false, false, false, false, true},
        {bsSizeToolWin, all, Qt::Tool, true, false, false, false, false, false},
        {bsNone, all, Qt::Window, false, false, false, false, true, false},
    };
    for (const auto& c : cases) {
        TForm form(nullptr);
        form.setBorderStyle(c.style);
        form.setBorderIcons(c.icons);
        EXPECT_EQ(form.BorderStyle(), c.style);
        EXPECT_EQ(form.BorderIcons(), c.icons);
        const Qt::WindowFlags f = form.Window()->windowFlags();
        const std::string what = std::to_string(c.style) + "/" + std::to_string(c.icons);
        EXPECT_EQ(f & Qt::WindowType_Mask, c.type) << what;
        EXPECT_EQ(f.testFlag(Qt::WindowCloseButtonHint), c.close) << what;
        EXPECT_EQ(f.testFlag(Qt::WindowMinimizeButtonHint), c.minimize) << what;
        EXPECT_EQ(f.testFlag(Qt::WindowMaximizeButtonHint), c.maximize) << what;
        EXPECT_EQ(f.testFlag(Qt::WindowContextHelpButtonHint), c.help) << what;
        EXPECT_EQ(f.testFlag(Qt::FramelessWindowHint), c.frameless) << what;
        EXPECT_EQ(f.testFlag(Qt::MSWindowsFixedSizeDialogHint), c.fixed) << what;
        EXPECT_FALSE(f.testFlag(Qt::WindowStaysOnTopHint)) << what;

        // Stay-on-top goes with every border, and goes again.
        form.setFormStyle(fsStayOnTop);
        EXPECT_TRUE(form.Window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) << what;
        EXPECT_EQ(form.Window()->windowFlags().testFlag(Qt::WindowCloseButtonHint), c.close)
            << what;
        form.setFormStyle(fsNormal);
        EXPECT_FALSE(form.Window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) << what;
    }
}

TEST(Properties, TheMdiClientShowsTheFormsColour)
{
    TForm colourFirst(nullptr);
    colourFirst.setColor(clNavy);
    colourFirst.setFormStyle(fsMDIForm);
    EXPECT_EQ(colourFirst.MdiArea()->background().color(), QColor(0, 0, 128));
    colourFirst.setColor(clRed);
    EXPECT_EQ(colourFirst.Color(), clRed);
    EXPECT_EQ(colourFirst.MdiArea()->background().color(), QColor(255, 0, 0));
}

// What the operator sees: the form's colour fills the client area and the MDI client; the menu
// bar, the status bar and an MDI child (its title bar and its own client) keep the system's
// colours, so their system-coloured text stays readable on a navy form.
TEST(Properties, OnlyTheClientAreaTakesTheFormsColour)
{
    TForm host(nullptr);
    host.setFormStyle(fsMDIForm);
    host.setColor(clNavy);
    host.Font()->setColor(clWhite);
    auto* menu = new TMainMenu(&host);
    auto* file = new TMenuItem(&host);
    file->setCaption("&File");
    menu->Items()->Add(file);
    auto* bar = new TStatusBar(&host);
    bar->Panels()->Add()->setText("Ready");
    auto* panel = new TPanel(&host);
    panel->SetBounds(0, 0, 200, 40);
    panel->setAlign(alTop);
    host.SetBounds(0, 0, 640, 480);

    TForm child(&host);
    child.setFormStyle(fsMDIChild);
    child.setWindowState(wsMaximized);
    host.Show();
    child.Show();
    ASSERT_TRUE(vcltest::PumpUntil([&] { return child.Window()->isVisible(); }));

    ASSERT_EQ(host.MDIChildCount(), 1);
    ASSERT_TRUE(host.Window()->isAncestorOf(child.ClientWidget()));
    const QColor navy(0, 0, 128);
    const QImage shot = host.Window()->grab().toImage();
    auto at = [&](QWidget* w, QPoint p) { return shot.pixelColor(w->mapTo(host.Window(), p)); };
    EXPECT_EQ(at(panel->Widget(), {150, 20}), navy);  // a panel of the client area
    EXPECT_EQ(host.MdiArea()->background().color(), navy);
    // The system's faces are light: a navy one would hide their dark text.
    EXPECT_GT(at(menu->MenuBar(), {600, 5}).lightness(), 200);
    EXPECT_GT(at(bar->Widget(), {600, 5}).lightness(), 200);
    EXPECT_GT(at(child.ClientWidget(), {100, 70}).lightness(), 200);
    EXPECT_EQ(menu->MenuBar()->palette().color(QPalette::WindowText),
              QApplication::palette().color(QPalette::WindowText));
    EXPECT_EQ(child.ClientWidget()->palette().color(QPalette::WindowText),
              QApplication::palette().color(QPalette::WindowText));
    EXPECT_EQ(host.Font()->Color(), clWhite);
    EXPECT_EQ(panel->Widget()->palette().color(QPalette::WindowText), QColor(255, 255, 255));
    host.Hide();
}

TEST(Properties, TheMdiClientTakesWhatTheAlignedPanelsLeave)
{
    TForm form(nullptr);
    form.setFormStyle(fsMDIForm);
    auto* strip = new TPanel(&form);
    strip->setHeight(117);
    strip->setAlign(alBottom);
    form.SetBounds(0, 0, 800, 600);
    const QRect area = form.MdiArea()->geometry();
    EXPECT_EQ(area.top(), 0);
    EXPECT_EQ(area.height(), form.ClientHeight() - 117);
    EXPECT_EQ(strip->Top(), form.ClientHeight() - 117);
    EXPECT_EQ(area.width(), form.ClientWidth());
}

TEST(Properties, PositionPlacesTheFormWhenItIsFirstShown)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const struct {
        TPosition position;
        bool centred;
    } cases[] = {{poDesigned, false}, {poScreenCenter, true}, {poDesktopCenter, true}};
    for (const auto& c : cases) {
        TForm form(nullptr);
        form.SetBounds(5, 6, 200, 100);
        form.setPosition(c.position);
        EXPECT_EQ(form.Position(), c.position);
        form.Show();
        const QPoint centre = form.Window()->frameGeometry().center();
        if (c.centred) {
            // Within the width of the window frame, which the platform gives once it shows.
            EXPECT_LE(std::abs(centre.x() - screen.center().x()), 3) << c.position;
            EXPECT_LE(std::abs(centre.y() - screen.center().y()), 3) << c.position;
        } else {
            EXPECT_EQ(form.Left(), 5);
            EXPECT_EQ(form.Top(), 6);
        }
        form.Hide();
    }
}

TEST(Properties, WindowStateReadsBackBeforeAndAfterShowing)
{
    const TWindowState states[] = {wsNormal, wsMinimized, wsMaximized};
    for (TWindowState state : states) {
        TForm form(nullptr);
        form.setWindowState(state);
        EXPECT_EQ(form.WindowState(), state);
        form.Show();
        EXPECT_TRUE(vcltest::PumpUntil([&] { return form.WindowState() == state; })) << state;
        form.Hide();
    }
}

}  // namespace
