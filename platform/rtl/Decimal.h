#pragma once
#include <string>

// Decimal digits of a double as a person reads it: 15 significant digits, the precision the class
// library shows a double with, so 99.995 is the decimal 99.995 and rounds up to 100.00 instead of
// down by its binary neighbour 99.99499999999999744.
namespace rtl::detail {

struct Decimal {
    bool negative = false;
    std::string digits;  // no leading or trailing zeros; empty for zero
    int exponent = 0;    // value = 0.digits * 10^exponent
};

// `value` must be finite.
Decimal ToDecimal(double value, int significant = 15);

// Half away from zero, keeping `decimals` digits after the decimal point.
void RoundToDecimals(Decimal& d, int decimals);

// Half away from zero, keeping `count` significant digits.
void RoundToSignificant(Decimal& d, int count);

}  // namespace rtl::detail
