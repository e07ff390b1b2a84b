#pragma once
#include "platform/vcl/Controls.h"

#include <cstdint>
#include <memory>
#include <vector>

class QLabel;
class QProgressBar;
class QStatusBar;
class QTabWidget;
class QScrollArea;
class QTreeWidget;
class QTreeWidgetItem;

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
    // The newly active page's OnShow.
    void ShowActivePage();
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
    void Realign(TControl* changed = nullptr) override;
    // The page became the active one (by the operator or by code).
    TNotifyEvent OnShow;

protected:
    void ApplyVisible() override {}
    void ApplyCaption() override;

private:
    friend class TPageControl;
    // The tab's page: a scroll area holding the sheet.
    QWidget* Scroller() const;
    QPointer<QScrollArea> scroller_;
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
    // The colour the panel's text is drawn in (an owner-drawn panel's font colour); clWindowText
    // until set.
    TColor FontColor() const { return fontColor_; }
    void setFontColor(TColor color);
    // Its text in bold, over the bar's font.
    bool Bold() const { return bold_; }
    void setBold(bool bold);

private:
    friend class TStatusPanels;
    friend class TStatusBar;
    TStatusPanel(QLabel* label, TStatusBar* bar);
    QLabel* label_;
    TStatusBar* bar_;
    AnsiString text_;
    int width_ = 50;
    TColor fontColor_ = clWindowText;
    bool bold_ = false;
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
// The panels stand side by side from the left edge, each as wide as its Width and the last to
// the bar's end; on a bar narrower than they are, what lies past its right edge is cut off and
// no panel is drawn over another.
class TStatusBar : public TWinControl {
public:
    explicit TStatusBar(TComponent* owner);

    TStatusPanels* Panels() { return &panels_; }
    bool SimplePanel() const { return simplePanel_; }
    void setSimplePanel(bool on);
    AnsiString SimpleText() const { return simpleText_; }
    void setSimpleText(const AnsiString& text);
    // Where the panel is drawn, in the bar's coordinates, as far as it shows inside the bar (the
    // rectangle an owner-drawn panel is painted in); empty when it lies wholly past the right
    // edge, the bar shows its simple text or there is no such panel.
    TRect PanelRect(int index) const;

    QStatusBar* Bar() const;

private:
    friend class TStatusPanels;
    friend class TStatusPanel;
    void Arrange();
    void PlacePanels();
    TStatusPanels panels_;
    // The panels' strip, the width the bar gives it.
    QWidget* strip_ = nullptr;
    QLabel* simple_ = nullptr;
    AnsiString simpleText_;
    bool simplePanel_ = false;
};

}  // namespace vcl

// --- Rich edits, track bars, up-downs, date and time pickers ---
#include "platform/vcl/StdCtrls.h"

#include <QPointer>

class QDateTimeEdit;
class QSlider;
class QTextEdit;
class QToolButton;

namespace vcl {

class TRichEdit;

// The character formatting of a rich edit's selection (SelAttributes): reading gives the
// formatting at the selection's start; setting formats the selection, or with nothing selected
// the text typed or added next at the caret. DefAttributes is the formatting of all text that
// has none of its own (the control's font). Formatting fires no OnChange.
class TTextAttributes {
public:
    TColor Color() const;
    void setColor(TColor color);
    TFontStyles Style() const;
    void setStyle(TFontStyles style);
    // Points.
    int Size() const;
    void setSize(int points);
    AnsiString Name() const;
    void setName(const AnsiString& name);

private:
    friend class TRichEdit;
    TTextAttributes(TRichEdit* edit, bool defaults) : edit_(edit), defaults_(defaults) {}
    TRichEdit* edit_;
    bool defaults_;
};

// A rich edit's lines. A line added or inserted takes the formatting at the caret (what
// SelAttributes set there) and leaves the caret after it, so a log written as
// "SelStart = GetTextLen(); SelAttributes->Color = clRed; Lines->Add(...)" comes out red.
class TRichEditStrings : public TStrings {
public:
    int Count() const override;
    AnsiString Get(int index) const override;
    void Put(int index, const AnsiString& s) override;
    void Insert(int index, const AnsiString& s) override;
    void Delete(int index) override;
    void Clear() override;
    void setText(const AnsiString& text) override;

    // Writes the text as RTF with its colour table (as plain lines ending CR LF when the rich
    // edit's PlainText is set), through a temporary file renamed over the target, so a failed
    // save leaves the old file whole. Raises EFCreateError when it cannot.
    void SaveToFile(const AnsiString& fileName) const;
    // Replaces the text with the file's: RTF (text, paragraphs, colours, bold, italic,
    // underline, strike-out and sizes; what else it holds is passed over) or, when it is no RTF
    // or PlainText is set, plain lines. Raises EFOpenError when it cannot be read, leaving the
    // text as it was.
    void LoadFromFile(const AnsiString& fileName);

private:
    friend class TRichEdit;
    explicit TRichEditStrings(TRichEdit* edit) : edit_(edit) {}
    TRichEdit* edit_;
};

class TRichEdit : public TWinControl {
public:
    explicit TRichEdit(TComponent* owner);
    ~TRichEdit() override;

    TRichEditStrings* Lines() const { return lines_.get(); }
    AnsiString Caption() const override { return Text(); }
    void setCaption(const AnsiString& caption) override { setText(caption); }
    // The lines joined with CR LF.
    AnsiString Text() const override;
    void setText(const AnsiString& text) override;
    bool ReadOnly() const;
    void setReadOnly(bool on);
    bool WordWrap() const;
    void setWordWrap(bool on);
    bool PlainText() const { return plainText_; }
    void setPlainText(bool on) { plainText_ = on; }
    void Clear() { setText(""); }

    // Positions count a line break as one character; GetTextLen is the end of the text.
    int GetTextLen() const;
    int SelStart() const;
    void setSelStart(int start);
    int SelLength() const;
    void setSelLength(int length);
    AnsiString SelText() const;
    void SelectAll();
    TTextAttributes* SelAttributes() { return &selAttributes_; }
    TTextAttributes* DefAttributes() { return &defAttributes_; }

    // The whole text as the RTF SaveToFile writes.
    AnsiString RtfText() const;
    // Replaces the text with an RTF document's, as LoadFromFile does.
    void setRtfText(const AnsiString& rtf);

    TNotifyEvent OnChange;
    TNotifyEvent OnSelectionChange;

    QTextEdit* Editor() const;

private:
    friend class TTextAttributes;
    friend class TRichEditStrings;
    std::unique_ptr<TRichEditStrings> lines_;
    TTextAttributes selAttributes_;
    TTextAttributes defAttributes_;
    bool plainText_ = false;
    bool formatting_ = false;
};

enum TTrackBarOrientation { trHorizontal, trVertical };
enum TTickStyle { tsNone, tsAuto, tsManual };

// A slider. OnChange fires whenever Position changes: dragged, set from code, or held inside a
// new Min or Max. Min above Max moves Max up to it (and the other way round).
class TTrackBar : public TWinControl {
public:
    explicit TTrackBar(TComponent* owner);

    int Min() const;
    void setMin(int value);
    int Max() const;
    void setMax(int value);
    int Position() const;
    void setPosition(int value);
    // The distance between tick marks.
    int Frequency() const { return frequency_; }
    void setFrequency(int frequency);
    int LineSize() const;
    void setLineSize(int size);
    int PageSize() const;
    void setPageSize(int size);
    TTrackBarOrientation Orientation() const { return orientation_; }
    void setOrientation(TTrackBarOrientation orientation);
    TTickStyle TickStyle() const { return tickStyle_; }
    void setTickStyle(TTickStyle style);

    TNotifyEvent OnChange;

    QSlider* Slider() const;

private:
    int frequency_ = 1;
    TTrackBarOrientation orientation_ = trHorizontal;
    TTickStyle tickStyle_ = tsAuto;
};

enum TUDBtnType { btNext, btPrev };
enum TUDOrientation { udHorizontal, udVertical };
enum TUpDownDirection { updNone, updUp, updDown };
using TUDClickEvent = std::function<void(TObject* Sender, TUDBtnType Button)>;
using TUDChangingEvent = std::function<void(TObject* Sender, bool& AllowChange)>;
using TUDChangingEventEx = std::function<void(TObject* Sender, bool& AllowChange, short NewValue,
                                              TUpDownDirection Direction)>;

// Up and down arrows that step Position between Min and Max by Increment (round to the other end
// with Wrap). With an Associate edit the up-down sits at the edit's right end (taking its width
// from the edit), shows Position in it (with thousands separators when Thousands is set), and
// reads Position back from it, so what the operator typed counts. A click on an arrow fires
// OnChanging (and OnChangingEx with the new value), which may refuse the step, then OnClick
// whether or not the step was allowed; setting Position from code fires neither. With ArrowKeys
// (the default) the up and down keys in the edit click the arrows.
class TUpDown : public TWinControl {
public:
    explicit TUpDown(TComponent* owner);
    ~TUpDown() override;

    int Min() const { return min_; }
    void setMin(int value);
    int Max() const { return max_; }
    void setMax(int value);
    int Position() const;
    void setPosition(int value);
    int Increment() const { return increment_; }
    void setIncrement(int increment) { increment_ = increment; }
    bool Wrap() const { return wrap_; }
    void setWrap(bool on) { wrap_ = on; }
    bool Thousands() const { return thousands_; }
    void setThousands(bool on);
    bool ArrowKeys() const { return arrowKeys_; }
    void setArrowKeys(bool on) { arrowKeys_ = on; }
    TUDOrientation Orientation() const { return orientation_; }
    void setOrientation(TUDOrientation orientation);
    // nullptr when none (or the edit has been freed).
    TWinControl* Associate() const;
    void setAssociate(TWinControl* edit);

    // As the operator's click on the up (btNext) or down (btPrev) arrow.
    void ClickButton(TUDBtnType button);

    // The up-down's own click event, with the arrow that was clicked.
    TUDClickEvent OnClick;
    TUDChangingEvent OnChanging;
    TUDChangingEventEx OnChangingEx;

private:
    void UpdateAssociate();
    AnsiString PositionText() const;
    std::unique_ptr<QObject> keys_;  // watches the associate's arrow keys
    QToolButton* up_ = nullptr;
    QToolButton* down_ = nullptr;
    TWinControl* associate_ = nullptr;
    QPointer<QWidget> associateWidget_;
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
    int increment_ = 1;
    bool wrap_ = false;
    bool thousands_ = true;
    bool arrowKeys_ = true;
    TUDOrientation orientation_ = udVertical;
};

enum TDateTimeKind { dtkDate, dtkTime };
enum TDTDateFormat { dfShort, dfLong };

// A date or time field. Date is the DateTime's whole days, Time its fraction; setting one keeps
// the other. Format is the picker's own pattern (d dd ddd dddd, M MM MMM MMMM, y yy yyyy, h hh
// H HH, m mm, s ss, t tt, 'text'); empty gives the short or long date, or the long time.
// OnChange fires when the operator changes the value, not when it is set from code.
class TDateTimePicker : public TWinControl {
public:
    explicit TDateTimePicker(TComponent* owner);

    TDateTime DateTime() const;
    void setDateTime(TDateTime value);
    TDateTime Date() const;
    void setDate(TDateTime value);
    TDateTime Time() const;
    void setTime(TDateTime value);
    TDateTimeKind Kind() const { return kind_; }
    void setKind(TDateTimeKind kind);
    AnsiString Format() const { return format_; }
    void setFormat(const AnsiString& format);
    TDTDateFormat DateFormat() const { return dateFormat_; }
    void setDateFormat(TDTDateFormat format);

    TNotifyEvent OnChange;

    QDateTimeEdit* Edit() const;
    // The Qt display format a picker pattern stands for.
    static AnsiString QtFormatOf(const AnsiString& format);

private:
    void ApplyFormat();
    TDateTimeKind kind_ = dtkDate;
    TDTDateFormat dateFormat_ = dfShort;
    AnsiString format_;
    bool quiet_ = false;
};

// A tree of text nodes. Each node carries a number of the program's own (Data). OnClick fires
// when the operator clicks a node (Selected is that node by then); selecting from code fires
// nothing.
class TTreeView;

class TTreeNode {
public:
    AnsiString Text() const { return text_; }
    void setText(const AnsiString& text);
    std::intptr_t Data() const { return data_; }
    void setData(std::intptr_t data) { data_ = data; }
    TTreeNode* Parent() const { return parent_; }
    int Count() const { return int(children_.size()); }
    TTreeNode* Item(int index) const;
    int Level() const { return parent_ ? parent_->Level() + 1 : 0; }
    bool Selected() const;
    void setSelected(bool on);
    void Expand(bool recurse);

private:
    friend class TTreeView;
    TTreeView* tree_ = nullptr;
    TTreeNode* parent_ = nullptr;
    QTreeWidgetItem* item_ = nullptr;
    AnsiString text_;
    std::intptr_t data_ = 0;
    std::vector<TTreeNode*> children_;
};

class TTreeView : public TWinControl {
public:
    explicit TTreeView(TComponent* owner);
    ~TTreeView() override;

    // A node at the top (parent nullptr) or under parent, after its last child.
    TTreeNode* AddChild(TTreeNode* parent, const AnsiString& text);
    // Every node, parents before their children, in tree order.
    int Count() const { return int(nodes_.size()); }
    TTreeNode* Item(int index) const;
    void Clear();
    TTreeNode* Selected() const;
    void setSelected(TTreeNode* node);
    void FullExpand();
    // Clicks the node as the operator does: selects it, then OnClick.
    void ClickNode(TTreeNode* node);

    QTreeWidget* Tree() const;

private:
    friend class TTreeNode;
    TTreeNode* NodeOf(const QTreeWidgetItem* item) const;
    std::vector<std::unique_ptr<TTreeNode>> nodes_;
};

}  // namespace vcl
