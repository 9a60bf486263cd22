#pragma once
// Whole-entry deflate and inflate for the data file. Every entry is written and read whole, so
// libraries that work on an entire buffer at once serve better than zlib's streams: libdeflate
// packs our records as small as zlib's level 4 in about half the time, and takes CRC-32s at
// several times zlib's speed; ISA-L's inflate unpacks them faster than zlib and libdeflate alike
// (by a quarter on records of noisy values, where libdeflate's inflate is slower than zlib's),
// taking the CRC as it goes.

#include <QByteArray>
#include <QtGlobal>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

struct libdeflate_compressor;
struct inflate_state;  // ISA-L's inflate state

namespace quv {

// One entry packed: its raw deflate stream, and the size and CRC-32 of what it unpacks to.
struct ZipPacked {
    QByteArray Packed;
    std::uint64_t Size = 0;
    std::uint32_t Crc = 0;
};

// Packs entries at one level, reusing its working memory from one entry to the next.
class ZipDeflater {
public:
    explicit ZipDeflater(int level);
    ~ZipDeflater();
    ZipDeflater(const ZipDeflater&) = delete;
    ZipDeflater& operator=(const ZipDeflater&) = delete;

    ZipPacked pack(const QByteArray& bytes);

private:
    libdeflate_compressor* FCompressor;
    QByteArray FScratch;
};

// An entry to write: its bytes until it is packed, then its packed form.
struct ZipPending {
    QByteArray Bytes;
    std::optional<ZipPacked> Packed;
};

// Packs every entry not packed yet and lets go of its bytes. A file's entries are independent of
// one another, so a large file is packed on several threads (as many as the processor has, at
// most four, and none for less than a mebibyte of entries), each with a deflater of its own.
void QuvZipPackAll(std::span<ZipPending* const> entries, int level);

enum class ZipInflateResult { Ok, Damaged, WrongSize, WrongCrc };

// Unpacks whole raw deflate streams into buffers of the stated size, reusing its state.
class ZipInflater {
public:
    ZipInflater();
    ~ZipInflater();
    ZipInflater(const ZipInflater&) = delete;
    ZipInflater& operator=(const ZipInflater&) = delete;

    // Unpacks into out, which holds exactly as many bytes as the stream must unpack to; a stream
    // that unpacks to fewer or more bytes is WrongSize, one whose bytes miss the CRC WrongCrc.
    // Bytes after the end of the stream are ignored, as every ZIP reader does.
    ZipInflateResult unpack(std::span<const char> packed, std::uint32_t crc, QByteArray& out);

    // Whether an entry of size bytes stated to pack to packed bytes is unpacked here. Never more
    // than any deflate writer makes of size bytes (its worst case, stored blocks, adds 5 bytes
    // to every 65,535), and never past 4 GiB; an entry claiming more is left to the streaming
    // reader, which never holds its packed bytes whole.
    static bool takes(std::uint64_t size, std::uint64_t packed)
    {
        constexpr std::uint64_t kMaxPacked = 0xFFFFFFFFu;
        return size <= kMaxPacked / 2 && packed <= 2 * size + 1024 && packed <= kMaxPacked;
    }

private:
    std::unique_ptr<inflate_state> FState;  // large: kept from one entry to the next
};

// CRC-32 as ZIP and zlib define it, continuing from crc (0 to start).
std::uint32_t QuvZipCrc32(std::uint32_t crc, const void* bytes, std::size_t size);

} // namespace quv
