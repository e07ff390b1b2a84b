#include "platform/vcl/ComCtrls.h"

#include "platform/vcl/Convert.h"
#include "platform/vcl/Internal.h"

#include <QFont>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabWidget>

#include <algorithm>
#include <functional>
#include <utility>

namespace vcl {

// --- TPageControl ---

TPageControl::TPageControl(TComponent* owner) : TWinControl(owner, new QTabWidget)
{
    Widget()->resize(289, 193);
    QObject::connect(Tabs(), &QTabWidget::currentChanged, Widget(), [this](int index) {
        if (quiet_) return;
        UserChanged(index);
    });
    AutoParent();
}

QTabWidget* TPageControl::Tabs() const { return static_cast<QTabWidget*>(Widget()); }

int TPageControl::PageCount() const { return Tabs() ? Tabs()->count() : 0; }

TTabSheet* TPageControl::Pages(int index) const
{
    if (!Tabs() || index < 0 || index >= Tabs()->count()) return nullptr;
    auto* scroller = qobject_cast<QScrollArea*>(Tabs()->widget(index));
    return scroller ? dynamic_cast<TTabSheet*>(detail::ControlOfWidget(scroller->widget()))
                    : nullptr;
}

TTabSheet* TPageControl::ActivePage() const { return Pages(ActivePageIndex()); }

void TPageControl::setActivePage(TTabSheet* page)
{
    if (!Tabs() || !page || page->PageControl() != this) return;
    const int old = current_;
    quiet_ = true;
    Tabs()->setCurrentWidget(page->Scroller());
    quiet_ = false;
    current_ = Tabs()->currentIndex();
    if (current_ != old) ShowActivePage();
}

void TPageControl::ShowActivePage()
{
    TTabSheet* page = ActivePage();
    if (page && page->OnShow && !Destroying()) page->OnShow(page);
}

int TPageControl::ActivePageIndex() const { return Tabs() ? Tabs()->currentIndex() : -1; }

void TPageControl::setActivePageIndex(int index) { setActivePage(Pages(index)); }

void TPageControl::UserChanged(int index)
{
    // Qt has switched already; the class library asks first, with the old page still active.
    const int old = current_;
    if (OnChanging && !Destroying() && old >= 0 && old != index) {
        quiet_ = true;
        Tabs()->setCurrentIndex(old);
        quiet_ = false;
        bool allow = true;
        OnChanging(this, allow);
        if (!allow || Destroying()) return;
        quiet_ = true;
        Tabs()->setCurrentIndex(index);
        quiet_ = false;
    }
    current_ = Tabs()->currentIndex();
    if (current_ == old) return;
    ShowActivePage();
    Fire(OnChange);
}

void TPageControl::InsertChildWidget(TControl* child)
{
    auto* sheet = dynamic_cast<TTabSheet*>(child);
    if (!sheet) {
        TWinControl::InsertChildWidget(child);
        return;
    }
    quiet_ = true;
    const int index = Tabs()->addTab(sheet->Scroller(), ToQ(sheet->Caption()));
    Tabs()->setTabVisible(index, sheet->tabVisible_);
    quiet_ = false;
    current_ = Tabs()->currentIndex();
}

void TPageControl::RemoveChildWidget(TControl* child)
{
    auto* sheet = dynamic_cast<TTabSheet*>(child);
    if (!sheet) {
        TWinControl::RemoveChildWidget(child);
        return;
    }
    quiet_ = true;
    const int index = Tabs()->indexOf(sheet->Scroller());
    if (index >= 0) Tabs()->removeTab(index);
    sheet->Scroller()->setParent(nullptr);
    quiet_ = false;
    current_ = Tabs()->currentIndex();
}

// --- TTabSheet ---

TTabSheet::TTabSheet(TComponent* owner)
    : TWinControl(owner, new QWidget), scroller_(new QScrollArea)
{
    // A page smaller than what it holds (a window designed for the whole screen, shown in the
    // main window's MDI client at 1024x768) scrolls instead of cutting its lower rows off.
    scroller_->setFrameShape(QFrame::NoFrame);
    scroller_->setWidgetResizable(true);
    scroller_->viewport()->setAutoFillBackground(false);
    scroller_->setWidget(Widget());
}

TTabSheet::~TTabSheet()
{
    // Leaving quietly: the tab going must not read as the operator changing pages.
    if (TPageControl* pc = PageControl(); pc && !pc->Destroying()) pc->RemoveChildWidget(this);
    if (scroller_) {
        scroller_->takeWidget();
        delete scroller_.data();
    }
}

QWidget* TTabSheet::Scroller() const { return scroller_; }

void TTabSheet::Realign(TControl* changed)
{
    // The page is never smaller than the controls placed on it reach, as the class library's
    // scrolling range counts them: aligned controls and those anchored to the far edge follow
    // the page instead.
    int right = 0, bottom = 0;
    for (int i = 0; i < ControlCount(); ++i) {
        const TControl* c = Controls(i);
        if (c->Align() != alNone || !c->Visible()) continue;
        if ((c->Anchors() & (akLeft | akRight)) == akLeft)
            right = std::max(right, c->Left() + c->Width());
        if ((c->Anchors() & (akTop | akBottom)) == akTop)
            bottom = std::max(bottom, c->Top() + c->Height());
    }
    if (Widget()) Widget()->setMinimumSize(right, bottom);
    TWinControl::Realign(changed);
}

TPageControl* TTabSheet::PageControl() const { return dynamic_cast<TPageControl*>(Parent()); }

int TTabSheet::PageIndex() const
{
    TPageControl* pc = PageControl();
    return pc && pc->Tabs() ? pc->Tabs()->indexOf(Scroller()) : -1;
}

void TTabSheet::setTabVisible(bool visible)
{
    tabVisible_ = visible;
    TPageControl* pc = PageControl();
    const int index = PageIndex();
    if (!pc || index < 0) return;
    pc->quiet_ = true;
    pc->Tabs()->setTabVisible(index, visible);
    pc->quiet_ = false;
    pc->current_ = pc->Tabs()->currentIndex();
}

void TTabSheet::ApplyCaption()
{
    TPageControl* pc = PageControl();
    const int index = PageIndex();
    if (pc && index >= 0) pc->Tabs()->setTabText(index, ToQ(Caption()));
}

// --- TProgressBar ---

TProgressBar::TProgressBar(TComponent* owner) : TWinControl(owner, new QProgressBar)
{
    Bar()->setRange(0, 100);
    Bar()->setValue(0);
    Bar()->setTextVisible(false);
    Widget()->resize(150, 17);
    AutoParent();
}

QProgressBar* TProgressBar::Bar() const { return static_cast<QProgressBar*>(Widget()); }

int TProgressBar::Min() const { return Bar() ? Bar()->minimum() : 0; }
int TProgressBar::Max() const { return Bar() ? Bar()->maximum() : 0; }
int TProgressBar::Position() const { return Bar() ? Bar()->value() : 0; }

void TProgressBar::setMin(int value)
{
    if (Bar()) Bar()->setMinimum(value);
}

void TProgressBar::setMax(int value)
{
    if (Bar()) Bar()->setMaximum(value);
}

void TProgressBar::setPosition(int value)
{
    // Qt ignores a value outside the range; the class library holds it at the nearer end.
    if (Bar()) Bar()->setValue(std::clamp(value, Bar()->minimum(), Bar()->maximum()));
}

// --- TStatusBar ---

namespace {

// The panels' strip: as high as a panel's text needs, placing its panels again at each resize.
class PanelStrip : public QWidget {
public:
    explicit PanelStrip(std::function<void()> place) : place_(std::move(place)) {}
    QSize sizeHint() const override
    {
        int height = fontMetrics().height() + 4;
        for (const QObject* child : children())
            if (const auto* label = qobject_cast<const QLabel*>(child))
                height = std::max(height, label->sizeHint().height());
        return {0, height};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent*) override { place_(); }

private:
    std::function<void()> place_;
};

}  // namespace

TStatusPanel::TStatusPanel(QLabel* label, TStatusBar* bar) : label_(label), bar_(bar) {}

void TStatusPanel::setText(const AnsiString& text)
{
    text_ = text;
    label_->setText(ToQ(text));
}

void TStatusPanel::setFontColor(TColor color)
{
    fontColor_ = color;
    QPalette palette = label_->palette();
    palette.setColor(QPalette::WindowText, detail::ToQColor(color));
    label_->setPalette(palette);
}

void TStatusPanel::setBold(bool bold)
{
    bold_ = bold;
    QFont font = label_->font();
    font.setBold(bold);
    label_->setFont(font);
}

void TStatusPanel::setWidth(int width)
{
    width_ = std::max(width, 0);
    bar_->PlacePanels();
}

TStatusPanel* TStatusPanels::Items(int index) const
{
    return index >= 0 && index < Count() ? panels_[size_t(index)].get() : nullptr;
}

TStatusPanel* TStatusPanels::Add()
{
    auto* label = new QLabel(bar_->strip_);
    label->setTextFormat(Qt::PlainText);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panels_.push_back(std::unique_ptr<TStatusPanel>(new TStatusPanel(label, bar_)));
    bar_->Arrange();
    return panels_.back().get();
}

void TStatusPanels::Clear()
{
    for (auto& p : panels_) delete p->label_;
    panels_.clear();
    bar_->Arrange();
}

TStatusBar::TStatusBar(TComponent* owner) : TWinControl(owner, new QStatusBar), panels_(this)
{
    simple_ = new QLabel;
    simple_->setTextFormat(Qt::PlainText);
    Bar()->addWidget(simple_, 1);
    strip_ = new PanelStrip([this] { PlacePanels(); });
    Bar()->addWidget(strip_, 1);
    // Panels wider than the bar are cut off at its right edge, as the class library's are, rather
    // than widening the form.
    Bar()->setMinimumWidth(1);
    Widget()->resize(400, 19);
    Arrange();
    AutoParent();
}

QStatusBar* TStatusBar::Bar() const { return static_cast<QStatusBar*>(Widget()); }

void TStatusBar::setSimplePanel(bool on)
{
    simplePanel_ = on;
    Arrange();
}

void TStatusBar::setSimpleText(const AnsiString& text)
{
    simpleText_ = text;
    simple_->setText(ToQ(text));
}

void TStatusBar::Arrange()
{
    simple_->setVisible(simplePanel_);
    strip_->setVisible(!simplePanel_);
    strip_->updateGeometry();
    PlacePanels();
}

// A box layout squeezes widgets it cannot fit and lets the fixed-width ones overlap; the panels
// are placed here instead, each at the sum of the widths before it.
void TStatusBar::PlacePanels()
{
    int left = 0;
    const int height = strip_->height();
    for (int i = 0; i < panels_.Count(); ++i) {
        const TStatusPanel& p = *panels_.panels_[size_t(i)];
        const bool last = i + 1 == panels_.Count();
        const int width = last ? std::max(p.width_, strip_->width() - left) : p.width_;
        p.label_->setGeometry(left, 0, width, height);
        p.label_->setVisible(width > 0);
        left += width;
    }
}

TRect TStatusBar::PanelRect(int index) const
{
    const TStatusPanel* p = panels_.Items(index);
    if (!p || simplePanel_) return {};
    const QRect shown = p->label_->geometry().intersected(strip_->rect());
    if (shown.isEmpty()) return {};
    const QPoint at = strip_->mapTo(Bar(), shown.topLeft());
    return Rect(at.x(), at.y(), at.x() + shown.width(), at.y() + shown.height());
}

}  // namespace vcl
