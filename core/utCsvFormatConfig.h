#pragma once
// The export's remembered choices. The registry configuration fills and writes them; the export
// reads and changes them in memory.

#include <QString>
#include <cstdint>

namespace quv {

struct TCsvFormatConfig {
    std::int32_t iRegCsvFormat = 0;
    std::int32_t iListSeparator = 0;
    std::int32_t iDecimalSeparator = 0;
    std::int32_t iNumberFormat = 0;
    std::int32_t iNanFormat = 0;
    std::int32_t iTimeColumn = 0;
    std::int32_t iDateFormat = 0;
    QString sDateFormat;
    std::int32_t iTimeFormat = 0;
    QString sTimeFormat;
    std::int32_t iFileExt = 0;
    QString sFileExt;
};

// The one global record (GUI thread).
extern TCsvFormatConfig CsvFormatConfig;

} // namespace quv
