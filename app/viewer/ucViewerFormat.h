#pragma once
// Number texts of the viewer, with the program's decimal separator.

#include <QString>

namespace quv {

// A value by a pattern of the channel grid's format list: "0" then optionally "." and a run of
// "0" (decimals always shown) or "#" (decimals shown when not zero): "0.##" gives 12.5 -> "12.5".
QString FormatFloat(const QString& pattern, double value);

// Fixed-point with `digits` decimals after rounding to `precision` significant digits; a value
// with more integer digits than the precision takes the exponent form ("1.23E+003").
QString FormatFixedPrecision(double value, int precision, int digits);

} // namespace quv
