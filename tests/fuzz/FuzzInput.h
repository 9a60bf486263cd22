#pragma once
// A cursor over the fuzzer's bytes: the targets take their pieces from it in order.

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

namespace quvfuzz {

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::size_t left() const { return size_ - pos_; }
    std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    // Up to n bytes (fewer at the end).
    std::span<const std::uint8_t> take(std::size_t n)
    {
        const std::size_t k = std::min(n, left());
        const std::span<const std::uint8_t> piece(data_ + pos_, k);
        pos_ += k;
        return piece;
    }
    std::span<const std::uint8_t> rest() { return take(left()); }
    QByteArray restBytes()
    {
        const auto r = rest();
        return QByteArray(reinterpret_cast<const char*>(r.data()), static_cast<qsizetype>(r.size()));
    }
    QString restUtf8() { return QString::fromUtf8(restBytes()); }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

} // namespace quvfuzz
