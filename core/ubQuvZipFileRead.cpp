/*
 * Opens an archive by its file entry, then finds the channels by probing entry names and combines
 * their ranges. OpenFile has to come before ReadChannels, which lists nothing without an archive;
 * the range and readout calls work on the channels listed by then.
 */
#include "core/ubQuvZipFileRead.h"

#include <algorithm>
#include <cstdint>

namespace quv {

namespace {
constexpr qint64 kMaxFileInfoBytes = 1 << 20;
}

bool TQuvZipReadFile::OpenFile(const QString& name)
{
    releaseArchive();
    TQuvZipBaseFile::OpenFile(name);
    FArchive = ZipArchive::openRead(name);
    FFileInfo = TQuvZipFileInfoStream();
    if (!FFileInfo.LoadFromZipFile(QStringLiteral("File"), *FArchive, kMaxFileInfoBytes))
        return false;
    return FFileInfo.GetValue(QStringLiteral("FileType")) == QLatin1String("QUVZip")
        && FFileInfo.GetValue(QStringLiteral("FileRevision")) == QLatin1String("0");
}

void TQuvZipReadFile::ReadChannels()
{
    FChannels.clear();
    if (!FArchive)
        return;
    for (int n = 0;; ++n) {
        const QString prefix = QuvZipChannelPrefix(n);
        // The first number without a description ends the search: with 0 and 2 present but not 1,
        // channel 2 is not reached.
        if (!FArchive->hasEntry(prefix + QStringLiteral("ChDesc_0")))
            return;
        if (!FArchive->hasEntry(prefix + QStringLiteral("ChData_0")))
            continue;
        FArchive->holdBytes(static_cast<qint64>(sizeof(TQuvZipChannel)));
        // A description that fails its check stays empty; the values are still readable.
        addChannelAt(static_cast<std::uint32_t>(n), prefix)->LoadDescription();
    }
}

bool TQuvZipReadFile::GetRangeInfo(std::int64_t& amount, std::int64_t& tmin, std::int64_t& tmax) const
{
    amount = tmin = tmax = 0;
    bool any = false;
    for (const auto& channel : FChannels) {
        std::int64_t a = 0, lo = 0, hi = 0;
        if (!channel->GetRangeInfo(a, lo, hi))
            continue;
        // Totals come from the file; a sum that would overflow saturates instead.
        if (__builtin_add_overflow(amount, a, &amount))
            amount = a < 0 ? INT64_MIN : INT64_MAX;
        // The first channel with a range replaces the initial 0; otherwise times of 500 and 300
        // would give a minimum of 0, not 300.
        tmin = any ? std::min(tmin, lo) : lo;
        tmax = any ? std::max(tmax, hi) : hi;
        any = true;
    }
    return any;
}

bool TQuvZipReadFile::BeginReadout()
{
    for (const auto& channel : FChannels)
        channel->BeginReadout();
    return !FChannels.empty();
}

} // namespace quv
