/*
 * Decodes header fields and numbers from a linked page through one shared cursor. New links the
 * bytes and rewinds the cursor; the typed readers all go through take, which checks the bounds
 * before it moves, so a failed read leaves the position where it was. The header getters jump to
 * their own offset, so a decoder in the middle of the body must set the position again after
 * calling one.
 */
#include "core/ubPage.h"

#include "core/ubExceptions.h"

#include <bit>

namespace quv {

std::uint16_t TPage::getStartPageNo()
{
    FPosition = 6;
    return ReadWordLH();
}

std::int64_t TPage::GetPageTime()
{
    FPosition = 1;
    // Read in its own statement because the operands of | have no fixed evaluation order, and both
    // reads move the cursor.
    const std::uint8_t high = ReadByte();
    const std::uint32_t low = ReadLongWordLH();
    return static_cast<std::int64_t>(std::uint64_t{high} << 32 | low);
}

bool TPage::isStartPage()
{
    FPosition = 0;
    return (ReadByte() & 0x20) != 0;
}

bool TPage::hasExtendedHeader()
{
    FPosition = 0;
    return (ReadByte() & 0x10) != 0;
}

bool TPage::isValid()
{
    return GetOvfCnt() < 3;
}

int TPage::GetOvfCnt()
{
    FPosition = 0;
    return ReadByte() >> 6;
}

void TPage::New(std::uint16_t No, const std::uint8_t* pBytes, std::int32_t Amount)
{
    // Null with amount 0 is accepted and links an empty page, on which the typed readers raise.
    if (Amount < 0 || (Amount > 0 && !pBytes))
        throw EQuv(tecFORMAT, QStringLiteral("Memory page %1: no bytes to link").arg(No));
    FNo = No;
    FBytes = pBytes;
    FSize = Amount;
    FPosition = 0;
}

void TPage::setLink(std::uint16_t pageNo, const std::uint8_t* pBytes, std::int32_t Amount)
{
    New(pageNo, pBytes, Amount);
}

std::span<const std::uint8_t> TPage::Bytes() const
{
    if (!FBytes)
        return {};
    return {FBytes, static_cast<std::size_t>(FSize)};
}

bool TPage::canRead(std::int32_t n) const
{
    // Compares n with the bytes left instead of adding it to the position, which could overflow.
    // The position is checked too because setPosition takes any value.
    return n >= 0 && FPosition >= 0 && FPosition <= FSize && n <= FSize - FPosition;
}

const std::uint8_t* TPage::take(std::int32_t n)
{
    if (!canRead(n))
        throw EQuv(tecFORMAT, QStringLiteral("Memory page %1: reading %2 bytes at position %3 passes its end (%4 bytes)")
                                  .arg(FNo)
                                  .arg(n)
                                  .arg(FPosition)
                                  .arg(FSize));
    const std::uint8_t* p = FBytes + FPosition;
    FPosition += n;
    return p;
}

std::uint8_t TPage::ReadByte()
{
    return *take(1);
}

std::uint16_t TPage::ReadWordLH()
{
    const std::uint8_t* p = take(2);
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

std::uint16_t TPage::ReadWordHL()
{
    const std::uint8_t* p = take(2);
    return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

std::uint32_t TPage::ReadLongWordLH()
{
    const std::uint8_t* p = take(4);
    // Widened before shifting, since a byte promoted to int and shifted by 24 could reach the sign
    // bit.
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

float TPage::ReadSingle()
{
    // Reinterprets the bits without converting the number: bytes 00 00 80 3F give 0x3F800000,
    // which is 1.0.
    return std::bit_cast<float>(ReadLongWordLH());
}

} // namespace quv
