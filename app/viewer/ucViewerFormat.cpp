/*
 * Turns numbers into display text, by a pattern or by significant digits. Both functions work with
 * a point as decimal mark and swap in the program's separator at the end.
 */
#include "app/viewer/ucViewerFormat.h"

#include "core/uLangText.h"

#include <cmath>
#include <cstdlib>

namespace quv {

namespace {

QString withSeparator(QString text)
{
    // A value that rounds to zero shows no sign.
    if (text.startsWith(QLatin1Char('-')) && text.toDouble() == 0.0)
        text.remove(0, 1);
    return text.replace(QLatin1Char('.'), FormatSettings().DecimalSeparator);
}

QString special(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
}

} // namespace

// With "0.0##" the value 1.2 is first written as "1.200"; one decimal is required, so trimming
// stops at "1.2". With "0.##" the value 12 goes from "12.00" to "12." and then loses the point
// too.
QString FormatFloat(const QString& pattern, double value)
{
    if (!std::isfinite(value))
        return special(value);
    const qsizetype dot = pattern.indexOf(QLatin1Char('.'));
    const QString decimals = dot < 0 ? QString() : pattern.mid(dot + 1);
    const int required = static_cast<int>(decimals.count(QLatin1Char('0')));
    const int optional = static_cast<int>(decimals.count(QLatin1Char('#')));
    QString text = QString::number(value, 'f', required + optional);
    // A pattern without optional decimals skips the trimming, so the zeros of "100" stay.
    if (optional > 0) {
        qsizetype end = text.size();
        const qsizetype minEnd = text.indexOf(QLatin1Char('.')) + 1 + required;
        while (end > minEnd && text.at(end - 1) == QLatin1Char('0'))
            --end;
        if (end > 0 && text.at(end - 1) == QLatin1Char('.'))
            --end;
        text.truncate(end);
    }
    return withSeparator(text);
}

QString FormatFixedPrecision(double value, int precision, int digits)
{
    if (!std::isfinite(value))
        return special(value);
    // Round to the significant digits first, then show the fixed decimals: 12.345 -> 12.3 -> 12.30.
    const double rounded = value == 0 ? 0 : QString::number(value, 'g', precision).toDouble();
    if (rounded != 0) {
        // Taken from the rounded value: 999.9 at precision 3 rounds to 1000, has four integer
        // digits and becomes "1.00E+003". Zero is kept out above, as it has no logarithm.
        const int intDigits = static_cast<int>(std::floor(std::log10(std::fabs(rounded)))) + 1;
        if (intDigits > precision) {
            // d.ddE+ddd: `precision` significant digits, an exponent of at least three digits.
            QString mantissaExp = QString::number(value, 'E', precision - 1);
            const qsizetype e = mantissaExp.indexOf(QLatin1Char('E'));
            const int exponent = mantissaExp.mid(e + 1).toInt();
            const QString exp = QStringLiteral("%1%2").arg(exponent < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                                    .arg(std::abs(exponent), 3, 10, QLatin1Char('0'));
            return withSeparator(mantissaExp.left(e)) + QLatin1Char('E') + exp;
        }
    }
    return withSeparator(QString::number(rounded, 'f', digits));
}

} // namespace quv
