// The XLSX writer: the sections and merged rows of the CSV file as one worksheet, streamed
// through TXlsxStreamWriter. Value cells are numbers with "." whatever the regional settings.

#include "core/uLangText.h"
#include "export/uQuvExport.h"
#include "export/uQuvExportInput.h"
#include "export/uQuvExportTexts.h"
#include "export/uXlsxStreamWriter.h"
#include "export/ucExportNumbers.h"

#include <QDir>
#include <algorithm>
#include <cmath>
#include <string>

namespace quv {

namespace {

constexpr std::int64_t kHeaderRows = 19;
constexpr std::int64_t kMaxDataRows = TXlsxStreamWriter::kMaxRows - kHeaderRows;

QString rowLimitText()
{
    return LangTextWith(ltWorksheetRowLimit, {QString::number(kMaxDataRows)});
}

// Stops before anything is written when the rows are wider than the worksheet.
void checkColumns(const TExportInput& input, int timeCells)
{
    const auto columns = static_cast<std::int64_t>(input.Channels.size()) + timeCells;
    if (columns > TXlsxStreamWriter::kMaxColumns)
        throw EQuvExport(LangTextWith(ltWorksheetColumnLimit, {QString::number(TXlsxStreamWriter::kMaxColumns)}));
}

// The merged rows are counted before anything is written, so that a sheet too long is refused at
// once. The stored values bound the rows from above: only beyond the sheet's rows does the count
// need a pass over the values. False when a cancel stopped the count.
template <class Cancelled>
bool checkRows(TExportInput& input, const TExportRangeMs& range, Cancelled&& cancelled)
{
    std::int64_t stored = 0;
    for (const TExportChannelRef& ref : input.Channels)
        stored += ref.Channel->GetStoredValueCount();
    if (stored <= kMaxDataRows)
        return true;
    TExportMerge merge(input.Channels);
    merge.start();
    std::int64_t rows = 0;
    std::int64_t t = 0;
    while (merge.next(t) && !range.after(t)) {
        if (cancelled())
            return false;
        if (range.contains(t) && ++rows > kMaxDataRows)
            throw EQuvExport(rowLimitText());
        merge.advance(t);
    }
    input.rewind();
    return true;
}

void writeHeaderRow(TXlsxStreamWriter& sheet, const TExportRow& row)
{
    if (row.empty()) {
        sheet.emptyRow();
        return;
    }
    sheet.beginRow();
    for (const TExportCell& cell : row) {
        const QString trimmed = cell.Text.trimmed();
        if (cell.IsNumber && !trimmed.isEmpty())
            sheet.numberCell(trimmed.toStdString());
        else
            sheet.stringCell(cell.Text);
    }
    sheet.endRow();
}

} // namespace

void TQuvExportJob::ExportToXLSX()
{
    TExportInput input;
    input.collect(*this, ltNoChannelsSelectedForXLSX);
    const TQuvExportOptions& o = Options();
    const int layout = ExportTimeLayout(o);
    checkColumns(input, ExportTimeCellCount(layout));
    const TExportRangeMs range(TimeRange());
    if (!checkRows(input, range, [this] { return IsCancelRequested(); })) {
        markCancelHonoured();
        return;
    }
    const QString path = OutputFileName(QStringLiteral(".xlsx"));
    const std::int32_t total = input.Total;

    TXlsxStreamWriter sheet(path);
    sheet.setRowLimitText(rowLimitText());
    DoProgress(0, total, LangTextWith(ltWritingXLSXTo, {QDir::toNativeSeparators(path)}));
    const std::vector<TExportRow> header = ExportHeaderRows(input, o);
    for (std::size_t i = 0; i + 1 < header.size(); ++i)
        writeHeaderRow(sheet, header[i]);
    DoProgress(0, total, LoadLangText(ltWritingXLSXData));
    writeHeaderRow(sheet, header.back());

    TExportMerge merge(input.Channels);
    merge.start();
    const std::int64_t t0 = merge.firstTime();
    TExportTimeFormatter timeCells(o, layout);
    const int nan = o.NaNFormatIndex;
    const QString blockText = LoadLangText(ltWritingXLSXDataBlocks);
    TExportRowOffset offset;
    std::int32_t blocks = 0;
    std::string number;
    char text[kExportNumberMaxChars];

    auto missingCell = [&] {
        if (nan == 1)
            sheet.numberCell("0");
        else
            sheet.stringCell(std::string_view(nan == 2 ? "NaN" : ""));
    };

    for (;;) {
        if (IsCancelRequested()) {
            markCancelHonoured();
            return;  // the temporary folder goes with the writer; the target is untouched
        }
        std::int64_t t = 0;
        if (!merge.next(t) || range.after(t)) {
            DoProgress(total, total, LoadLangText(ltXLSXExportFinished));
            break;
        }
        if (range.contains(t)) {
            sheet.beginRow();
            if (layout == 0) {
                number.clear();
                AppendSecondsGeneral15(number, ExportSpan(t0, t), '.');
                sheet.numberCell(number);
            } else {
                timeCells.cells(ExportLocalMs(t, offset.at(t)), [&](const QString& text) { sheet.stringCell(text); });
            }
            for (std::size_t i = 0; i < merge.size(); ++i) {
                const double value = merge.value(i);
                if (!merge.hasValueAt(i, t) || !std::isfinite(value)) {
                    missingCell();
                    continue;
                }
                const char* end = WriteExportNumber(text, value, TExportNumberPattern::General15, '.');
                sheet.numberCell(std::string_view(text, static_cast<std::size_t>(end - text)));
            }
            sheet.endRow();
        }
        for (int n = merge.advance(t); n > 0; --n) {
            ++blocks;
            DoProgress(blocks, total, FillPlaceholders(blockText, {QString::number(blocks), QString::number(total)}));
        }
    }
    // A cancel while the archive is packed still leaves the target untouched.
    if (IsCancelRequested() || !sheet.finish([this] { return IsCancelRequested(); }))
        markCancelHonoured();
}

} // namespace quv
