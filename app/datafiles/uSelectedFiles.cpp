/*
 * Holds the selected files with their channels and decides which blocks of an index touch a time
 * range.
 */
#include "app/datafiles/uSelectedFiles.h"

namespace quv {

TBlockInRange BlockInRange(const TQuvZipChannelDataInfo& info, std::int64_t tmin, std::int64_t tmax)
{
    // Both ends count as inside. For the range 100 to 200, a block ending at 100 or beginning at
    // 200 overlaps, while one ending at 99 is before.
    if (info.Tmax < tmin)
        return TBlockInRange::before;
    if (info.Tmin > tmax)
        return TBlockInRange::after;
    return TBlockInRange::inside;
}

std::uint32_t TQuvZipFileChannelInfoRecord::getBlockCount(std::int64_t aTmin, std::int64_t aTmax) const
{
    std::uint32_t count = 0;
    for (const auto& info : FBlockInfoList) {
        const TBlockInRange where = BlockInRange(info, aTmin, aTmax);
        // Stopping here relies on an index sorted by start time.
        if (where == TBlockInRange::after)
            break;
        if (where == TBlockInRange::inside)
            ++count;
    }
    return count;
}

TSelectedFileData* TSelectedFiles::add(std::unique_ptr<TSelectedFileData> item)
{
    FItems.push_back(std::move(item));
    return FItems.back().get();
}

TSelectedFileData* TSelectedFiles::getFileDataItem(const QString& aFileName) const
{
    // Searched from the back, so the item added last wins among equal names.
    for (auto it = FItems.rbegin(); it != FItems.rend(); ++it)
        if ((*it)->FileName == aFileName)
            return it->get();
    return nullptr;
}

} // namespace quv
