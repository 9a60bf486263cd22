/*
 * Turns calls for rows and cells into worksheet XML and packs it with four fixed parts into an
 * XLSX archive. Markup collects in FBuffer, which endRow() spills into a sheet file in a temporary
 * folder, so memory depends on the widest row and not on the row count. The calls must nest:
 * beginRow(), cells from left to right, endRow(), or emptyRow() alone, and finish() once at the
 * end. The target path is first touched in finish(), so dropping the writer earlier leaves no
 * trace there. Failures leave as EQuvExport.
 */
#include "export/uXlsxStreamWriter.h"

#include "export/uQuvExport.h"
#include "export/uQuvExportTexts.h"

#include <QDir>
#include <QFileInfo>
#include <charconv>
#include <zip.h>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace quv {

namespace {

// Fill level, 65536 bytes, at which endRow() writes the buffer out. It is tested at row ends only,
// so the buffer can exceed it by up to one row.
constexpr std::size_t kFlushBytes = 1 << 16;
// Deflate level of the parts: the worksheet is highly repetitive markup, where level 1 packs
// within a few percent of the default level in a fraction of the time.
constexpr int kDeflateLevel = 1;

// The byte order mark has to be the very first bytes of a part, with the declaration directly
// behind it.
constexpr const char* kBom = "\xEF\xBB\xBF";
constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";

struct PackagePart {
    const char* file;     // in the temporary folder
    const char* archive;  // name in the package
    const char* body;     // after the declaration; no line end after the last line
};

// The parts refer to each other by name and id: _rels/.rels leads to xl/workbook.xml, whose sheet
// carries r:id rId1, which workbook.xml.rels resolves to worksheets/sheet1.xml. Changing a path or
// id in one entry means changing it in the others too.
constexpr PackagePart kFixedParts[] = {
    {"[Content_Types].xml", "[Content_Types].xml",
     "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">\r\n"
     "  <Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>\r\n"
     "  <Default Extension=\"xml\" ContentType=\"application/xml\"/>\r\n"
     "  <Override PartName=\"/xl/workbook.xml\" "
     "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>\r\n"
     "  <Override PartName=\"/xl/worksheets/sheet1.xml\" "
     "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>\r\n"
     "</Types>"},
    {"_rels/.rels", "_rels/.rels",
     "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">\r\n"
     "  <Relationship Id=\"rId1\" "
     "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
     "Target=\"xl/workbook.xml\"/>\r\n"
     "</Relationships>"},
    {"xl/workbook.xml", "xl/workbook.xml",
     "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
     "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">\r\n"
     "  <sheets>\r\n"
     "    <sheet name=\"Export\" sheetId=\"1\" r:id=\"rId1\"/>\r\n"
     "  </sheets>\r\n"
     "</workbook>"},
    {"xl/_rels/workbook.xml.rels", "xl/_rels/workbook.xml.rels",
     "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">\r\n"
     "  <Relationship Id=\"rId1\" "
     "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
     "Target=\"worksheets/sheet1.xml\"/>\r\n"
     "</Relationships>"},
};
// The same path is spelled out in the content types and, relative to xl/, in the workbook
// relationships; all must agree. It is not in kFixedParts because its body is streamed.
constexpr const char* kSheetFile = "xl/worksheets/sheet1.xml";

// Surrogate code points pass this test; EscapedText() has to drop the unpaired ones beforehand.
bool xmlAllowed(char32_t c)
{
    if (c < 0x20)
        return c == 0x09 || c == 0x0A || c == 0x0D;
    return c != 0xFFFE && c != 0xFFFF;
}

// Lead byte first, then six bits per following byte. U+20AC takes the three-byte branch: 0xE0 | 2,
// 0x80 | 0x02, 0x80 | 0x2C gives E2 82 AC.
void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void appendEscaped(std::string& out, char32_t c)
{
    switch (c) {
    case '&': out += "&amp;"; return;
    case '<': out += "&lt;"; return;
    case '>': out += "&gt;"; return;
    case '"': out += "&quot;"; return;
    case '\'': out += "&apos;"; return;
    default: appendUtf8(out, c);
    }
}

// The data of a renamed file is on disk only after the file and its folder are synced.
bool syncToDisk(const QString& path)
{
#ifdef Q_OS_UNIX
    // The file comes first, then its folder, whose entry holds the new name. Read-only opening is
    // needed because a folder cannot be opened for writing.
    for (const QString& p : {path, QFileInfo(path).absolutePath()}) {
        const int fd = ::open(QFile::encodeName(p).constData(), O_RDONLY);
        if (fd < 0)
            return false;
        const bool ok = ::fsync(fd) == 0;
        ::close(fd);
        if (!ok)
            return false;
    }
#else
    Q_UNUSED(path);
#endif
    return true;
}

} // namespace

// FSheet is declared after FTemp and so is destroyed, and closed, before the folder is removed.
// This also holds when the constructor throws halfway.
TXlsxStreamWriter::TXlsxStreamWriter(const QString& targetPath)
    : FTarget(targetPath), FTemp(QDir::tempPath() + QStringLiteral("/quvora-xlsx-XXXXXX"))
{
    if (!FTemp.isValid())
        failWrite(QDir::tempPath(), FTemp.errorString());
    const QDir root(FTemp.path());
    for (const char* folder : {"_rels", "xl", "xl/_rels", "xl/worksheets"})
        if (!root.mkpath(QString::fromLatin1(folder)))
            failWrite(root.filePath(QString::fromLatin1(folder)), QString());
    FSheet.setFileName(root.filePath(QString::fromLatin1(kSheetFile)));
    if (!FSheet.open(QIODevice::WriteOnly))
        failWrite(FSheet.fileName(), FSheet.errorString());
    // Twice the flush size leaves room for the row that crosses the threshold, so ordinary rows
    // cause no reallocation.
    FBuffer.reserve(kFlushBytes * 2);
    FBuffer += kBom;
    FBuffer += kDeclaration;
    FBuffer += "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">\r\n"
               "  <sheetData>\r\n";
}

TXlsxStreamWriter::~TXlsxStreamWriter() = default;

void TXlsxStreamWriter::beginRow()
{
    // Tested before counting: row 1048576 is still accepted and the next one throws, with FRow
    // unchanged and nothing appended.
    if (FRow >= kMaxRows)
        throw EQuvExport(FRowLimitText);
    ++FRow;
    FColumn = 0;
    const auto r = std::to_chars(FRowText, FRowText + sizeof FRowText, FRow);
    FRowTextSize = static_cast<std::size_t>(r.ptr - FRowText);
    FBuffer += "    <row r=\"";
    FBuffer.append(FRowText, FRowTextSize);
    FBuffer += "\">";
}

// Leaves FRowText alone, since no cell follows and the next beginRow() rewrites it. There is no
// flush here either; the few bytes wait for a later endRow() or closeSheet().
void TXlsxStreamWriter::emptyRow()
{
    if (FRow >= kMaxRows)
        throw EQuvExport(FRowLimitText);
    ++FRow;
    FBuffer += "    <row r=\"";
    FBuffer += std::to_string(FRow);
    FBuffer += "\"/>\r\n";
}

void TXlsxStreamWriter::endRow()
{
    FBuffer += "</row>\r\n";
    if (FBuffer.size() >= kFlushBytes)
        flush();
}

// Leaves the r attribute's quote open, for example <c r="B7, so each caller starts its own text
// with the closing quote.
void TXlsxStreamWriter::cellRef()
{
    // FColumn grows by one per cell, so a column is either cached already or exactly the next to
    // append. Letters are thus computed once per column, not once per cell.
    if (static_cast<std::size_t>(FColumn) == FColumns.size())
        FColumns.push_back(ColumnLetters(FColumn + 1));
    FBuffer += "<c r=\"";
    FBuffer += FColumns[static_cast<std::size_t>(FColumn)];
    FBuffer.append(FRowText, FRowTextSize);
    ++FColumn;
}

// The text goes in unescaped, so the caller must pass nothing but a plain number.
void TXlsxStreamWriter::numberCell(std::string_view text)
{
    cellRef();
    FBuffer += "\"><v>";
    FBuffer += text;
    FBuffer += "</v></c>";
}

void TXlsxStreamWriter::stringCell(const QString& text)
{
    cellRef();
    // An inline string keeps the text in the cell itself; a shared string table would have to be
    // collected across the whole sheet. The preserve attribute keeps leading and trailing spaces.
    FBuffer += "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">";
    FBuffer += EscapedText(text);
    FBuffer += "</t></is></c>";
}

void TXlsxStreamWriter::stringCell(std::string_view utf8)
{
    stringCell(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

std::string TXlsxStreamWriter::ColumnLetters(int column)
{
    std::string letters;
    // Letters count from 1 without a zero digit, hence n - 1 in both places. For 28: 27 % 26 = 1
    // gives B, 27 / 26 = 1 gives A in front, so AB; 26 gives Z and 27 gives AA. Zero or less
    // yields an empty text.
    for (int n = column; n > 0; n = (n - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
    return letters;
}

std::string TXlsxStreamWriter::EscapedText(const QString& text)
{
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        char32_t code = c.unicode();
        // A valid pair becomes one code point and uses up both units; a half without its partner
        // is skipped below.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(c, text[i + 1]);
            ++i;
        } else if (c.isSurrogate()) {
            continue;
        }
        if (xmlAllowed(code))
            appendEscaped(out, code);
    }
    return out;
}

void TXlsxStreamWriter::flush()
{
    if (FSheet.write(FBuffer.data(), static_cast<qint64>(FBuffer.size())) != static_cast<qint64>(FBuffer.size()))
        failWrite(FSheet.fileName(), FSheet.errorString());
    // Clearing keeps the capacity, so the next rows reuse the same memory.
    FBuffer.clear();
}

void TXlsxStreamWriter::closeSheet()
{
    FBuffer += "  </sheetData>\r\n</worksheet>\r\n";
    flush();
    // Pushes out QFile's own buffer while an error can still be reported; close() returns no
    // result.
    if (!FSheet.flush())
        failWrite(FSheet.fileName(), FSheet.errorString());
    FSheet.close();
}

bool TXlsxStreamWriter::finish(const std::function<bool()>& cancelled)
{
    // The tail of the sheet must be in its file before libzip reads it.
    closeSheet();
    const QDir root(FTemp.path());
    for (const PackagePart& part : kFixedParts) {
        QFile file(root.filePath(QString::fromLatin1(part.file)));
        const QByteArray bytes = QByteArray(kBom) + kDeclaration + part.body;
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
            failWrite(file.fileName(), file.errorString());
    }

    // libzip writes a temporary file beside the target and renames it over the target on close.
    int code = 0;
    zip_t* za = zip_open(QFile::encodeName(FTarget).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString reason = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        failWrite(FTarget, reason);
    }
    // The reason is copied first because the text belongs to the archive that zip_discard() frees.
    // failWrite() throws, so code after a fail() call is not reached.
    auto fail = [&]() {
        const QString reason = QString::fromUtf8(zip_strerror(za));
        zip_discard(za);
        failWrite(FTarget, reason);
    };
    auto add = [&](const char* file, const char* name) {
        // The source only names the file; its data is read in zip_close(), so the temporary folder
        // must live until then.
        zip_source_t* source =
            zip_source_file(za, QFile::encodeName(root.filePath(QString::fromLatin1(file))).constData(), 0, -1);
        if (!source)
            fail();
        const zip_int64_t index = zip_file_add(za, name, source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // A successful zip_file_add() takes over the source; after a failed one it still
            // belongs to this code.
            zip_source_free(source);
            fail();
        }
        if (zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, kDeflateLevel) != 0)
            fail();
    };
    for (const PackagePart& part : kFixedParts)
        add(part.file, part.archive);
    add(kSheetFile, kSheetFile);
    zip_register_cancel_callback_with_state(
        za, [](zip_t*, void* state) { return (*static_cast<const std::function<bool()>*>(state))() ? 1 : 0; },
        nullptr, const_cast<std::function<bool()>*>(&cancelled));
    // A failed zip_close() leaves the archive handle open, so both the cancel branch and fail()
    // discard it.
    if (zip_close(za) != 0) {
        if (zip_error_code_zip(zip_get_error(za)) == ZIP_ER_CANCELLED) {
            zip_discard(za);
            return false;
        }
        fail();
    }
    if (!syncToDisk(FTarget))
        failWrite(FTarget, QString());
    return true;
}

void TXlsxStreamWriter::failWrite(const QString& path, const QString& reason) const
{
    throw EQuvExport(LangTextWith(ltCannotWriteFile, {QDir::toNativeSeparators(path), reason}));
}

} // namespace quv
