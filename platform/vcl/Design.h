#pragma once
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"

#include <array>
#include <functional>
#include <initializer_list>
#include <optional>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

// A form's controls as its design table: one row per control, walked in order by Build.
//
//     TfrmMachineModeSelection::TfrmMachineModeSelection(vcl::TComponent* owner)
//         : vcl::TForm(owner)
//     {
//         using namespace vcl;
//         Build(*this, FormRow("frmMachineModeSelection")
//                          .Caption("Machine Mode Selection").Bounds(477, 208, 462, 280)
//                          .BorderIcons(biSystemMenu).Font("MS Sans Serif", -11),
//               {
//                   VCL_ROW(Label1).Caption("Machine Running Mode").FontHeight(-33)
//                       .FontStyle(fsBold).Bounds(56, 24, 357, 37),
//                   VCL_ROW(btnSort).Caption("Sort").FontHeight(-33).Bounds(48, 96, 153, 121)
//                       .TabOrder(0).Init([](TButton& b) { b.setModalResult(mrYes); })
//                       .OnClick(&TfrmMachineModeSelection::btnSortClick),
//               });
//     }
//
// VCL_ROW(member) makes the row of a member `T* member`: the design name is the member's name,
// the kind is T (VCL_ROW_AS(Kind, member) makes a Kind into a member of a base type). A control
// without a member is VCL_ROW_OF(Kind, "name"). Controls that repeat with a digit come from one
// template over a range: VCL_ROWS(member, "lblTape#Qty", 1, 6) fills `std::array<T*, 6> member`
// with lblTape1Qty to lblTape6Qty; '#' in the name, parent, caption and hint becomes the digit
// ("##" is one '#'); Init([](TPanel& p, int n) {...}) gets the digit too.
//
// Settings that several rows share are a Style: `const Style caption = Style().FontColor(clWhite)
// .AutoSize(false);` then `VCL_ROW(txtLotNo).Like(caption).Bounds(...)`.
//
// A row's kind is any control (or other component, such as a timer) made from its owner: every
// one is owned by the form; a control is placed on its row's parent (In("Panel1"); the form
// when none is given), which must come earlier in the table. A property is set only when its
// row gives it; kind-specific ones (Alignment, AutoSize, WordWrap, Transparent, Layout) work on
// every class that has the setter, and Init gives any other typed setting. Events are bound
// with On(&Class::Event, &Form::Handler) (or OnClick, OnDblClick, ...); OnClick on an up-down's
// row binds the up-down's own OnClick(Sender, Button) and refuses a plain notify handler.
//
// Build fails with EDesignError, naming the form and the row, when a row has no name, a name
// is given twice, a parent is missing or cannot hold controls, a member is bound twice, or a
// member, Init, event or property belongs to another kind than the row's control.
namespace vcl {

class EDesignError : public EComponentError {
public:
    using EComponentError::EComponentError;
};

namespace design {

// The settings every control has; each is applied only when a row gives it.
struct ControlSettings {
    std::optional<AnsiString> caption, hint;
    std::optional<std::array<int, 4>> bounds;
    std::optional<bool> visible, enabled, showHint, parentFont, parentColor, tabStop;
    std::optional<int> tabOrder, tag, fontHeight;
    std::optional<TColor> color, fontColor;
    std::optional<AnsiString> fontName;
    std::optional<TFontStyles> fontStyle;
    std::optional<TFontCharset> charset;
    std::optional<TAlign> align;
    std::optional<TAnchors> anchors;
    std::optional<TCursor> cursor;
    // Kind-specific.
    std::optional<TAlignment> alignment;
    std::optional<TTextLayout> layout;
    std::optional<bool> autoSize, wordWrap, transparent;
};

// Copies into `into` every setting `from` gives.
void Merge(ControlSettings& into, const ControlSettings& from);

// The fluent setters shared by control rows, the form row and styles.
template <class Derived>
class Settings {
public:
    // Takes every setting a style gives (a shared font, colour, size); later setters override.
    template <class Other>
    Derived& Like(const Settings<Other>& style)
    {
        Merge(s_, style.settings());
        return static_cast<Derived&>(*this);
    }

    Derived& Caption(const AnsiString& v) { return set(s_.caption, v); }
    Derived& Hint(const AnsiString& v) { return set(s_.hint, v); }
    Derived& Bounds(int left, int top, int width, int height)
    {
        return set(s_.bounds, std::array<int, 4>{left, top, width, height});
    }
    Derived& Visible(bool v) { return set(s_.visible, v); }
    Derived& Enabled(bool v) { return set(s_.enabled, v); }
    Derived& ShowHint(bool v) { return set(s_.showHint, v); }
    Derived& Tag(int v) { return set(s_.tag, v); }
    Derived& Color(TColor v) { return set(s_.color, v); }
    Derived& ParentColor(bool v) { return set(s_.parentColor, v); }
    Derived& ParentFont(bool v) { return set(s_.parentFont, v); }
    // Pixel heights as designs give them (negative: character height).
    Derived& Font(const AnsiString& name, int height)
    {
        s_.fontName = name;
        return set(s_.fontHeight, height);
    }
    Derived& FontHeight(int v) { return set(s_.fontHeight, v); }
    Derived& FontStyle(TFontStyles v) { return set(s_.fontStyle, v); }
    Derived& FontColor(TColor v) { return set(s_.fontColor, v); }
    Derived& Charset(TFontCharset v) { return set(s_.charset, v); }
    Derived& Cursor(TCursor v) { return set(s_.cursor, v); }
    Derived& Align(TAlign v) { return set(s_.align, v); }
    Derived& Anchors(TAnchors v) { return set(s_.anchors, v); }
    Derived& TabOrder(int v) { return set(s_.tabOrder, v); }
    Derived& TabStop(bool v) { return set(s_.tabStop, v); }
    Derived& Alignment(TAlignment v) { return set(s_.alignment, v); }
    Derived& Layout(TTextLayout v) { return set(s_.layout, v); }
    Derived& AutoSize(bool v) { return set(s_.autoSize, v); }
    Derived& WordWrap(bool v) { return set(s_.wordWrap, v); }
    Derived& Transparent(bool v) { return set(s_.transparent, v); }

    const ControlSettings& settings() const { return s_; }

protected:
    ControlSettings s_;

private:
    template <class V, class A>
    Derived& set(std::optional<V>& slot, A&& value)
    {
        slot = std::forward<A>(value);
        return static_cast<Derived&>(*this);
    }
};

// Settings shared by several rows: Row.Like(style).
class Style : public Settings<Style> {};

// Where a row is, for the messages.
struct Place {
    const TForm* form;
    int row;  // 1-based position in the table
    AnsiString name;
};

[[noreturn]] void Fail(const Place& where, const AnsiString& message);

// The kind of an object as its class is named, without namespaces ("TButton").
AnsiString KindName(const std::type_info& type);
AnsiString KindName(const TObject& object);

// Applies the kind-specific settings through the control's own setters.
template <class T>
void ApplyKindSettings(const Place& where, T& c, const ControlSettings& s)
{
    auto refuse = [&](const char* property) {
        Fail(where, KindName(typeid(c)) + " has no " + property);
    };
    if (s.alignment) {
        if constexpr (requires { c.setAlignment(*s.alignment); })
            c.setAlignment(*s.alignment);
        else
            refuse("Alignment");
    }
    if (s.layout) {
        if constexpr (requires { c.setLayout(*s.layout); })
            c.setLayout(*s.layout);
        else
            refuse("Layout");
    }
    if (s.wordWrap) {
        if constexpr (requires { c.setWordWrap(*s.wordWrap); })
            c.setWordWrap(*s.wordWrap);
        else
            refuse("WordWrap");
    }
    if (s.transparent) {
        if constexpr (requires { c.setTransparent(*s.transparent); })
            c.setTransparent(*s.transparent);
        else
            refuse("Transparent");
    }
    // Components that are no control (timers) may still be enabled or not.
    if constexpr (!std::is_base_of_v<TControl, T>) {
        if (s.enabled) {
            if constexpr (requires { c.setEnabled(*s.enabled); })
                c.setEnabled(*s.enabled);
            else
                refuse("Enabled");
        }
    }
    if (s.autoSize) {
        if constexpr (requires { c.setAutoSize(*s.autoSize); })
            c.setAutoSize(*s.autoSize);
        else
            refuse("AutoSize");
    }
}

// The parameter type of a one-argument callable (Init's lambda names the kind it sets).
template <class Fn>
struct InitArg;
template <class C, class R, class A>
struct InitArg<R (C::*)(A) const> {
    using type = std::remove_cvref_t<A>;
};
template <class C, class R, class A>
struct InitArg<R (C::*)(A)> {
    using type = std::remove_cvref_t<A>;
};
template <class R, class A>
struct InitArg<R (*)(A)> {
    using type = std::remove_cvref_t<A>;
};
template <class C, class R, class A>
struct InitArg<R (C::*)(A, int) const> {
    using type = std::remove_cvref_t<A>;
};
template <class C, class R, class A>
struct InitArg<R (C::*)(A, int)> {
    using type = std::remove_cvref_t<A>;
};
template <class Fn>
requires requires { &Fn::operator(); }
struct InitArg<Fn> : InitArg<decltype(&Fn::operator())> {};

// One row of a form of class F.
template <class F>
class Row : public Settings<Row<F>> {
public:
    using Create = std::function<TComponent*(F& form)>;
    // Applies the kind-specific settings to the new control.
    using KindApply =
        std::function<void(TComponent& made, const ControlSettings& s, const Place& where)>;
    // Binds the new control (its member, events, typed settings); digit is the template's value.
    using Step = std::function<void(F& form, TComponent& made, int digit, const Place& where)>;

    Row(AnsiString name, Create create, KindApply kindApply)
        : name_(std::move(name)), create_(std::move(create)), kindApply_(std::move(kindApply))
    {
    }

    // Binds the control of each instance; the builders of member rows add theirs first.
    Row& Then(Step step)
    {
        steps_.push_back(std::move(step));
        return *this;
    }

    // The parent control's design name ('#' is the template's digit).
    Row& In(const AnsiString& parent)
    {
        parent_ = parent;
        return *this;
    }

    // Repeats the row for first..last.
    Row& Over(int first, int last)
    {
        range_ = {first, last};
        return *this;
    }

    // A typed setting: fn(Kind&) or fn(Kind&, int digit).
    template <class Fn>
    Row& Init(Fn fn)
    {
        using K = typename InitArg<Fn>::type;
        steps_.push_back([fn](F&, TComponent& control, int digit, const Place& where) {
            auto* typed = dynamic_cast<K*>(&control);
            if (!typed) {
                Fail(where, "is a " + KindName(control) + ", its settings are for a " +
                                KindName(typeid(K)));
            }
            if constexpr (std::is_invocable_v<Fn, K&, int>)
                fn(*typed, digit);
            else
                fn(*typed);
        });
        return *this;
    }

    // Binds an event of class C (a std::function member) to a handler of the form, or to any
    // callable of the event's signature.
    template <class C, class Sig, class H>
    Row& On(std::function<Sig> C::*event, H handler)
    {
        steps_.push_back([event, handler](F& form, TComponent& control, int, const Place& where) {
            auto* typed = dynamic_cast<C*>(&control);
            if (!typed) {
                Fail(where, "is a " + KindName(control) + ", which has no event of a " +
                                KindName(typeid(C)));
            }
            if constexpr (std::is_member_function_pointer_v<H>)
                typed->*event = Bind(&form, handler);
            else
                typed->*event = handler;
        });
        return *this;
    }

    // An up-down's OnClick is its own, with the button pressed: a handler of that signature
    // binds it; a plain notify handler on an up-down is refused rather than never called.
    template <class H>
    Row& OnClick(H handler)
    {
        if constexpr (IsUpDownClick<H>) {
            return On(&TUpDown::OnClick, handler);
        } else {
            steps_.push_back([](F&, TComponent& control, int, const Place& where) {
                if (dynamic_cast<TUpDown*>(&control)) {
                    Fail(where, "is a TUpDown, whose OnClick is (Sender, TUDBtnType Button)");
                }
            });
            return On(&TControl::OnClick, handler);
        }
    }
    template <class H>
    Row& OnDblClick(H handler)
    {
        return On(&TControl::OnDblClick, handler);
    }
    template <class H>
    Row& OnMouseMove(H handler)
    {
        return On(&TControl::OnMouseMove, handler);
    }
    template <class H>
    Row& OnEnter(H handler)
    {
        return On(&TControl::OnEnter, handler);
    }
    template <class H>
    Row& OnExit(H handler)
    {
        return On(&TControl::OnExit, handler);
    }

    const AnsiString& name() const { return name_; }
    const AnsiString& parent() const { return parent_; }
    const std::optional<std::pair<int, int>>& range() const { return range_; }
    const Create& create() const { return create_; }
    const KindApply& kindApply() const { return kindApply_; }
    const std::vector<Step>& steps() const { return steps_; }
    // Where the row's member lies in a form and whether it is an array (one place per digit).
    std::function<std::pair<const void*, bool>(F& form)> member;

private:
    template <class H>
    static constexpr bool IsUpDownClick =
        std::is_member_function_pointer_v<H> ? std::is_invocable_v<H, F*, TObject*, TUDBtnType>
                                             : std::is_invocable_v<H, TObject*, TUDBtnType>;

    AnsiString name_;
    AnsiString parent_;
    std::optional<std::pair<int, int>> range_;
    Create create_;
    KindApply kindApply_;
    std::vector<Step> steps_;
};

template <class K, class F>
Row<F> MakeRow(const char* name)
{
    static_assert(std::is_base_of_v<TComponent, K>, "a row's kind is a component");
    static_assert(std::is_constructible_v<K, TComponent*>, "a component is made from its owner");
    return Row<F>(
        name, [](F& form) -> TComponent* { return new K(&form); },
        [](TComponent& made, const ControlSettings& s, const Place& where) {
            ApplyKindSettings(where, static_cast<K&>(made), s);
        });
}

// A row whose control lands in a member; K is the kind made, M the member's type.
template <class K, class M, class F>
Row<F> MakeMemberRow(M* F::*member, const char* name)
{
    Row<F> row = MakeRow<K, F>(name);
    row.Then([member](F& form, TComponent& control, int, const Place& where) {
        auto* typed = dynamic_cast<M*>(&control);
        if (!typed) {
            Fail(where,
                 "is a " + KindName(control) + ", but its member is a " + KindName(typeid(M)));
        }
        form.*member = typed;
    });
    row.member = [member](F& form) { return std::pair<const void*, bool>(&(form.*member), false); };
    return row;
}

// A template's row: the control of digit d lands in (form.*member)[d - first].
template <class T, size_t N, class F>
Row<F> MakeArrayRow(std::array<T*, N> F::*member, const char* pattern, int first, int last)
{
    Row<F> row = MakeRow<T, F>(pattern);
    row.Then([member, first](F& form, TComponent& control, int digit, const Place& where) {
        const int slot = digit - first;
        if (slot < 0 || slot >= int(N)) {
            Fail(where, "lies outside its member's " + std::to_string(N) + " places");
        }
        (form.*member)[size_t(slot)] = static_cast<T*>(&control);
    });
    row.Over(first, last);
    row.member = [member](F& form) { return std::pair<const void*, bool>(&(form.*member), true); };
    return row;
}

// Rows of a family a form generates in code (pages of the same shape): the control lands in
// slot `index` of an array member...
template <class K, size_t N, class F>
Row<F> MakeSlotRow(std::array<K*, N> F::*member, size_t index, const AnsiString& name)
{
    Row<F> row = MakeRow<K, F>(name.c_str());
    row.Then([member, index](F& form, TComponent& made, int, const Place&) {
        (form.*member)[index] = static_cast<K*>(&made);
    });
    return row;
}

// ... or a template over first..last whose control of digit n lands in slot n - offset.
template <class K, size_t N, class F>
Row<F> MakeOffsetRows(std::array<K*, N> F::*member, const char* pattern, int first, int last,
                      int offset)
{
    Row<F> row = MakeRow<K, F>(pattern);
    row.Over(first, last);
    row.Then([member, offset](F& form, TComponent& made, int n, const Place&) {
        (form.*member)[size_t(n - offset)] = static_cast<K*>(&made);
    });
    return row;
}

// Applies the form's own row (name first, so that every later message names the form).
class FormRow : public Settings<FormRow> {
public:
    explicit FormRow(AnsiString name) : name_(std::move(name)) {}

    FormRow& BorderStyle(TFormBorderStyle v) { return put(borderStyle_, v); }
    FormRow& BorderIcons(TBorderIcons v) { return put(borderIcons_, v); }
    FormRow& FormStyle(TFormStyle v) { return put(formStyle_, v); }
    FormRow& Position(TPosition v) { return put(position_, v); }
    FormRow& WindowState(TWindowState v) { return put(windowState_, v); }
    FormRow& ClientSize(int width, int height)
    {
        return put(clientSize_, std::pair(width, height));
    }
    FormRow& KeyPreview(bool v) { return put(keyPreview_, v); }

    void Apply(TForm& form) const;

private:
    template <class V, class A>
    FormRow& put(std::optional<V>& slot, A&& value)
    {
        slot = std::forward<A>(value);
        return *this;
    }

    AnsiString name_;
    std::optional<TFormBorderStyle> borderStyle_;
    std::optional<TBorderIcons> borderIcons_;
    std::optional<TFormStyle> formStyle_;
    std::optional<TPosition> position_;
    std::optional<TWindowState> windowState_;
    std::optional<std::pair<int, int>> clientSize_;
    std::optional<bool> keyPreview_;
};

// The type-free part of the builder: names, parents, placing.
class Builder {
public:
    explicit Builder(TForm& form) : form_(form) {}

    struct Instance {
        int row;
        int digit;
        AnsiString name;
        AnsiString parent;
        AnsiString caption;
        AnsiString hint;
    };

    // Expands a row over its range; checks the names before anything is made.
    void Add(int row, const AnsiString& name, const AnsiString& parent,
             const std::optional<std::pair<int, int>>& range, const ControlSettings& s);
    void CheckNames() const;
    void CheckMember(const vcl::design::Place& where, const void* address, int slot);
    // Names and parents the control made for instance i and gives it its looks.
    void Put(size_t i, TComponent& made, const ControlSettings& s);
    // Then, after the kind's own settings: bounds, state and tab order.
    void Finish(TComponent& made, const ControlSettings& s);
    const std::vector<Instance>& Instances() const { return instances_; }
    vcl::design::Place Where(size_t i) const;

private:
    TForm& form_;
    std::vector<Instance> instances_;
    std::vector<TComponent*> made_;
    std::vector<std::tuple<const void*, int, int>> members_;  // address, slot, row
};

}  // namespace design

using design::FormRow;
using design::Style;

// Makes the form's controls from its rows, in order; see the top of this file. A table that
// a form generates (pages of the same shape) comes as a vector.
template <class F, class Rows>
requires requires(const Rows& r)
{
    r.begin();
    r.end();
}
void Build(F& form, const FormRow& formRow, const Rows& rows)
{
    formRow.Apply(form);
    design::Builder builder(form);
    int n = 0;
    for (const design::Row<F>& row : rows) {
        builder.Add(++n, row.name(), row.parent(), row.range(), row.settings());
    }
    builder.CheckNames();
    size_t i = 0;
    n = 0;
    for (const design::Row<F>& row : rows) {
        ++n;
        const int count =
            row.range() ? std::max(row.range()->second - row.range()->first + 1, 0) : 1;
        for (int k = 0; k < count; ++k, ++i) {
            const design::Place where = builder.Where(i);
            const int digit = builder.Instances()[i].digit;
            if (row.member) {
                const auto [address, isArray] = row.member(form);
                builder.CheckMember(where, address, isArray ? digit : -1);
            }
            TComponent* control = row.create()(form);
            builder.Put(i, *control, row.settings());
            row.kindApply()(*control, row.settings(), where);
            builder.Finish(*control, row.settings());
            for (const auto& step : row.steps()) step(form, *control, digit, where);
        }
    }
}

template <class F>
void Build(F& form, const FormRow& formRow, std::initializer_list<design::Row<F>> rows)
{
    Build<F, std::initializer_list<design::Row<F>>>(form, formRow, rows);
}

// A form without controls of its own (yet).
template <class F>
void Build(F& form, const FormRow& formRow)
{
    Build(form, formRow, std::initializer_list<design::Row<F>>{});
}

}  // namespace vcl

// The row of the member `member` of the form being built; its name is the member's name.
#define VCL_ROW(member)                                                                     \
    ::vcl::design::MakeMemberRow<                                                           \
        std::remove_pointer_t<decltype(std::remove_reference_t<decltype(*this)>::member)>>( \
        &std::remove_reference_t<decltype(*this)>::member, #member)
// The same, making a Kind for a member of one of its base types.
#define VCL_ROW_AS(Kind, member) \
    ::vcl::design::MakeMemberRow<Kind>(&std::remove_reference_t<decltype(*this)>::member, #member)
// The row of a control without a member.
#define VCL_ROW_OF(Kind, name) \
    ::vcl::design::MakeRow<Kind, std::remove_reference_t<decltype(*this)>>(name)
// A template row over first..last filling the array member `member`.
#define VCL_ROWS(member, pattern, first, last)                                                     \
    ::vcl::design::MakeArrayRow(&std::remove_reference_t<decltype(*this)>::member, pattern, first, \
                                last)
