#pragma once
#include "platform/vcl/Controls.h"

#include <memory>
#include <vector>

class QLabel;
class QProgressBar;
class QStatusBar;
class QTabWidget;

namespace vcl {

class TTabSheet;

using TTabChangingEvent = std::function<void(TObject* Sender, bool& AllowChange)>;

// Pages with tabs. When the operator picks a tab, OnChanging may refuse it (ActivePage is still
// the old page then) and OnChange follows; changing ActivePage from code fires neither.
class TPageControl : public TWinControl {
public:
    explicit TPageControl(TComponent* owner);

    int PageCount() const;
    TTabSheet* Pages(int index) const;
    TTabSheet* ActivePage() const;
    void setActivePage(TTabSheet* page);
    int ActivePageIndex() const;
    void setActivePageIndex(int index);

    TNotifyEvent OnChange;
    TTabChangingEvent OnChanging;

    QTabWidget* Tabs() const;

protected:
    void InsertChildWidget(TControl* child) override;
    void RemoveChildWidget(TControl* child) override;

private:
    friend class TTabSheet;
    void UserChanged(int index);
    int current_ = -1;
    bool quiet_ = false;
};

// One page of a page control: its Parent (or PageControl) is the page control.
class TTabSheet : public TWinControl {
public:
    explicit TTabSheet(TComponent* owner);
    ~TTabSheet() override;

    TPageControl* PageControl() const;
    void setPageControl(TPageControl* pageControl) { setParent(pageControl); }
    // Position among the page control's pages, hidden tabs included; -1 when on none.
    int PageIndex() const;
    bool TabVisible() const { return tabVisible_; }
    void setTabVisible(bool visible);

protected:
    void ApplyVisible() override {}
    void ApplyCaption() override;

private:
    friend class TPageControl;
    bool tabVisible_ = true;
};

class TProgressBar : public TWinControl {
public:
    explicit TProgressBar(TComponent* owner);

    int Min() const;
    void setMin(int value);
    int Max() const;
    void setMax(int value);
    // Held within Min..Max.
    int Position() const;
    void setPosition(int value);
    int Step() const { return step_; }
    void setStep(int step) { step_ = step; }
    void StepIt() { setPosition(Position() + step_); }
    void StepBy(int delta) { setPosition(Position() + delta); }

private:
    QProgressBar* Bar() const;
    int step_ = 10;
};

class TStatusBar;

class TStatusPanel {
public:
    AnsiString Text() const { return text_; }
    void setText(const AnsiString& text);
    int Width() const { return width_; }
    void setWidth(int width);

private:
    friend class TStatusPanels;
    friend class TStatusBar;
    TStatusPanel(QLabel* label, TStatusBar* bar);
    QLabel* label_;
    TStatusBar* bar_;
    AnsiString text_;
    int width_ = 50;
};

class TStatusPanels {
public:
    int Count() const { return int(panels_.size()); }
    // nullptr when out of range.
    TStatusPanel* Items(int index) const;
    TStatusPanel* Add();
    void Clear();

private:
    friend class TStatusBar;
    explicit TStatusPanels(TStatusBar* bar) : bar_(bar) {}
    TStatusBar* bar_;
    std::vector<std::unique_ptr<TStatusPanel>> panels_;
};

// A status bar: Panels, or with SimplePanel one SimpleText. On a form it sits along the bottom.
class TStatusBar : public TWinControl {
public:
    explicit TStatusBar(TComponent* owner);

    TStatusPanels* Panels() { return &panels_; }
    bool SimplePanel() const { return simplePanel_; }
    void setSimplePanel(bool on);
    AnsiString SimpleText() const { return simpleText_; }
    void setSimpleText(const AnsiString& text);

    QStatusBar* Bar() const;

private:
    friend class TStatusPanels;
    friend class TStatusPanel;
    void Arrange();
    TStatusPanels panels_;
    QLabel* simple_ = nullptr;
    AnsiString simpleText_;
    bool simplePanel_ = false;
};

}  // namespace vcl
