#pragma once
// Reading side of the data file: opens a ".qrec", checks its file entry, discovers the channels
// and hands out their descriptions, totals, block index and values. One reader per thread.

#include "core/ubQuvZipFile.h"

namespace quv {

class TQuvZipReadFile final : public TQuvZipBaseFile {
public:
    // True when the file entry checks and names type "QUVZip", revision "0". A file that is no
    // ZIP archive or lacks the file entry raises EQuv.
    bool OpenFile(const QString& name) override;
    // Lists channel n while its description exists; a channel without data is left out and its
    // number is not reused.
    void ReadChannels();
    bool GetRangeInfo(std::int64_t& amount, std::int64_t& tmin, std::int64_t& tmax) const;
    bool BeginReadout();
};

} // namespace quv
