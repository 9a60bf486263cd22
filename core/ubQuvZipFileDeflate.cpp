#include "core/ubQuvZipFileDeflate.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <libdeflate.h>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace quv {

std::uint32_t QuvZipCrc32(std::uint32_t crc, const void* bytes, std::size_t size)
{
    return libdeflate_crc32(crc, bytes, size);
}

ZipDeflater::ZipDeflater(int level) : FCompressor(libdeflate_alloc_compressor(level))
{
    if (!FCompressor)
        throw std::bad_alloc();
}

ZipDeflater::~ZipDeflater()
{
    libdeflate_free_compressor(FCompressor);
}

ZipPacked ZipDeflater::pack(const QByteArray& bytes)
{
    const auto size = static_cast<std::size_t>(bytes.size());
    const std::size_t bound = libdeflate_deflate_compress_bound(FCompressor, size);
    if (static_cast<std::size_t>(FScratch.size()) < bound)
        FScratch.resize(static_cast<qsizetype>(bound));
    // Within the bound the compressor cannot fail.
    const std::size_t n = libdeflate_deflate_compress(FCompressor, bytes.constData(), size, FScratch.data(), bound);
    ZipPacked packed;
    packed.Packed = QByteArray(FScratch.constData(), static_cast<qsizetype>(n));
    packed.Size = size;
    packed.Crc = QuvZipCrc32(0, bytes.constData(), size);
    return packed;
}

namespace {

constexpr int kMaxPackThreads = 4;
constexpr qint64 kBytesPerPackThread = 1 << 20;

int packThreads(std::span<ZipPending* const> entries)
{
    qint64 bytes = 0;
    for (const ZipPending* e : entries)
        bytes += e->Bytes.size();
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const auto byWork = static_cast<int>(std::min<qint64>(kMaxPackThreads, 1 + bytes / kBytesPerPackThread));
    return std::min({cores, byWork, static_cast<int>(entries.size())});
}

} // namespace

void QuvZipPackAll(std::span<ZipPending* const> entries, int level)
{
    std::vector<ZipPending*> todo;
    for (ZipPending* e : entries)
        if (!e->Packed)
            todo.push_back(e);
    std::atomic<std::size_t> next = 0;
    std::exception_ptr failure;
    std::mutex failureLock;
    auto work = [&] {
        try {
            ZipDeflater deflater(level);
            for (std::size_t i; (i = next++) < todo.size();) {
                todo[i]->Packed = deflater.pack(todo[i]->Bytes);
                todo[i]->Bytes = QByteArray();
            }
        } catch (...) {
            next = todo.size();
            const std::lock_guard lock(failureLock);
            if (!failure)
                failure = std::current_exception();
        }
    };
    {
        std::vector<std::jthread> helpers;
        for (int t = 1; t < packThreads(todo); ++t)
            helpers.emplace_back(work);
        work();
    }
    if (failure)
        std::rethrow_exception(failure);
}

ZipInflater::ZipInflater() : FDecompressor(libdeflate_alloc_decompressor())
{
    if (!FDecompressor)
        throw std::bad_alloc();
}

ZipInflater::~ZipInflater()
{
    libdeflate_free_decompressor(FDecompressor);
}

ZipInflateResult ZipInflater::unpack(std::span<const char> packed, std::uint32_t crc, QByteArray& out)
{
    std::size_t got = 0;
    const auto size = static_cast<std::size_t>(out.size());
    switch (libdeflate_deflate_decompress(FDecompressor, packed.data(), packed.size(), out.data(), size, &got)) {
    case LIBDEFLATE_SUCCESS:
        break;
    case LIBDEFLATE_SHORT_OUTPUT:
    case LIBDEFLATE_INSUFFICIENT_SPACE:
        return ZipInflateResult::WrongSize;
    default:
        return ZipInflateResult::Damaged;
    }
    if (got != size)
        return ZipInflateResult::WrongSize;
    return QuvZipCrc32(0, out.constData(), size) == crc ? ZipInflateResult::Ok : ZipInflateResult::WrongCrc;
}

} // namespace quv
