// The main window as the operator sees it at 1024x768 with the bin display open, judged on its
// rendered pixels: the menu bar's, the status bars' and the tape panels' texts stand out from
// their backgrounds, no MDI child lies under a panel, and the bin display's page shows all it
// holds.
#include "core/GlobalVariable.h"
#include "platform/plc32/Image.h"
#include "platform/plc32/TestHooks.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "sim/softplc/Config.h"
#include "tests/support/TextsFit.h"
#include "ui/bins/DisplayBinsQty.h"
#include "ui/main/MainForm.h"

#include <QAction>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

// Relative luminance and contrast ratio as readability guidelines define them.
double Luminance(QRgb c)
{
    const auto linear = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(c)) + 0.7152 * linear(qGreen(c)) + 0.0722 * linear(qBlue(c));
}

double Contrast(QRgb a, QRgb b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The text of a rectangle of the picture against its background: the background is its most
// common colour, the text the pixels that differ from it; their best contrast, and how many
// pixels reach 4.5 (a glyph's core does, its anti-aliased rim need not).
struct TextContrast {
    double best = 1;
    int readable = 0;
    QRgb background = 0;
};

TextContrast Measure(const QImage& shot, const QRect& r)
{
    std::map<QRgb, int> counts;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) ++counts[shot.pixel(x, y) | 0xFF000000];
    TextContrast t;
    int most = 0;
    for (const auto& [colour, n] : counts)
        if (n > most) most = n, t.background = colour;
    for (const auto& [colour, n] : counts) {
        const double c = Contrast(colour, t.background);
        t.best = std::max(t.best, c);
        if (c >= 4.5) t.readable += n;
    }
    return t;
}

// A text that stands out from its background.
void ExpectReadable(const TextContrast& t)
{
    EXPECT_GE(t.best, 4.5);
    EXPECT_GE(t.readable, 8);
}

QRect In(QWidget* w, QWidget* top, const QRect& r)
{
    return QRect(w->mapTo(top, r.topLeft()), r.size());
}

class MainWindowShot : public ::testing::Test {
protected:
    MainWindowShot()
        : image_(plc32::Image::CreatePrivate(softplc::Config::Defaults().layout)), scoped_(image_)
    {
        main_.DoCreate();
        dialogs_.clear();
    }
    ~MainWindowShot() override
    {
        main_.FormDestroy(&main_);
        vcl::Application->ClearTerminated();
    }

    // The machine's screen is 1024x768; the test platform's is another size, so the window,
    // which maximises itself on each resize, is given the machine's screen size instead. The bin
    // display is opened maximised in it.
    TfrmDisplayBinsQty* ShowAt1024x768WithTheBinDisplay()
    {
        main_.OnResize = nullptr;
        main_.setWindowState(vcl::wsNormal);
        main_.Show();
        main_.SetBounds(0, 0, 1024, 768);
        auto* bins = new TfrmDisplayBinsQty(&main_);
        bins->setWindowState(vcl::wsMaximized);
        bins->Show();
        return bins;
    }

    static void Pump(std::chrono::milliseconds ms)
    {
        const auto end = std::chrono::steady_clock::now() + ms;
        while (std::chrono::steady_clock::now() < end) {
            vcl::Application->ProcessMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    std::shared_ptr<plc32::Image> image_;
    plc32::test::ScopedImage scoped_;
    vcl::ScriptedDialogs dialogs_;
    TfrmMainForm main_{nullptr};
};

TEST_F(MainWindowShot, At1024x768WithTheBinDisplayOpenEveryTextReadsAndNoChildLiesUnderAPanel)
{
    // Station 1 with both balances below their limits (red and fuchsia), station 2 above them
    // (blue and aqua), as the operator's entries leave them.
    TGlobalVariable& g = *main_.GlobalVar;
    g.TapeLengthLimitTS1 = g.CTapeLengthLimitTS1 = 1000;
    g.TapeLengthLimitTS2 = g.CTapeLengthLimitTS2 = 10;
    const struct {
        int station;
        bool cover;
        const char* typed;
    } entries[] = {{1, false, "40"}, {1, true, "50"}, {2, false, "4000"}, {2, true, "5000"}};
    for (const auto& e : entries) {
        dialogs_.answerInput(e.typed);
        vcl::TStaticText* label =
            (e.cover ? main_.lblCTBalQtyTS : main_.lblTapeLengthTS)[size_t(e.station - 1)];
        label->OnDblClick(label);
    }
    ASSERT_EQ(dialogs_.boxes().size(), 4u);  // the four length prompts, nothing else
    dialogs_.clear();
    main_.pnlTape[0]->setVisible(true);
    main_.pnlTape[1]->setVisible(true);

    TfrmDisplayBinsQty* bins = ShowAt1024x768WithTheBinDisplay();
    Pump(std::chrono::milliseconds(300));
    ASSERT_EQ(main_.Window()->size(), QSize(1024, 768));
    ASSERT_GE(main_.MDIChildCount(), 1);

    QWidget* top = main_.Window();
    const QImage shot = top->grab().toImage();
    ASSERT_TRUE(shot.save("MainWindow-1024x768.png"));

    // The menu bar's items and the status bars' panels.
    QMenuBar* menuBar = main_.Menu()->MenuBar();
    int items = 0;
    for (QAction* a : menuBar->actions()) {
        if (a->text().isEmpty() || !a->isVisible()) continue;
        SCOPED_TRACE("menu " + a->text().toStdString());
        ExpectReadable(Measure(shot, In(menuBar, top, menuBar->actionGeometry(a))));
        ++items;
    }
    EXPECT_GE(items, 6);
    int panels = 0;
    for (vcl::TStatusBar* bar : {main_.barMainStatusBar, main_.barMainStatusBar2}) {
        for (QLabel* label : bar->Bar()->findChildren<QLabel*>()) {
            if (label->text().trimmed().isEmpty() || !label->isVisible()) continue;
            SCOPED_TRACE("status " + label->text().toStdString());
            ExpectReadable(Measure(shot, In(label, top, label->rect())));
            ++panels;
        }
    }
    EXPECT_GE(panels, 6);

    // The tape panels' balances on their faces.
    for (size_t i : {0u, 1u}) {
        for (vcl::TStaticText* label : {main_.lblTapeLengthTS[i], main_.lblCTBalQtyTS[i]}) {
            SCOPED_TRACE(label->Name());
            const TextContrast t = Measure(shot, In(label->Widget(), top, label->Widget()->rect()));
            const vcl::TColor face = label->Color();
            EXPECT_EQ(t.background, qRgb(face & 0xFF, (face >> 8) & 0xFF, (face >> 16) & 0xFF));
            ExpectReadable(t);
        }
    }

    // Every MDI child lies inside the MDI client, clear of the panels along the edges.
    const QRect client = In(main_.MdiArea(), top, main_.MdiArea()->rect());
    for (int i = 0; i < main_.MDIChildCount(); ++i) {
        vcl::TForm* child = main_.MDIChildren(i);
        if (!child->Visible()) continue;
        SCOPED_TRACE(child->Name());
        auto* sub = qobject_cast<QMdiSubWindow*>(child->Window()->parentWidget());
        ASSERT_NE(sub, nullptr);
        const QRect frame = In(sub, top, sub->rect());
        EXPECT_TRUE(client.contains(frame))
            << "child at y " << frame.top() << ".." << frame.bottom();
        for (vcl::TPanel* panel :
             {main_.pnlProdInfo, main_.pnlSystem, main_.pnlUser, main_.Panel1}) {
            const QRect p = In(panel->Widget(), top, panel->Widget()->rect());
            EXPECT_FALSE(frame.intersects(p))
                << panel->Name() << " at y " << p.top() << ".." << p.bottom();
        }
    }

    // The bin display's page holds all its controls: what the MDI client cannot show scrolls.
    vcl::TTabSheet* page = bins->ctlPageControl->ActivePage();
    ASSERT_NE(page, nullptr);
    int bottom = 0;
    for (int i = 0; i < page->ControlCount(); ++i)
        bottom = std::max(bottom, page->Controls(i)->Top() + page->Controls(i)->Height());
    EXPECT_GE(page->Height(), bottom);
    auto* scroller = qobject_cast<QScrollArea*>(page->Widget()->parentWidget()->parentWidget());
    ASSERT_NE(scroller, nullptr);
    if (scroller->viewport()->height() < bottom) {
        EXPECT_TRUE(scroller->verticalScrollBar()->isVisible());
    }
    EXPECT_TRUE(dialogs_.boxes().empty());
}

// The tool strips, the lot panel and the tape stations' panels show each text whole in the font
// the window really gets, with a reel's thirteen-character lot number and group on station 1.
TEST_F(MainWindowShot, TheStripsAndTapePanelsShowEachTextWhole)
{
    main_.pnlTape[0]->setVisible(true);
    main_.lblTapeBauNo[0]->setCaption("DEMO-LOT-0001");
    main_.lblTapeGroup[0]->setCaption("GROUP-A0001");
    main_.lblTapeQtyTaped[0]->setCaption("1234567");
    main_.lblTapeQty[0]->setCaption("50000");
    main_.lblTapeLengthTS[0]->setCaption("49995");
    main_.lblCTBalQtyTS[0]->setCaption("199980");
    main_.txtLotNo->setCaption("DEMO-LOT-0001");
    ShowAt1024x768WithTheBinDisplay();
    Pump(std::chrono::milliseconds(100));
    for (vcl::TPanel* panel : {main_.pnlProdInfo, main_.pnlSystem, main_.pnlUser, main_.Panel1}) {
        SCOPED_TRACE(panel->Name());
        EXPECT_EQ(kvtest::CutTexts(*panel->Widget()), std::vector<std::string>{});
    }
}

// The bin display's status row in the main window at 1024x768, with the longest texts the scans
// and the scanner's link write: each text is drawn whole, inside the row, over no other.
TEST_F(MainWindowShot, TheBinDisplaysStatusRowDrawsEachTextWholeAndOverNoOther)
{
    TfrmDisplayBinsQty* bins = ShowAt1024x768WithTheBinDisplay();
    bins->grpLastScanInfo->setVisible(true);
    bins->lblBinSlipTimerDisplay->setCaption("300");
    bins->lblTime->setCaption("29/12/2026 15:14:40");
    bins->lblBinNo->setCaption("B128");
    // A high-yield container's scan writes the container and its mapped bin as the group.
    bins->lblGroup->setCaption("Can H7 map Bin 128");
    bins->lblQty->setCaption("9999");
    const std::vector<vcl::TLabel*> row = {bins->lblStatus,
                                           bins->lblActivate,
                                           bins->lblCondition,
                                           bins->lblLastScanInfo,
                                           bins->lblTitleTime,
                                           bins->lblTime,
                                           bins->lblTitleBinNo,
                                           bins->lblBinNo,
                                           bins->lblTitleGroup,
                                           bins->lblGroup,
                                           bins->lblTitleQty,
                                           bins->lblQty,
                                           bins->lblBinSlipTimerDisplay};
    const struct {
        const char* activate;
        const char* condition;
    } cases[] = {
        {"Disconnect", "Not Ready"},
        {"Disconnect", "Cannot scan: Machine not stopped, requery!"},
        {"Connected", "Cannot scan: Machine not stopped, endlot!"},
        {"Connected", "Cannot print: Requested bin qty < bin full limit"},  // the shot's
    };
    QWidget* top = main_.Window();
    QWidget* group = bins->grpLastScanInfo->Widget();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.condition);
        bins->lblActivate->setCaption(c.activate);
        bins->lblCondition->setCaption(c.condition);
        Pump(std::chrono::milliseconds(50));
        // Where each text is drawn: from its label's corner, as wide as the text and no wider
        // than the label, which cuts it.
        std::vector<std::pair<std::string, QRect>> texts;
        const QRect inside(group->mapTo(top, QPoint(0, 0)), group->size());
        for (vcl::TLabel* label : row) {
            auto* q = static_cast<QLabel*>(label->Widget());
            if (q->text().isEmpty()) continue;
            const QFontMetrics metrics(q->font());
            const int wide = metrics.horizontalAdvance(q->text());
            EXPECT_LE(wide, q->width()) << label->Name() << " cuts \"" << label->Caption() << "\"";
            const QRect drawn(
                q->mapTo(top, QPoint(0, 0)),
                QSize(std::min(wide, q->width()), std::min(metrics.height(), q->height())));
            EXPECT_TRUE(inside.contains(drawn)) << label->Name();
            for (const auto& [name, other] : texts)
                EXPECT_FALSE(drawn.intersects(other)) << label->Name() << " runs over " << name;
            texts.emplace_back(label->Name(), drawn);
        }
        EXPECT_EQ(texts.size(), row.size());
        // The row is on the screen: inside the MDI client.
        EXPECT_TRUE(In(main_.MdiArea(), top, main_.MdiArea()->rect()).contains(inside));
    }
    const QImage shot = top->grab().toImage();
    ASSERT_TRUE(shot.save("BinDisplayStatusRow-1024x768.png"));
    EXPECT_TRUE(dialogs_.boxes().empty());
}

}  // namespace
