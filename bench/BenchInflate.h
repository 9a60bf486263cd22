#pragma once
// Plain inflating of a data file's data entries, the yardstick of the benchmarks that read data
// files: every entry's packed bytes read raw with libzip and unpacked in one call by zlib or by
// libdeflate, with nothing of ours in between.

#include "core/ubQuvZipFile.h"

#include <QFile>
#include <QString>
#include <cstdint>
#include <functional>
#include <libdeflate.h>
#include <vector>
#include <zip.h>
#include <zlib.h>

namespace quvbench {

using Unpack = std::function<std::int64_t(const std::vector<unsigned char>& in, std::vector<unsigned char>& out)>;

// Every data entry's deflated bytes unpacked by one plain inflate; the bytes it made.
inline std::int64_t unpackDataEntries(const QString& path, const Unpack& unpack)
{
    int code = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    std::int64_t total = 0;
    std::vector<unsigned char> in, out(quv::kQuvZipBlockBytes + 16);
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(za, zip_uint64_t(i), 0, &st);
        if (!QByteArray(st.name).contains("ChData_"))
            continue;
        in.resize(st.comp_size);
        zip_file_t* f = zip_fopen_index(za, zip_uint64_t(i), ZIP_FL_COMPRESSED);
        zip_fread(f, in.data(), in.size());
        zip_fclose(f);
        total += unpack(in, out);
    }
    zip_close(za);
    return total;
}

inline std::int64_t inflateDataEntries(const QString& path)
{
    return unpackDataEntries(path, [](const std::vector<unsigned char>& in, std::vector<unsigned char>& out) {
        z_stream z{};
        inflateInit2(&z, -MAX_WBITS);
        z.next_in = const_cast<unsigned char*>(in.data());
        z.avail_in = uInt(in.size());
        z.next_out = out.data();
        z.avail_out = uInt(out.size());
        inflate(&z, Z_FINISH);
        inflateEnd(&z);
        return std::int64_t(z.total_out);
    });
}

class LibdeflateInflater {
public:
    LibdeflateInflater() : FDecompressor(libdeflate_alloc_decompressor()) {}
    ~LibdeflateInflater() { libdeflate_free_decompressor(FDecompressor); }
    LibdeflateInflater(const LibdeflateInflater&) = delete;
    LibdeflateInflater& operator=(const LibdeflateInflater&) = delete;

    std::int64_t inflateDataEntries(const QString& path)
    {
        return unpackDataEntries(path, [this](const std::vector<unsigned char>& in, std::vector<unsigned char>& out) {
            size_t n = 0;
            libdeflate_deflate_decompress(FDecompressor, in.data(), in.size(), out.data(), out.size(), &n);
            return std::int64_t(n);
        });
    }

private:
    libdeflate_decompressor* FDecompressor;
};

} // namespace quvbench
