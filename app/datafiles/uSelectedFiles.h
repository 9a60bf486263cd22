#pragma once
// The files and channels the data files view hands to the viewer.

#include "core/ubQuvZipFile.h"
#include "core/ucQuvDateTime.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace quv {

// One channel picked in a data file, with its block index.
class TQuvZipFileChannelInfoRecord {
public:
    std::vector<TQuvZipChannelDataInfo> FBlockInfoList;
    QString Name;
    QString ValueUnit;
    TDateTime StartTime = 0;
    TDateTime EndTime = 0;
    std::int64_t ValueCount = 0;

    // Blocks that overlap [aTmin, aTmax] (ns since 2000 UTC).
    std::uint32_t getBlockCount(std::int64_t aTmin, std::int64_t aTmax) const;
};

// The rule shared by the loader and the hand-over: walking the index in order, a block that
// ends before the start is not counted, the walk stops at the first that begins after the end,
// every other block counts.
enum class TBlockInRange { before, inside, after };
TBlockInRange BlockInRange(const TQuvZipChannelDataInfo& info, std::int64_t tmin, std::int64_t tmax);

class TSelectedFileData {
public:
    explicit TSelectedFileData(QString fileName) : FileName(std::move(fileName)) {}

    std::vector<std::unique_ptr<TQuvZipFileChannelInfoRecord>> FChannelInfoList;
    QString FileName;  // full path
    std::int64_t SelStartTime = -1;  // the selected range, ns since 2000-01-01 UTC
    std::int64_t SelEndTime = -1;
};

class TSelectedFiles {
public:
    TSelectedFileData* add(std::unique_ptr<TSelectedFileData> item);
    // The last item whose FileName equals aFileName exactly; none when there is none.
    TSelectedFileData* getFileDataItem(const QString& aFileName) const;
    int Count() const { return static_cast<int>(FItems.size()); }
    TSelectedFileData* Item(int i) const { return FItems[static_cast<size_t>(i)].get(); }

private:
    std::vector<std::unique_ptr<TSelectedFileData>> FItems;
};

} // namespace quv
