#pragma once
// A workbook of one worksheet written row by row: the sheet streams into a file of a private
// temporary folder, and finish() packs the package parts into the target archive. Memory stays
// constant whatever the row count; the target is replaced in one step only when the archive is
// complete, so an older file survives every failure.

#include <QString>
#include <QTemporaryDir>
#include <QFile>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quv {

class TXlsxStreamWriter {
public:
    // The worksheet's limits.
    static constexpr std::int64_t kMaxRows = 1'048'576;
    static constexpr int kMaxColumns = 16'384;

    // Creates the temporary folder and opens the worksheet; raises EQuvExport.
    explicit TXlsxStreamWriter(const QString& targetPath);
    ~TXlsxStreamWriter();

    // A row beyond kMaxRows raises EQuvExport with the row-limit text. The caller keeps rows
    // within kMaxColumns cells.
    void beginRow();
    // A number cell: text as it stands (digits, sign, ".", "E").
    void numberCell(std::string_view text);
    // A string cell; characters XML cannot hold are dropped.
    void stringCell(const QString& text);
    void stringCell(std::string_view utf8);
    void endRow();
    void emptyRow();

    std::int64_t rowCount() const { return FRow; }
    void setRowLimitText(const QString& text) { FRowLimitText = text; }

    // Closes the worksheet, writes the fixed parts and the archive at the target path. Packing a
    // large sheet takes a while: when cancelled() turns true meanwhile, the archive is dropped,
    // the target stays as it was and the result is false.
    bool finish(const std::function<bool()>& cancelled);

    static std::string ColumnLetters(int column);
    // & < > " ' escaped; control characters other than TAB, LF and CR, lone surrogates and the
    // non-characters U+FFFE/U+FFFF dropped.
    static std::string EscapedText(const QString& text);

private:
    void cellRef();
    void flush();
    void closeSheet();
    [[noreturn]] void failWrite(const QString& path, const QString& reason) const;

    QString FTarget;
    QTemporaryDir FTemp;
    QFile FSheet;
    std::string FBuffer;
    std::vector<std::string> FColumns;  // letters of the columns used so far
    std::int64_t FRow = 0;
    char FRowText[24] = {};  // the digits of FRow, written once for all cells of the row
    std::size_t FRowTextSize = 0;
    int FColumn = 0;
    QString FRowLimitText;
};

} // namespace quv
