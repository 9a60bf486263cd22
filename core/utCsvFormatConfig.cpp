#include "core/utCsvFormatConfig.h"

namespace quv {

TCsvFormatConfig CsvFormatConfig;

} // namespace quv
