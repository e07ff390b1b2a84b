#pragma once
// The production figures' formulas, shared by the lot, day and hour figures. Steps that the
// figures define in single precision are rounded to float where they happen; the rest is double.
#include <cmath>
#include <cstdint>

namespace figures {

inline std::uint32_t Uph(std::uint32_t input, std::uint32_t operating)
{
    if (operating == 0) return 0;
    const float hours = float(double(operating) * (1.0 / 3600));
    const float quotient = float(double(input) / double(hours));
    return std::uint32_t(std::trunc(quotient));
}

inline double Performance(std::uint32_t input, std::uint32_t operating, std::uint32_t uph)
{
    if (operating == 0 || uph == 0) return 0;
    const float minutes = float(double(operating) * (1.0 / 60));
    const float perMinute = float(double(uph) * (1.0 / 60));
    return double(input) / double(minutes) / double(perMinute);
}

inline double Ratio(std::uint32_t a, std::uint32_t b)
{
    if (a == 0 || b == 0) return 0;
    return double(float(a)) / double(float(b));
}

inline double Oee(double quality, double performance, double availability)
{
    return quality * double(float(performance * double(float(availability))));
}

}  // namespace figures
