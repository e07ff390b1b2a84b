/*
 * Keeps a group box's radio buttons in step with a list of strings: an edit of the list ends in
 * Rebuild, which deletes the old buttons and lays out new ones, filling the grid column by column.
 * A button's id in the QButtonGroup is its item's index, so lookups and the toggled handler need
 * no other map. itemIndex_ carries the choice across rebuilds, and quiet_ keeps toggles caused by
 * the code itself from reaching Click.
 */
#include "platform/vcl/ExtCtrls.h"

#include "platform/vcl/Convert.h"
#include "platform/vcl/Internal.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>

#include <algorithm>

namespace vcl {

// A radio group's items: each change rebuilds the buttons.
class RadioItems : public TStrings {
public:
    explicit RadioItems(TRadioGroup* group) : group_(group) {}

    int Count() const override { return int(items_.size()); }
    AnsiString Get(int index) const override
    {
        CheckIndex(index);
        return items_[size_t(index)];
    }
    void Put(int index, const AnsiString& s) override
    {
        CheckIndex(index);
        items_[size_t(index)] = s;
        Changed();
    }
    void Insert(int index, const AnsiString& s) override
    {
        CheckIndex(index, true);
        items_.insert(items_.begin() + index, s);
        Changed();
    }
    void Delete(int index) override
    {
        CheckIndex(index);
        items_.erase(items_.begin() + index);
        Changed();
    }
    void Clear() override
    {
        items_.clear();
        Changed();
    }
    void setText(const AnsiString& text) override
    {
        // One rebuild for the whole text, not one per line.
        std::vector<AnsiString> lines;
        {
            // Without a group, Changed does nothing, so the base class can fill this list without
            // touching any buttons.
            RadioItems scratch(nullptr);
            scratch.TStrings::setText(text);
            lines = std::move(scratch.items_);
        }
        items_ = std::move(lines);
        Changed();
    }

private:
    void Changed()
    {
        if (group_) group_->Rebuild();
    }
    TRadioGroup* group_;
    std::vector<AnsiString> items_;
};

TRadioGroup::TRadioGroup(TComponent* owner) : TWinControl(owner, new detail::CaptionFramedGroup)
{
    items_ = std::make_unique<RadioItems>(this);
    group_ = new QButtonGroup(Widget());
    layout_ = new QGridLayout(Widget());
    layout_->setContentsMargins(8, 4, 8, 4);
    layout_->setSpacing(0);
    Widget()->resize(185, 105);
    AutoParent();
}

TRadioGroup::~TRadioGroup() = default;

QGroupBox* TRadioGroup::Group() const { return static_cast<QGroupBox*>(Widget()); }

void TRadioGroup::ApplyCaption()
{
    if (Group()) Group()->setTitle(ToQ(Caption()));
}

QWidget* TRadioGroup::Buttons(int index) const { return group_ ? group_->button(index) : nullptr; }

void TRadioGroup::setColumns(int columns)
{
    columns = std::max(columns, 1);
    if (columns == columns_) return;
    columns_ = columns;
    Rebuild();
}

void TRadioGroup::Rebuild()
{
    if (!Group()) return;
    quiet_ = true;
    for (QAbstractButton* b : group_->buttons()) {
        group_->removeButton(b);
        delete b;
    }
    const int count = items_->Count();
    itemIndex_ = std::min(itemIndex_, count - 1);
    // Rounded up: 7 items in 3 columns give 3 rows per column, and item 4 then lands in row 1,
    // column 1.
    const int perColumn = std::max((count + columns_ - 1) / columns_, 1);
    for (int i = 0; i < count; ++i) {
        auto* b = new QRadioButton(ToQ(items_->Get(i)), Widget());
        group_->addButton(b, i);
        layout_->addWidget(b, i % perColumn, i / perColumn);
        if (i == itemIndex_) b->setChecked(true);
        QObject::connect(b, &QRadioButton::toggled, Widget(),
                         [this, i](bool on) { ButtonToggled(i, on); });
        b->setVisible(true);
    }
    quiet_ = false;
}

void TRadioGroup::ButtonToggled(int index, bool on)
{
    // A change of choice toggles two buttons, the old one off and the new one on; reacting to the
    // second alone runs Click once.
    if (quiet_ || !on) return;
    itemIndex_ = index;
    Click();
}

void TRadioGroup::setItemIndex(int index)
{
    // Out-of-range values are clamped, not refused: with 3 items, 9 becomes 2 and -5 becomes -1.
    // An empty list leaves only -1.
    index = std::clamp(index, -1, items_->Count() - 1);
    if (index == itemIndex_) return;
    if (index < 0) {
        quiet_ = true;
        // An exclusive QButtonGroup does not let its checked button be unchecked, so exclusivity
        // is lifted for this one step.
        group_->setExclusive(false);
        if (QAbstractButton* b = group_->button(itemIndex_)) b->setChecked(false);
        group_->setExclusive(true);
        quiet_ = false;
        itemIndex_ = -1;
        return;
    }
    // itemIndex_ is not set here: the toggled signal leads to ButtonToggled, which stores the
    // index before it calls Click.
    group_->button(index)->setChecked(true);  // fires OnClick through the button
}

}  // namespace vcl
