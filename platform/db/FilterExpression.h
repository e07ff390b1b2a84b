#pragma once
#include "platform/db/DbTypes.h"

#include <functional>
#include <memory>
#include <string_view>

// Filter texts in the engine's syntax: comparisons of fields ([Field Name], "Field", Field)
// with texts ('x', quotes doubled inside), numbers, TRUE, FALSE and NULL, joined by AND, OR,
// NOT and parentheses. A text compared with = or <> that ends in '*' matches every value that
// begins with the rest (unless foNoPartialCompare); foCaseInsensitive compares texts without
// case. A blank text field equals ''.
namespace db::detail {

struct FilterNode;

class FilterExpression {
public:
    // Raises EDatabaseError on a malformed text.
    explicit FilterExpression(std::string_view text);
    ~FilterExpression();
    FilterExpression(FilterExpression&&) noexcept;
    FilterExpression& operator=(FilterExpression&&) noexcept;

    // `field` gives a field's value and type by name and raises when there is no such field.
    using FieldGetter = std::function<Variant(const AnsiString& name, TFieldType& type)>;
    bool Matches(const FieldGetter& field, TFilterOptions options) const;

private:
    std::unique_ptr<FilterNode> root_;
};

}  // namespace db::detail
