#include "platform/vcl/Design.h"

#include "platform/rtl/Strings.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace vcl::design {
namespace {

// '#' becomes the digit, "##" one '#'.
AnsiString Expand(const AnsiString& pattern, int digit)
{
    AnsiString out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '#') {
            out += pattern[i];
        } else if (i + 1 < pattern.size() && pattern[i + 1] == '#') {
            out += '#';
            ++i;
        } else {
            out += std::to_string(digit);
        }
    }
    return out;
}

void ApplyFont(TControl& control, const ControlSettings& s)
{
    if (s.parentFont) control.setParentFont(*s.parentFont);
    TFont* font = control.Font();
    if (s.fontName) font->setName(*s.fontName);
    if (s.fontHeight) font->setHeight(*s.fontHeight);
    if (s.fontStyle) font->setStyle(*s.fontStyle);
    if (s.fontColor) font->setColor(*s.fontColor);
    if (s.charset) font->setCharset(*s.charset);
}

}  // namespace

void Merge(ControlSettings& into, const ControlSettings& from)
{
    const auto take = [](auto& a, const auto& b) {
        if (b) a = b;
    };
    take(into.caption, from.caption);
    take(into.hint, from.hint);
    take(into.bounds, from.bounds);
    take(into.visible, from.visible);
    take(into.enabled, from.enabled);
    take(into.showHint, from.showHint);
    take(into.parentFont, from.parentFont);
    take(into.parentColor, from.parentColor);
    take(into.tabStop, from.tabStop);
    take(into.tabOrder, from.tabOrder);
    take(into.tag, from.tag);
    take(into.fontHeight, from.fontHeight);
    take(into.color, from.color);
    take(into.fontColor, from.fontColor);
    take(into.fontName, from.fontName);
    take(into.fontStyle, from.fontStyle);
    take(into.charset, from.charset);
    take(into.align, from.align);
    take(into.anchors, from.anchors);
    take(into.cursor, from.cursor);
    take(into.alignment, from.alignment);
    take(into.layout, from.layout);
    take(into.autoSize, from.autoSize);
    take(into.wordWrap, from.wordWrap);
    take(into.transparent, from.transparent);
}

void Fail(const Place& where, const AnsiString& message)
{
    const AnsiString form = where.form && !where.form->Name().empty()
                                ? where.form->Name()
                                : (where.form ? KindName(*where.form) : AnsiString("form"));
    const AnsiString name = where.name.empty() ? AnsiString("(no name)") : where.name;
    throw EDesignError(form + ", row " + std::to_string(where.row) + " " + name + ": " + message);
}

AnsiString KindName(const std::type_info& type)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    AnsiString name = status == 0 && demangled ? AnsiString(demangled.get()) : type.name();
    // Namespaces go; template arguments are kept whole.
    const size_t angle = name.find('<');
    const size_t colon = name.rfind("::", angle);
    if (colon != AnsiString::npos) name = name.substr(colon + 2);
    return name;
}

AnsiString KindName(const TObject& object) { return KindName(typeid(object)); }

void FormRow::Apply(TForm& form) const
{
    form.setName(name_);
    if (formStyle_) form.setFormStyle(*formStyle_);
    if (position_) form.setPosition(*position_);
    ApplyFont(form, s_);
    if (s_.parentColor) form.setParentColor(*s_.parentColor);
    if (s_.color) form.setColor(*s_.color);
    if (s_.caption) form.setCaption(*s_.caption);
    if (s_.hint) form.setHint(*s_.hint);
    if (s_.showHint) form.setShowHint(*s_.showHint);
    if (s_.tag) form.setTag(*s_.tag);
    if (s_.cursor) form.setCursor(*s_.cursor);
    if (s_.enabled) form.setEnabled(*s_.enabled);
    if (keyPreview_) form.setKeyPreview(*keyPreview_);
    if (s_.bounds) {
        const auto& b = *s_.bounds;
        form.SetBounds(b[0], b[1], b[2], b[3]);
    }
    if (clientSize_) {
        form.setClientWidth(clientSize_->first);
        form.setClientHeight(clientSize_->second);
    }
    if (borderStyle_) form.setBorderStyle(*borderStyle_);
    if (borderIcons_) form.setBorderIcons(*borderIcons_);
    if (windowState_) form.setWindowState(*windowState_);
    const Place where{&form, 0, name_};
    if (s_.align || s_.anchors || s_.tabOrder || s_.tabStop || s_.alignment || s_.layout ||
        s_.autoSize || s_.wordWrap || s_.transparent) {
        Fail(where, "a form has no Align, Anchors, tab order or text layout");
    }
    if (s_.visible) form.setVisible(*s_.visible);
}

void Builder::Add(int row, const AnsiString& name, const AnsiString& parent,
                  const std::optional<std::pair<int, int>>& range, const ControlSettings& s)
{
    const AnsiString caption = s.caption.value_or(AnsiString());
    const AnsiString hint = s.hint.value_or(AnsiString());
    if (!range) {
        instances_.push_back({row, 0, name, parent, caption, hint});
        return;
    }
    if (range->second < range->first) {
        Fail({&form_, row, name}, "its range " + std::to_string(range->first) + " to " +
                                      std::to_string(range->second) + " is empty");
    }
    if (name.find('#') == AnsiString::npos) {
        Fail({&form_, row, name}, "repeats over a range, but its name has no '#' for the digit");
    }
    for (int d = range->first; d <= range->second; ++d) {
        instances_.push_back(
            {row, d, Expand(name, d), Expand(parent, d), Expand(caption, d), Expand(hint, d)});
    }
}

Place Builder::Where(size_t i) const { return {&form_, instances_[i].row, instances_[i].name}; }

void Builder::CheckNames() const
{
    for (size_t i = 0; i < instances_.size(); ++i) {
        const Instance& in = instances_[i];
        if (in.name.empty()) Fail(Where(i), "has no name");
        if (SameText(in.name, form_.Name())) Fail(Where(i), "has the form's own name");
        for (size_t j = 0; j < i; ++j) {
            if (SameText(instances_[j].name, in.name)) {
                Fail(Where(i), "the name is given twice (rows " +
                                   std::to_string(instances_[j].row) + " and " +
                                   std::to_string(in.row) + ")");
            }
        }
        if (form_.FindComponent(in.name)) {
            Fail(Where(i), "the form already has a component of that name");
        }
    }
}

void Builder::CheckMember(const vcl::design::Place& where, const void* address, int slot)
{
    for (const auto& [a, s, row] : members_) {
        if (a == address && s == slot) {
            Fail(where, "its member is bound already by row " + std::to_string(row));
        }
    }
    members_.emplace_back(address, slot, where.row);
}

void Builder::Put(size_t i, TComponent& made, const ControlSettings& s)
{
    const Instance& in = instances_[i];
    made_.push_back(&made);
    made.setName(in.name);
    if (s.tag) made.setTag(*s.tag);
    auto* control = dynamic_cast<TControl*>(&made);
    if (!control) {
        const bool placed = s.caption || s.hint || s.bounds || s.visible || s.showHint ||
                            s.parentFont || s.parentColor || s.tabStop || s.tabOrder ||
                            s.fontHeight || s.color || s.fontColor || s.fontName || s.fontStyle ||
                            s.charset || s.align || s.anchors || s.cursor || !in.parent.empty();
        if (placed) {
            Fail(Where(i), "is a " + KindName(made) +
                               ", which is no control: it has no parent, place or looks");
        }
        return;
    }

    TWinControl* parent = &form_;
    if (!in.parent.empty() && !SameText(in.parent, form_.Name())) {
        TComponent* found = nullptr;
        for (size_t j = 0; j + 1 < made_.size(); ++j) {
            if (SameText(made_[j]->Name(), in.parent)) found = made_[j];
        }
        // A later table (a form that adds to the one it derives from) may place its controls on
        // those of an earlier one.
        if (!found &&
            std::find(made_.begin(), made_.end(), form_.FindComponent(in.parent)) == made_.end()) {
            found = form_.FindComponent(in.parent);
        }
        if (!found) Fail(Where(i), "its parent " + in.parent + " is not an earlier row");
        parent = dynamic_cast<TWinControl*>(found);
        if (!parent) {
            Fail(Where(i), "its parent " + in.parent + " is a " + KindName(*found) +
                               ", which cannot hold controls");
        }
    }
    control->setParent(parent);

    ApplyFont(*control, s);
    if (s.parentColor) control->setParentColor(*s.parentColor);
    if (s.color) control->setColor(*s.color);
    if (s.caption) control->setCaption(in.caption);
    if (s.hint) control->setHint(in.hint);
    if (s.showHint) control->setShowHint(*s.showHint);
    if (s.cursor) control->setCursor(*s.cursor);
    if ((s.tabOrder || s.tabStop) && !dynamic_cast<TWinControl*>(control)) {
        Fail(Where(i), "is a " + KindName(made) + ", which takes no focus and has no tab order");
    }
}

void Builder::Finish(TComponent& made, const ControlSettings& s)
{
    auto* control = dynamic_cast<TControl*>(&made);
    if (!control) return;
    if (s.bounds) {
        const auto& b = *s.bounds;
        control->SetBounds(b[0], b[1], b[2], b[3]);
    }
    if (s.anchors) control->setAnchors(*s.anchors);
    if (s.align) control->setAlign(*s.align);
    if (s.visible) control->setVisible(*s.visible);
    if (s.enabled) control->setEnabled(*s.enabled);
    if (auto* w = dynamic_cast<TWinControl*>(control)) {
        if (s.tabStop) w->setTabStop(*s.tabStop);
        if (s.tabOrder) w->setTabOrder(*s.tabOrder);
    }
}

}  // namespace vcl::design
