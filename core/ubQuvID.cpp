/*
 * Maps a logger's class code and version word to display text, and answers by a linear search in a
 * constant table whether a class code is on the recognised list.
 */
#include "core/ubQuvID.h"

#include <algorithm>
#include <array>

namespace quv {

namespace {

// Holds neither 0x6601 nor 0x6617, so IsKnownClass is false for both. The stated size must match
// the codes listed: a count too high fills up with zeros, and class 0 would then be found.
constexpr std::array<std::uint16_t, 33> KnownClasses = {
    0x0001, 0x6400, 0x6500, 0x6590, 0x6600, 0x6602, 0x6603, 0x6604, 0x6605, 0x6606, 0x6607,
    0x6608, 0x6609, 0x660A, 0x660B, 0x660C, 0x660D, 0x660E, 0x6610, 0x6615, 0x6616, 0x6618,
    0x6619, 0x661A, 0x661B, 0x661C, 0x661D, 0x661E, 0x661F, 0x6627, 0x662E, 0xC800, 0xC801,
};

// Classes with a display name; the names are neutral placeholders of their code.
constexpr std::array<std::uint16_t, 26> NamedClasses = {
    0x6400, 0x6500, 0x6590, 0x6600, 0x6601, 0x6602, 0x6603, 0x6604, 0x6605,
    0x6606, 0x6607, 0x6608, 0x6609, 0x660A, 0x660B, 0x660C, 0x660D, 0x660E,
    0x6610, 0x6615, 0x6616, 0x6617, 0x6618, 0x6619, 0x661A, 0x661B,
};

} // namespace

QString ModelName(std::uint16_t classCode)
{
    // Class 0x0001 is in the other table but not in this one, so its text is "? [1]".
    if (std::find(NamedClasses.begin(), NamedClasses.end(), classCode) == NamedClasses.end())
        return QStringLiteral("? [%1]").arg(classCode);
    return QStringLiteral("QUV model 0x")
        + QString::number(classCode, 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

QString VersionText(std::uint16_t version)
{
    return QStringLiteral("%1.%2").arg(version >> 8).arg(version & 0xFF, 2, 10, QLatin1Char('0'));
}

bool IsKnownClass(std::uint16_t classCode)
{
    return std::find(KnownClasses.begin(), KnownClasses.end(), classCode) != KnownClasses.end();
}

} // namespace quv
