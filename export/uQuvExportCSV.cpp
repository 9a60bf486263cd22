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
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quv {

namespace {

constexpr std::size_t kFlushBytes = 1 << 16;

// The rows gather in one buffer that is written out whenever a row ends beyond kFlushBytes; the
// number cells are written straight into it.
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
        reserve(kFlushBytes * 2);
        if (FUtf8)
            append("\xEF\xBB\xBF");
    }

    // A cell: the text as it stands, quoted only when it holds the separator, a double quote,
    // CR or LF (which would otherwise break the table apart).
    void cell(const std::string& text) { cell(std::string_view(text)); }
    // Rows repeat their date and time texts: each text cell's bytes, quoted where need be, are
    // kept for the next row's cell at the same place.
    void cell(const QString& text)
    {
        const std::size_t place = FTextCellsInRow++;
        if (place >= FTextCells.size())
            FTextCells.resize(place + 1);
        TextCell& last = FTextCells[place];
        if (last.Text != text) {
            last.Text = text;
            last.Bytes = text.toStdString();
            if (needsQuotes(last.Bytes))
                last.Bytes = quoted(last.Bytes);
        }
        separate();
        append(last.Bytes);
    }
    void cell(std::string_view text)
    {
        separate();
        const std::size_t start = FSize;
        append(text);
        quoteFrom(start);
    }
    // A number cell: the caller writes at most kExportNumberMaxChars at the returned place and
    // hands the end to endNumberCell.
    char* beginNumberCell()
    {
        separate();
        reserve(kExportNumberMaxChars);
        FCellStart = FSize;
        return FData.get() + FSize;
    }
    // A number text holds digits, a sign, "E" and the decimal separator: it needs the check only
    // when the separator is one of those.
    void endNumberCell(const char* end)
    {
        FSize = static_cast<std::size_t>(end - FData.get());
        if (FNumbersNeedCheck)
            quoteFrom(FCellStart);
    }
    void setNumberCharacters(std::string_view characters)
    {
        FNumbersNeedCheck = FSeparator.size() != 1 || characters.find(FSeparator[0]) != std::string_view::npos;
    }
    void endRow()
    {
        append(FLineBreak);
        endRow(FData.get() + FSize);
    }

    // Number cells that never need quotes (nor the missing-value text, made of the same
    // characters) can be written a whole row at a time: room for bytes at the returned place,
    // the row's end handed to endRow. Only while plainNumbers() holds.
    bool plainNumbers() const { return !FNumbersNeedCheck; }
    char separator() const { return FSeparator[0]; }
    const std::string& lineBreak() const { return FLineBreak; }
    char* rowSpace(std::size_t bytes)
    {
        reserve(bytes);
        return FData.get() + FSize;
    }
    void endRow(const char* end)
    {
        FSize = static_cast<std::size_t>(end - FData.get());
        FFirstCell = true;
        FTextCellsInRow = 0;
        if (FSize >= kFlushBytes)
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
    void reserve(std::size_t more)
    {
        if (FSize + more <= FCapacity)
            return;
        const std::size_t capacity = std::max(FCapacity * 2, FSize + more);
        auto data = std::make_unique_for_overwrite<char[]>(capacity);
        if (FSize != 0)
            std::memcpy(data.get(), FData.get(), FSize);
        FData = std::move(data);
        FCapacity = capacity;
    }

    void append(std::string_view text)
    {
        reserve(text.size());
        std::memcpy(FData.get() + FSize, text.data(), text.size());
        FSize += text.size();
    }

    void separate()
    {
        if (FFirstCell) {
            FFirstCell = false;
        } else if (FSeparator.size() == 1) {
            reserve(1);
            FData[FSize++] = FSeparator[0];
        } else {
            append(FSeparator);
        }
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

    static std::string quoted(std::string_view text)
    {
        std::string quoted = "\"";
        for (const char c : text) {
            quoted += c;
            if (c == '"')
                quoted += '"';
        }
        quoted += '"';
        return quoted;
    }

    void quoteFrom(std::size_t start)
    {
        const std::string_view text(FData.get() + start, FSize - start);
        if (!needsQuotes(text))
            return;
        const std::string cell = quoted(text);
        FSize = start;
        append(cell);
    }

    void flush()
    {
        if (FSize == 0)
            return;
        const QByteArray bytes = FUtf8 ? QByteArray::fromRawData(FData.get(), static_cast<qsizetype>(FSize))
                                       : EncodeWindows1252(QString::fromUtf8(FData.get(), static_cast<qsizetype>(FSize)));
        if (FFile.write(bytes) != bytes.size())
            fail();
        FSize = 0;
    }

    [[noreturn]] void fail()
    {
        const QString reason = FFile.errorString();
        FFile.cancelWriting();
        throw EQuvExport(LangTextWith(ltCannotWriteFile, {QDir::toNativeSeparators(FPath), reason}));
    }

    struct TextCell {
        QString Text;
        std::string Bytes;
    };

    QSaveFile FFile;
    QString FPath;
    bool FUtf8;
    std::string FSeparator;
    std::string FLineBreak;
    std::unique_ptr<char[]> FData;
    std::size_t FSize = 0;
    std::size_t FCapacity = 0;
    std::size_t FCellStart = 0;
    bool FFirstCell = true;
    bool FNumbersNeedCheck = true;
    std::vector<TextCell> FTextCells;
    std::size_t FTextCellsInRow = 0;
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
    TExportTimeFormatter timeCells(o, layout);
    const TExportRangeMs range(TimeRange());
    const std::int64_t t0 = merge.firstTime();
    TExportRowOffset offset;
    const char decimal = FormatSettings().DecimalSeparator.toLatin1();
    const TExportNumberPattern pattern = numberPattern(o.NumberFormatIndex);
    const std::string missing = missingText(o.NaNFormatIndex);
    out.setNumberCharacters(std::string("0123456789+-.EINFa") + decimal);
    const QString blockText = LoadLangText(ltWritingCSVDataBlocks);
    std::int32_t blocks = 0;

    auto writeText = [](char* p, std::string_view text) {
        std::memcpy(p, text.data(), text.size());
        return p + text.size();
    };
    // Where the numbers need no quotes, they go a row at a time with no per-cell checks.
    const bool plainRows = out.plainNumbers();
    // The missing-value text is shorter than any number's room.
    const std::size_t rowBytes = (merge.size() + 1) * (kExportNumberMaxChars + 1) + out.lineBreak().size();
    auto plainRow = [&](std::int64_t t) {
        const char separator = out.separator();
        char* p = nullptr;
        if (layout == 0) {
            p = WriteSecondsFixed6(out.rowSpace(rowBytes), ExportSpan(t0, t), decimal);
        } else {
            timeCells.cells(ExportLocalMs(t, offset.at(t)), [&](const QString& text) { out.cell(text); });
            p = out.rowSpace(rowBytes);
        }
        const int loaded = merge.step(t, [&](const float* value) {
            *p++ = separator;
            p = value ? WriteExportSingle(p, *value, pattern, decimal) : writeText(p, missing);
        });
        out.endRow(writeText(p, out.lineBreak()));
        return loaded;
    };
    auto cellRow = [&](std::int64_t t) {
        if (layout == 0)
            out.endNumberCell(WriteSecondsFixed6(out.beginNumberCell(), ExportSpan(t0, t), decimal));
        else
            timeCells.cells(ExportLocalMs(t, offset.at(t)), [&](const QString& text) { out.cell(text); });
        const int loaded = merge.step(t, [&](const float* value) {
            if (!value) {
                out.cell(missing);
                return;
            }
            out.endNumberCell(WriteExportSingle(out.beginNumberCell(), *value, pattern, decimal));
        });
        out.endRow();
        return loaded;
    };

    for (;;) {
        if (IsCancelRequested()) {
            out.cancel();
            markCancelHonoured();
            return;
        }
        std::int64_t t = 0;
        if (!merge.next(t) || range.after(t))
            break;
        const int loaded = !range.contains(t) ? merge.advance(t) : plainRows ? plainRow(t) : cellRow(t);
        for (int n = loaded; n > 0; --n) {
            ++blocks;
            DoProgress(blocks, total, FillPlaceholders(blockText, {QString::number(blocks), QString::number(total)}));
        }
    }
    DoProgress(total, total, LoadLangText(ltCSVExportFinished));
    out.commit();
}

} // namespace quv
