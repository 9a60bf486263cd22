#pragma once
// One logger memory page as read from the logger: a read cursor over bytes that belong to the
// command layer's page buffer (valid until the next page is read). The 8-byte header is common
// to both families; each family's decoder derives from TPage and decodes the body in readData.
//
// Header: byte 0 bits 7-6 overflow count (valid below 3; erased flash reads 3), bit 5 start page,
// bit 4 extended header; bytes 1-5 the 40-bit page time (bytes 2-5 the low 32 bits little-endian,
// byte 1 the top 8 bits); bytes 6-7 the recording's start page, little-endian.
//
// The bytes come from the device, so every reader checks the linked size and raises
// EQuv(tecFORMAT) instead of reading past it.

#include <cstdint>
#include <memory>
#include <span>

namespace quv {

class TBaseController;
class TPage;

class TBasePage {
public:
    explicit TBasePage(TBaseController* controller) : FController(controller) {}
    virtual ~TBasePage() = default;
    TBasePage(const TBasePage&) = delete;
    TBasePage& operator=(const TBasePage&) = delete;

    // Decodes the linked page; nothing in the base.
    virtual void readData(std::uint16_t pageNo) {}

protected:
    // The decoders reach the controller's file writer and live model through it; may be null.
    TBaseController* FController;
};

// The page-decoder class of a model.
using TPageRef = std::unique_ptr<TPage> (*)(TBaseController* controller);

template <class T>
std::unique_ptr<TPage> newPage(TBaseController* controller)
{
    return std::make_unique<T>(controller);
}

class TPage : public TBasePage {
public:
    using TBasePage::TBasePage;

    // --- header (each sets the position itself and leaves it after the bytes read) ---
    virtual std::uint16_t getStartPageNo();
    virtual std::int64_t GetPageTime();
    virtual bool isStartPage();
    virtual bool hasExtendedHeader();
    virtual bool isValid();

    // Links the page's bytes (not copied, not owned); position 0. A negative amount, or bytes
    // missing for a positive amount, raises.
    virtual void New(std::uint16_t No, const std::uint8_t* pBytes, std::int32_t Amount);
    virtual void beginReading() {}
    virtual void finishReading() {}
    virtual std::int32_t getHeaderSize() const { return 8; }
    // The page size the decoder class states; reading uses the memory layout's size instead.
    virtual std::int32_t getPageSize() const { return 1056; }
    virtual void setLink(std::uint16_t pageNo, const std::uint8_t* pBytes, std::int32_t Amount);
    // Nanoseconds of a tick count of the page time; the families convert from their tick unit.
    virtual std::int64_t ConvertTimeToNS(std::int64_t ticks) const { return ticks; }

    std::int64_t GetTime() { return ConvertTimeToNS(GetPageTime()); }
    int GetOvfCnt();

    // --- readers at the current position; each advances it ---
    std::uint8_t ReadByte();
    std::uint16_t ReadWordLH();
    std::uint16_t ReadWordHL();
    std::uint32_t ReadLongWordLH();
    float ReadSingle();

    std::int32_t Size() const { return FSize; }
    std::int32_t Position() const { return FPosition; }
    void setPosition(std::int32_t position) { FPosition = position; }
    std::uint16_t No() const { return FNo; }
    // The linked bytes.
    std::span<const std::uint8_t> Bytes() const;
    // True when n more bytes can be read at the current position.
    bool canRead(std::int32_t n) const;

private:
    // The n bytes at the position, which then moves past them; raises when they pass the end.
    const std::uint8_t* take(std::int32_t n);

    std::int32_t FSize = 0;
    std::int32_t FPosition = 0;
    const std::uint8_t* FBytes = nullptr;
    std::uint16_t FNo = 0;
};

} // namespace quv
