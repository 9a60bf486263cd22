// ctest-label: export
// The XLSX writer, read back by Python: zipfile for the package (part names, order, deflate, the
// bytes of each part) and openpyxl for the cells (one sheet "Export", header rows, escaped names,
// numbers as numbers, missing values, local time per row), plus the row limit refused before
// anything is written, cancel, and failures that keep an older workbook.

#include "core/uLangText.h"
#include "export/uQuvExport.h"
#include "export/uXlsxStreamWriter.h"

#include "ExportTestSupport.h"
#include "support/ScopedTimeZone.h"

#include <QJsonObject>
#include <cmath>
#include <limits>

namespace {

using namespace quv;
using quvtest::kSecond;

// Sample stamps in these tests are counted in nanoseconds from this UTC instant, so the seconds
// column of an export starts at 0 for a value stored here.
const std::int64_t kT0 = quvtest::utcNs(2026, 1, 10, 8, 0, 0);

// Two small recordings and a target path in one temporary folder. dir must stay the first member,
// because the initialisers of the three paths call it. A holds values at 0, 1 and 2 s, B one at 1
// s, so the merged export has three data rows, and the row at 1 s is the only one with a value in
// both channels.
struct XlsxRig {
    QTemporaryDir dir;
    QString fileA = dir.filePath(QStringLiteral("a.qrec"));
    QString fileB = dir.filePath(QStringLiteral("b.qrec"));
    QString out = dir.filePath(QStringLiteral("out.xlsx"));

    XlsxRig()
    {
        // The name carries the characters XML must escape and a control character that XML 1.0
        // does not allow at all. The large and the negative value test the number texts.
        quvtest::writeDataFile(fileA, {{QStringLiteral("A&B<C'\"\x07"), QStringLiteral("°C"),
                                        {{kT0, 21.3f}, {kT0 + kSecond, -0.5f}, {kT0 + 2 * kSecond, 1e20f}}}});
        quvtest::writeDataFile(fileB, {{QStringLiteral("P"), QStringLiteral("bar"), {{kT0 + kSecond, 5.0f}}}});
    }

    // Adds A before B, and the tests rely on that order: A's channel is the first value column,
    // B's the second. Returns the job's error text, empty on success.
    QString run(const TQuvExportOptions& o)
    {
        TQuvExportJob job(o);
        job.Files().AddFile(fileA);
        job.Files().AddFile(fileB);
        return quvtest::runJob(job);
    }
    TQuvExportOptions options() const { return quvtest::optionsFor(qefXLSX, out); }
};

// Builds one expected cell in the shape readXlsx gives back: the value, then the type letter, "n"
// for a number and "s" for text. Comparing the pair catches a number that was written as text.
QJsonArray cell(const QJsonValue& value, const char* type)
{
    return QJsonArray{value, QString::fromLatin1(type)};
}

// Column letters count in base 26 without a zero digit, so the cases sit on both sides of each
// change of length: 26 is Z and 27 is AA, 702 is ZZ and 703 is AAA. The last is 24 * 676 + 6 * 26
// + 4 = 16384, hence X, F, D.
TEST(ExportXLSX, ColumnLetters)
{
    const std::pair<int, const char*> cases[] = {{1, "A"}, {26, "Z"}, {27, "AA"}, {52, "AZ"},
                                                 {53, "BA"}, {702, "ZZ"}, {703, "AAA"}, {16384, "XFD"}};
    for (const auto& [n, letters] : cases)
        EXPECT_EQ(TXlsxStreamWriter::ColumnLetters(n), letters) << n;
}

TEST(ExportXLSX, PackageParts)
{
    XlsxRig rig;
    ASSERT_TRUE(rig.run(rig.options()).isEmpty());
    // The script checks the raw bytes, which openpyxl would hide. Each part must start with the
    // byte order mark and declaration, and the comparison with == also demands that no part but
    // the sheet ends in a line break. The parser gets the data from byte 3 on, behind the mark.
    // The printed line is the fourth of workbook.xml, where the sheet is named.
    const QString out = quvtest::runPython(QStringLiteral(R"PY(
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
names = [i.filename for i in z.infolist()]
assert names == ['[Content_Types].xml', '_rels/.rels', 'xl/workbook.xml', 'xl/_rels/workbook.xml.rels',
                 'xl/worksheets/sheet1.xml'], names
decl = b'\xef\xbb\xbf<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n'
import xml.etree.ElementTree as ET
for i in z.infolist():
    assert i.compress_type == zipfile.ZIP_DEFLATED, i.filename
    data = z.read(i)
    assert data.startswith(decl), i.filename
    sheet = i.filename.endswith('sheet1.xml')
    assert data.endswith(b'\r\n') == sheet, i.filename
    ET.fromstring(data[3:])
sheet = z.read('xl/worksheets/sheet1.xml').decode('utf-8-sig')
assert '    <row r="3"/>\r\n' in sheet
assert sheet.endswith('  </sheetData>\r\n</worksheet>\r\n')
print(z.read('xl/workbook.xml').decode('utf-8-sig').split('\r\n')[3])
)PY"), {rig.out});
    EXPECT_EQ(out.trimmed(), QStringLiteral("<sheet name=\"Export\" sheetId=\"1\" r:id=\"rId1\"/>"));
}

TEST(ExportXLSX, CellsAsASpreadsheetReadsThem)
{
    XlsxRig rig;
    ApplyFormatSettings(0, 1);  // a regional decimal comma leaves the value cells alone
    const QString error = rig.run(rig.options());
    // Reset before the assertion: a failing ASSERT leaves the test at once, and the decimal comma
    // would stay set for the tests that follow in this process.
    ApplyFormatSettings(0, 0);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    const QJsonArray rows = quvtest::readXlsx(rig.out);
    // 19 header rows and three data rows, so the data starts at index 19. The third header row is
    // empty but still counted.
    ASSERT_EQ(rows.size(), 22);
    EXPECT_EQ(rows[0], QJsonArray{cell(QStringLiteral("*CREATOR"), "s")});
    EXPECT_EQ(rows[1].toArray().size(), 2);
    EXPECT_EQ(rows[2], QJsonArray{});
    EXPECT_EQ(rows[6], (QJsonArray{cell(QStringLiteral("ID"), "s"), cell(0, "n"), cell(0, "n")}));
    EXPECT_EQ(rows[9], (QJsonArray{cell(QStringLiteral("MEASUREMENTS"), "s"), cell(3, "n"), cell(1, "n")}));
    EXPECT_EQ(rows[13], (QJsonArray{cell(QStringLiteral("SEKUNDEN"), "s"), cell(QStringLiteral("A&B<C'\""), "s"),
                                    cell(QStringLiteral("P"), "s")}))
        << "escaped in the file, the bell character dropped";
    EXPECT_EQ(rows[18], QJsonArray{cell(QStringLiteral("*CHANNEL_DATA"), "s")});
    // Values are the widened singles, as numbers.
    EXPECT_EQ(rows[19], (QJsonArray{cell(0, "n"), cell(21.2999992370605, "n"), cell(QString(), "s")}));
    // Both channels have a value at 1 s and share this row. In the rows before and after it, B has
    // none and its cell is an empty text.
    EXPECT_EQ(rows[20], (QJsonArray{cell(1, "n"), cell(-0.5, "n"), cell(5, "n")}));
    // The single nearest to 1e20 is 100000002004087734272, expected here with 15 significant
    // digits. In the same way 21.3 is stored as 21.299999237060547 and read back as
    // 21.2999992370605.
    EXPECT_EQ(rows[21], (QJsonArray{cell(2, "n"), cell(1.00000002004088e20, "n"), cell(QString(), "s")}));
}

TEST(ExportXLSX, MissingAndNonFiniteValuesFollowTheMissingNumberChoice)
{
    // Each choice with the cell it must give: an empty text, the number 0, or the text NaN. The
    // same cell is expected for a stored NaN and a stored infinity, which has no number form in a
    // sheet.
    const struct {
        int nan;
        QJsonArray missing;
    } cases[] = {
        {0, cell(QString(), "s")},
        {1, cell(0, "n")},
        {2, cell(QStringLiteral("NaN"), "s")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nan);
        XlsxRig rig;
        // Replaces the rig's A. B keeps its value 5 at 1 s, so the second row pairs an infinity
        // with a real number and shows that the neighbour cell is untouched.
        quvtest::writeDataFile(rig.fileA, {{QStringLiteral("T"), QString(),
                                            {{kT0, std::numeric_limits<float>::quiet_NaN()},
                                             {kT0 + kSecond, std::numeric_limits<float>::infinity()}}}});
        TQuvExportOptions o = rig.options();
        o.NaNFormatIndex = c.nan;
        ASSERT_TRUE(rig.run(o).isEmpty());
        const QJsonArray rows = quvtest::readXlsx(rig.out);
        ASSERT_EQ(rows.size(), 21);
        const QJsonArray first = rows[19].toArray();
        ASSERT_GE(first.size(), 2);
        EXPECT_EQ(first[1], c.missing) << "stored NaN";
        const QJsonArray second = rows[20].toArray();
        ASSERT_EQ(second.size(), 3) << "every cell of a row is present";
        EXPECT_EQ(second[1], c.missing) << "stored infinity";
        EXPECT_EQ(second[2], cell(5, "n"));
    }
}

// The last stamp lies 18000000000 s after the first. That is 1.8e19 ns, more than a signed 64-bit
// integer holds (about 9.22e18), so a plain signed difference of the stamps would overflow. The
// middle one, 1500 ns after the first, must not be rounded away either.
TEST(ExportXLSX, SecondsStayExactForStampsFarApart)
{
    XlsxRig rig;
    quvtest::writeExtremeStamps(rig.fileA);
    // Only A is added, so each data row has two cells, the seconds and one value.
    TQuvExportJob job(rig.options());
    job.Files().AddFile(rig.fileA);
    ASSERT_TRUE(quvtest::runJob(job).isEmpty());
    const QJsonArray rows = quvtest::readXlsx(rig.out);
    ASSERT_EQ(rows.size(), 22);
    EXPECT_EQ(rows[19], (QJsonArray{cell(0, "n"), cell(1, "n")}));
    EXPECT_EQ(rows[20], (QJsonArray{cell(1.5e-6, "n"), cell(2, "n")}));
    EXPECT_EQ(rows[21], (QJsonArray{cell(18000000000.0, "n"), cell(3, "n")}));
}

// Berlin changes to summer time on this day at 01:00 UTC. The first stamp, 00:30 UTC, is 01:30
// local time, and the second, 01:30 UTC, is 03:30. One offset taken for the whole export would
// give 02:30 for the second.
TEST(ExportXLSX, LocalTimeFollowsEachRow)
{
    quvtest::ScopedTimeZone zone("Europe/Berlin");
    XlsxRig rig;
    quvtest::writeDataFile(rig.fileA, {{QStringLiteral("T"), QString(),
                                        {{quvtest::utcNs(2026, 3, 29, 0, 30), 1.0f},
                                         {quvtest::utcNs(2026, 3, 29, 1, 30, 0, 42), 2.0f}}}});
    quvtest::writeDataFile(rig.fileB, {{QStringLiteral("P"), QString(), {{quvtest::utcNs(2026, 3, 29, 0, 30), 3.0f}}}});
    TQuvExportOptions o = rig.options();
    // This layout splits the time over several columns: the checks below find the time of day in
    // the second cell and the milliseconds in the third.
    o.TimeColumnIndex = 4;
    o.DateFormat = QStringLiteral("yyyy-mm-dd");
    o.TimeFormat = QStringLiteral("hh:nn:ss");
    ASSERT_TRUE(rig.run(o).isEmpty());
    const QJsonArray rows = quvtest::readXlsx(rig.out);
    ASSERT_EQ(rows.size(), 21);
    EXPECT_EQ(rows[19].toArray()[1], cell(QStringLiteral("01:30:00"), "s"));
    EXPECT_EQ(rows[20].toArray()[1], cell(QStringLiteral("03:30:00"), "s"));
    // The milliseconds are text of three digits; as a number, 042 would lose its leading zero.
    EXPECT_EQ(rows[20].toArray()[2], cell(QStringLiteral("042"), "s"));
}

// Puts an older workbook at the target and points TMPDIR at an empty folder, so that a test can
// tell whether a failed export touched the one or left something in the other. The rig's folder
// and temp are created with the fixture, before SetUp changes TMPDIR, so they do not lie inside
// the watched folder.
class ExportXLSXFailure : public ::testing::Test {
protected:
    XlsxRig rig;
    QTemporaryDir temp;  // the writer's temporary folders go here
    QByteArray oldTmp = qgetenv("TMPDIR");

    void SetUp() override
    {
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
        QFile old(rig.out);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("older workbook");
    }
    void TearDown() override { qputenv("TMPDIR", oldTmp); }
    void expectOldFileOnly()
    {
        EXPECT_EQ(quvtest::fileBytes(rig.out), QByteArray("older workbook"));
        // The three files are the two recordings and the older workbook; a partly written file
        // beside the target would be a fourth.
        EXPECT_EQ(QDir(rig.dir.path()).entryList(QDir::Files).size(), 3) << "nothing beside the target";
        EXPECT_TRUE(QDir(temp.path()).isEmpty()) << "the temporary folder is removed";
    }
};

// count values from kT0, one every `step` ms after `offset` ms.
std::vector<std::pair<std::int64_t, float>> everyMs(std::int64_t count, std::int64_t offset, std::int64_t step)
{
    std::vector<std::pair<std::int64_t, float>> values;
    values.reserve(static_cast<std::size_t>(count));
    // Offset and step are in milliseconds, the stamps in nanoseconds, hence the factor. With step
    // 2, the offsets 0 and 1 give even and odd milliseconds that never meet.
    for (std::int64_t i = 0; i < count; ++i)
        values.emplace_back(kT0 + (offset + i * step) * 1'000'000, 1.0f);
    return values;
}

// 1048576 - 19 = 1048557, the number the refusal must name. A change in the count of header rows
// has to be followed here and in that text.
constexpr std::int64_t kDataRows = TXlsxStreamWriter::kMaxRows - 19;  // below the header rows

TEST_F(ExportXLSXFailure, TooManyRowsAreRefusedBeforeWriting)
{
    // One row more than the sheet holds: from one channel alone, or only from the merge of two
    // channels at interleaved stamps.
    const struct {
        // In the first case A's three stamps also occur in B, so B alone decides the count. In the
        // second, each channel has 1048557 / 2 + 1 = 524279 values, which would fit by itself, but
        // together they need 1048558 rows, one too many.
        const char* name;
        std::vector<std::pair<std::int64_t, float>> a;
        std::vector<std::pair<std::int64_t, float>> b;
    } cases[] = {
        {"one channel", everyMs(3, 0, 1000), everyMs(kDataRows + 1, 0, 1)},
        {"merged", everyMs(kDataRows / 2 + 1, 0, 2), everyMs(kDataRows / 2 + 1, 1, 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        quvtest::writeDataFile(rig.fileA, {{QStringLiteral("T"), QString(), c.a}});
        quvtest::writeDataFile(rig.fileB, {{QStringLiteral("P"), QString(), c.b}});
        TQuvExportJob job(rig.options());
        job.Files().AddFile(rig.fileA);
        job.Files().AddFile(rig.fileB);
        QStringList progress;
        // Collects the progress texts of the run; the list must stay empty for the refusal to
        // count as made before writing.
        job.setOnProgress([&](TQuvExportJob*, std::int32_t, std::int32_t, const QString& text) { progress << text; });
        const QString error = quvtest::runJob(job);
        EXPECT_TRUE(error.contains(QStringLiteral("1048557"))) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("CSV"))) << error.toStdString();
        EXPECT_TRUE(progress.isEmpty()) << "refused before the sheet is begun: " << progress.join(' ').toStdString();
        expectOldFileOnly();
    }
}

TEST(ExportXLSX, StampsSharedByChannelsFitTheSheetOnce)
{
    // More stored values than the sheet has rows, but as many rows as one channel: the count
    // passes and the sheet holds every row.
    XlsxRig rig;
    // 524278 + 10 = 524288 stamps. Both channels together store 1048576 values, above the 1048557
    // data rows, yet shared stamps need only half as many rows.
    const std::int64_t rows = kDataRows / 2 + 10;
    quvtest::writeDataFile(rig.fileA, {{QStringLiteral("T"), QString(), everyMs(rows, 0, 1)}});
    quvtest::writeDataFile(rig.fileB, {{QStringLiteral("P"), QString(), everyMs(rows, 0, 1)}});
    ASSERT_TRUE(rig.run(rig.options()).isEmpty());
    // Reads the sheet line by line instead of building every cell with openpyxl. The count and the
    // last row number must both be 19 + 524288 = 524307.
    const QString out = quvtest::runPython(QStringLiteral(R"PY(
import re, sys, zipfile
with zipfile.ZipFile(sys.argv[1]).open('xl/worksheets/sheet1.xml') as sheet:
    rows = [int(m) for line in sheet for m in re.findall(rb'<row r="(\d+)"', line)]
print(len(rows), rows[-1])
)PY"), {rig.out});
    EXPECT_EQ(out.trimmed(), QStringLiteral("%1 %2").arg(19 + rows).arg(19 + rows));
}

TEST_F(ExportXLSXFailure, SucceedsAndReplacesTheOlderWorkbook)
{
    ASSERT_TRUE(rig.run(rig.options()).isEmpty());
    EXPECT_EQ(quvtest::readXlsx(rig.out).size(), 22);
    EXPECT_TRUE(QDir(temp.path()).isEmpty());
}

TEST_F(ExportXLSXFailure, CancelKeepsTheOlderWorkbook)
{
    quvtest::GatedJob job(rig.options());
    job.Files().AddFile(rig.fileA);
    EXPECT_EQ(quvtest::cancelMidway(job), QStringLiteral("Cancelled by user"));
    expectOldFileOnly();
}

// Drives the writer without a job. The inner block destroys it before the check, so the folders
// are examined after its destructor has run.
TEST_F(ExportXLSXFailure, CancelWhilePackingKeepsTheOlderWorkbook)
{
    {
        TXlsxStreamWriter sheet(rig.out);
        for (int i = 0; i < 2000; ++i) {
            sheet.beginRow();
            sheet.numberCell(std::to_string(i));
            sheet.stringCell(QStringLiteral("row"));
            sheet.endRow();
        }
        int asked = 0;
        // The first question is answered with no and the second with yes, so finish must ask
        // repeatedly and stop when the answer changes.
        EXPECT_FALSE(sheet.finish([&] { return ++asked > 1; }));
        EXPECT_GT(asked, 1);
    }
    expectOldFileOnly();
}

TEST_F(ExportXLSXFailure, FullDiskKeepsTheOlderWorkbook)
{
    // The long input is written before the disk is limited, so only the export can run into the
    // limit. The limit ends with the inner block, ahead of the checks.
    quvtest::writeDataFile(rig.fileA, {{QStringLiteral("T"), QString(), quvtest::rampValues(kT0, 20000)}});
    QString error;
    {
        const quvtest::ScopedFullDisk full(200'000);
        ASSERT_TRUE(full.active());
        error = rig.run(rig.options());
    }
    EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot write file \""))) << error.toStdString();
    expectOldFileOnly();
}

TEST_F(ExportXLSXFailure, DamagedInputKeepsTheOlderWorkbook)
{
    QFile damaged(rig.fileB);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Starts with the signature of a ZIP entry, so a look at the first four bytes does not reveal
    // the damage. A is intact, and the error must name B.
    damaged.write("PK\x03\x04 not really an archive");
    damaged.close();
    const QString error = rig.run(rig.options());
    EXPECT_TRUE(error.contains(rig.fileB)) << error.toStdString();
    expectOldFileOnly();
}

} // namespace
