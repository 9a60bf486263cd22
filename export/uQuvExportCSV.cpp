// The CSV writer: header sections and the merged data rows as one text file, written under a
// temporary name and put in place only when complete.

#include "core/uLangText.h"
#include "export/uQuvExport.h"
#include "export/uQuvExportInput.h"
#include "export/uQuvExportTexts.h"
#include "export/ucExportNumbers.h"
#include "export/ucWindows1252.h"

#include <QDir>
#include <QSaveFile>
#include <string>

namespace quv {

namespace {

constexpr std::size_t kFlushBytes = 1 << 16;

class CsvOutput {
public:
    CsvOutput(const QString& path, const TQuvCSVExportOptions& csv)
        : FFile(path),
          FPath(path),
          FUtf8(csv.UseUTF8),
          FSeparator(QString(csv.ColumnSeparator).toStdString()),
          FLineBreak((csv.LineBreak.isEmpty() ? QStringLiteral("\r\n") : csv.LineBreak).toStdString())
    {
        if (!FFile.open(QIODevice::WriteOnly))
            fail();
        if (FUtf8)
            FBuffer = "\xEF\xBB\xBF";
        FBuffer.reserve(kFlushBytes * 2);
    }

    // A cell: the text as it stands, quoted only when it holds the separator, a double quote,
    // CR or LF (which would otherwise break the table apart).
    void cell(const std::string& text) { cell(text.data(), text.size()); }
    void cell(const QString& text) { cell(text.toStdString()); }
    void cell(const char* text, std::size_t size)
    {
        separate();
        const std::size_t start = FBuffer.size();
        FBuffer.append(text, size);
        quoteFrom(start);
    }
    // The caller appends the cell's text to the returned buffer between beginCell and endCell.
    std::string& beginCell()
    {
        separate();
        FCellStart = FBuffer.size();
        return FBuffer;
    }
    void endCell() { quoteFrom(FCellStart); }
    // A number text holds digits, a sign, "E" and the decimal separator: it needs the check only
    // when the separator is one of those.
    void endNumberCell()
    {
        if (FNumbersNeedCheck)
            quoteFrom(FCellStart);
    }
    void setNumberCharacters(std::string_view characters)
    {
        FNumbersNeedCheck = FSeparator.size() != 1 || characters.find(FSeparator[0]) != std::string_view::npos;
    }
    void endRow()
    {
        FBuffer += FLineBreak;
        FFirstCell = true;
        if (FBuffer.size() >= kFlushBytes)
            flush();
    }

    void commit()
    {
        flush();
        if (!FFile.commit())
            fail();
    }
    void cancel() { FFile.cancelWriting(); }

private:
    void separate()
    {
        if (FFirstCell)
            FFirstCell = false;
        else if (FSeparator.size() == 1)
            FBuffer.push_back(FSeparator[0]);
        else
            FBuffer += FSeparator;
    }

    bool needsQuotes(std::string_view text) const
    {
        if (FSeparator.size() != 1)
            return text.find(FSeparator) != std::string_view::npos || text.find_first_of("\"\r\n") != std::string_view::npos;
        const char sep = FSeparator[0];
        for (const char c : text)
            if (c == sep || c == '"' || c == '\r' || c == '\n')
                return true;
        return false;
    }

    void quoteFrom(std::size_t start)
    {
        const std::string_view text(FBuffer.data() + start, FBuffer.size() - start);
        if (!needsQuotes(text))
            return;
        std::string quoted = "\"";
        for (const char c : text) {
            quoted += c;
            if (c == '"')
                quoted += '"';
        }
        quoted += '"';
        FBuffer.replace(start, std::string::npos, quoted);
    }

    void flush()
    {
        if (FBuffer.empty())
            return;
        const QByteArray bytes = FUtf8 ? QByteArray::fromRawData(FBuffer.data(), static_cast<qsizetype>(FBuffer.size()))
                                       : EncodeWindows1252(QString::fromUtf8(FBuffer.data(), static_cast<qsizetype>(FBuffer.size())));
        if (FFile.write(bytes) != bytes.size())
            fail();
        FBuffer.clear();
    }

    [[noreturn]] void fail()
    {
        const QString reason = FFile.errorString();
        FFile.cancelWriting();
        throw EQuvExport(LangTextWith(ltCannotWriteFile, {QDir::toNativeSeparators(FPath), reason}));
    }

    QSaveFile FFile;
    QString FPath;
    bool FUtf8;
    std::string FSeparator;
    std::string FLineBreak;
    std::string FBuffer;
    std::size_t FCellStart = 0;
    bool FFirstCell = true;
    bool FNumbersNeedCheck = true;
};

TExportNumberPattern numberPattern(int index)
{
    switch (index) {
    case 0:
        return TExportNumberPattern::Fixed3;
    case 1:
        return TExportNumberPattern::Sci3;
    default:
        return TExportNumberPattern::General15;
    }
}

std::string missingText(int index)
{
    return index == 1 ? "0" : index == 2 ? "NaN" : "";
}

} // namespace

void TQuvExportJob::ExportToCSV()
{
    TExportInput input;
    input.collect(*this, ltNoChannelsSelectedForCSV);
    const TQuvExportOptions& o = Options();
    const QString ext = o.CSV.FileExtension.isEmpty() ? QStringLiteral(".csv")
                      : o.CSV.FileExtension.startsWith(QLatin1Char('.')) ? o.CSV.FileExtension
                                                                          : QLatin1Char('.') + o.CSV.FileExtension;
    const QString path = OutputFileName(ext);
    const std::int32_t total = input.Total;
    DoProgress(0, total, LangTextWith(ltWritingCSVHeaderTo, {QDir::toNativeSeparators(path)}));

    CsvOutput out(path, o.CSV);
    for (const TExportRow& row : ExportHeaderRows(input, o)) {
        for (const TExportCell& cell : row)
            out.cell(cell.Text);
        out.endRow();
    }

    DoProgress(0, total, LoadLangText(ltWritingCSVData));
    TExportMerge merge(input.Channels);
    if (!merge.start()) {
        out.commit();
        return;
    }
    const int layout = ExportTimeLayout(o);
    const TExportTimeFormatter timeCells(o, layout);
    const TExportRangeMs range(TimeRange());
    const std::int64_t t0 = merge.firstTime();
    TExportRowOffset offset;
    const char decimal = FormatSettings().DecimalSeparator.toLatin1();
    const TExportNumberPattern pattern = numberPattern(o.NumberFormatIndex);
    const std::string missing = missingText(o.NaNFormatIndex);
    out.setNumberCharacters(std::string("0123456789+-.EINFa") + decimal);
    const QString blockText = LoadLangText(ltWritingCSVDataBlocks);
    std::int32_t blocks = 0;

    for (;;) {
        if (IsCancelRequested()) {
            out.cancel();
            markCancelHonoured();
            return;
        }
        std::int64_t t = 0;
        if (!merge.next(t) || range.after(t))
            break;
        if (range.contains(t)) {
            if (layout == 0) {
                AppendSecondsFixed6(out.beginCell(), ExportSpan(t0, t), decimal);
                out.endNumberCell();
            } else {
                timeCells.cells(ExportLocalMs(t, offset.at(t)), [&](const QString& text) { out.cell(text); });
            }
            for (std::size_t i = 0; i < merge.size(); ++i) {
                if (!merge.hasValueAt(i, t)) {
                    out.cell(missing);
                    continue;
                }
                AppendExportNumber(out.beginCell(), static_cast<double>(merge.value(i)), pattern, decimal);
                out.endNumberCell();
            }
            out.endRow();
        }
        for (int n = merge.advance(t); n > 0; --n) {
            ++blocks;
            DoProgress(blocks, total, FillPlaceholders(blockText, {QString::number(blocks), QString::number(total)}));
        }
    }
    DoProgress(total, total, LoadLangText(ltCSVExportFinished));
    out.commit();
}

} // namespace quv
