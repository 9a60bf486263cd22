/*
 * Turns whole buffers into raw deflate streams and back, and takes their CRC-32. For writing,
 * QuvZipPackAll gathers the entries not packed yet; the calling thread and its helpers draw them
 * from one shared counter, each with its own ZipDeflater, whose compressor and scratch buffer
 * serve one call at a time. For reading, ZipInflater fills a buffer the caller has already sized,
 * then compares length and CRC.
 */
#include "core/ubQuvZipFileDeflate.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <isa-l/igzip_lib.h>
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
    // Grows to the largest bound met and never shrinks, so a smaller entry later needs no new
    // scratch memory.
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
    // One thread plus one per full mebibyte: 2.5 MiB gives 1 + 2 = 3, and from 3 MiB on the cap of
    // 4 holds. With no entries the function returns 0, which starts no helper.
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
                // Released only once the packed form is stored, so an entry whose packing throws
                // keeps its bytes.
                todo[i]->Bytes = QByteArray();
            }
        } catch (...) {
            // Puts the counter past the last entry, so the other threads stop after the entry they
            // have in hand.
            next = todo.size();
            const std::lock_guard lock(failureLock);
            if (!failure)
                failure = std::current_exception();
        }
    };
    {
        // The helpers are joined where this block ends: the locals they capture outlive them, and
        // failure can then be read without the lock.
        std::vector<std::jthread> helpers;
        const int threads = packThreads(todo);
        for (int t = 1; t < threads; ++t)
            helpers.emplace_back(work);
        work();
    }
    if (failure)
        std::rethrow_exception(failure);
}

ZipInflater::ZipInflater() : FState(std::make_unique<inflate_state>()) {}

ZipInflater::~ZipInflater() = default;

ZipInflateResult ZipInflater::unpack(std::span<const char> packed, std::uint32_t crc, QByteArray& out)
{
    // One call for the whole stream (both sizes are below 4 GiB: see takes()).
    inflate_state& st = *FState;
    isal_inflate_init(&st);
    st.next_in = reinterpret_cast<std::uint8_t*>(const_cast<char*>(packed.data()));
    st.avail_in = static_cast<std::uint32_t>(packed.size());
    st.next_out = reinterpret_cast<std::uint8_t*>(out.data());
    st.avail_out = static_cast<std::uint32_t>(out.size());
    st.crc_flag = ISAL_GZIP_NO_HDR;  // raw deflate, the CRC-32 of the bytes taken as they are made
    switch (isal_inflate_stateless(&st)) {
    case ISAL_DECOMP_OK:
        break;
    case ISAL_OUT_OVERFLOW:
        return ZipInflateResult::WrongSize;
    default:
        return ZipInflateResult::Damaged;
    }
    // A stream that ends early also reports ISAL_DECOMP_OK, so only the byte count reveals it.
    if (st.total_out != static_cast<std::uint32_t>(out.size()))
        return ZipInflateResult::WrongSize;
    return st.crc == crc ? ZipInflateResult::Ok : ZipInflateResult::WrongCrc;
}

} // namespace quv
