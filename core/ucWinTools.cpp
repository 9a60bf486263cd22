/*
 * Turns a dotted version text into three 16-bit numbers and prints them back with the last two
 * padded, so "1.2.3" comes out as "1.02.03".
 */
#include "core/ucWinTools.h"

#include <QStringList>

#ifndef QUVORA_VERSION
#define QUVORA_VERSION "0.0.0"
#endif

namespace quv {

TFileVersionParts ParseVersionParts(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    const auto part = [&](int i) -> std::uint16_t {
        if (i >= parts.size())
            return 0;
        bool ok = false;
        const uint value = parts.at(i).toUInt(&ok);
        // A part above 65535 becomes 0 instead of wrapping, as does a missing or non-numeric one:
        // "1.70000.x" gives 1, 0, 0.
        return ok && value <= 0xFFFF ? static_cast<std::uint16_t>(value) : 0;
    };
    return {part(0), part(1), part(2)};
}

TFileVersionParts GetFileVersionParts(const QString& /*fileName*/)
{
    return ParseVersionParts(QStringLiteral(QUVORA_VERSION));
}

QString FileVersionText(const TFileVersionParts& parts)
{
    return QStringLiteral("%1.%2.%3")
        .arg(parts.major)
        .arg(parts.minor, 2, 10, QLatin1Char('0'))
        .arg(parts.release, 2, 10, QLatin1Char('0'));
}

QString GetFileVersionText(const QString& fileName)
{
    return FileVersionText(GetFileVersionParts(fileName));
}

} // namespace quv
