#pragma once
// The ring memory of a logger: 8192 pages of 1056 bytes. Recording continues at page 0 after the
// last page, so the oldest data sit right after the last written page. Real page numbers are the
// logger's own; virtual page numbers count from the oldest page (virtual 0) to the last written
// one (virtual 8191).

#include <cstdint>
#include <memory>

namespace quv {

class TMemInfo {
public:
    TMemInfo() = default;
    virtual ~TMemInfo() = default;
    TMemInfo(const TMemInfo&) = delete;
    TMemInfo& operator=(const TMemInfo&) = delete;

    virtual std::uint32_t getPageSize() const { return 1056; }
    // The page number a read request carries for real page p.
    virtual std::uint32_t getTxPageNo(std::uint32_t p) const { return p; }
    virtual std::uint32_t getEndPageNo() const { return 8191; }
    virtual std::uint32_t getLastPageNo() const { return FLastPageNo; }
    virtual void setLastPageNo(std::uint32_t p) { FLastPageNo = p; }
    // (last + 1 + v) modulo the page count.
    virtual std::uint32_t getRealPageNo(std::uint32_t v) const;
    // The inverse of getRealPageNo.
    virtual std::uint32_t getVirtualPageNo(std::uint32_t r) const;
    virtual bool isValidPageNo(std::uint32_t p) const { return p <= getEndPageNo(); }
    virtual void copyFrom(const TMemInfo& other) { FLastPageNo = other.getLastPageNo(); }

private:
    std::uint32_t FLastPageNo = 0;
};

// The layout both logger families use; nothing differs from the base.
class TMemInfo2 : public TMemInfo {};

using TMemInfoRef = std::unique_ptr<TMemInfo> (*)();

template <class T>
std::unique_ptr<TMemInfo> newMemInfo()
{
    return std::make_unique<T>();
}

} // namespace quv
