/*
 * Turns a double into decimal digits by way of printf's exponent form and rounds those digits as
 * text; both rounding functions go through KeepDigits, which needs digits without leading zeros,
 * as ToDecimal leaves them.
 */
#include "platform/rtl/Decimal.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace rtl::detail {
namespace {

void StripTrailingZeros(Decimal& d)
{
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    if (d.digits.empty()) d.exponent = 0;
}

// Keeps the first `keep` digits, rounding half away from zero on the digit after them.
void KeepDigits(Decimal& d, int keep)
{
    if (keep >= int(d.digits.size())) return;
    // The first digit lies at least two places below the last kept one and cannot round up: 0.04
    // to no decimals gives zero.
    if (keep < 0) {
        d.digits.clear();
        d.exponent = 0;
        return;
    }
    bool up = d.digits[size_t(keep)] >= '5';
    d.digits.resize(size_t(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[size_t(i)] == '9') d.digits[size_t(i--)] = '0';
        if (i >= 0) {
            ++d.digits[size_t(i)];
        } else {
            // The kept digits were all nines, or none was kept: 99.995 to 2 decimals keeps 4
            // digits of 99995 and becomes 1 with exponent 3, which is 100.
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        }
    }
    StripTrailingZeros(d);
}

}  // namespace

Decimal ToDecimal(double value, int significant)
{
    Decimal d;
    d.negative = std::signbit(value);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", significant - 1, std::fabs(value));
    const char* p = buf;
    for (; *p && *p != 'e'; ++p) {
        if (*p != '.') d.digits.push_back(*p);
    }
    // printf puts one digit before the point, Decimal none, hence the extra 1: 99.995 prints with
    // e+01 and gets exponent 2.
    d.exponent = *p ? std::atoi(p + 1) + 1 : 1;
    size_t lead = d.digits.find_first_not_of('0');
    if (lead == std::string::npos) {
        d.digits.clear();
    } else {
        d.digits.erase(0, lead);
    }
    StripTrailingZeros(d);
    return d;
}

void RoundToDecimals(Decimal& d, int decimals) { KeepDigits(d, d.exponent + decimals); }

void RoundToSignificant(Decimal& d, int count) { KeepDigits(d, count); }

}  // namespace rtl::detail
