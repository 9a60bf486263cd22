// ctest-label: export
// Both writers keep writing exactly the bytes they wrote when these reference files were made:
// the CSV file byte for byte, and the workbook's parts as Python's zipfile unpacks them. Small
// outputs are kept whole in golden/ (a failure shows the changed line); the outputs of tens of
// thousands of rows, which cross the reader's blocks and the writers' buffers, by their SHA-256.
// The fixtures cover the options: separators, regional decimal comma, number and missing-value
// patterns, every time layout across a clock change in Berlin, Windows-1252 and line breaks,
// channels of different resolutions, negative, rounding-tie, erased (NaN) and infinite values.
//
// QUV_UPDATE_GOLDEN=1 rewrites the references from the current writers: only for a change that
// means to alter the output, never to make a failing run pass.

#include "core/uLangText.h"
#include "export/uQuvExport.h"

#include "ExportTestSupport.h"
#include "support/ScopedTimeZone.h"

#include <QCryptographicHash>
#include <bit>
#include <cmath>
#include <limits>
#include <span>

namespace {

using namespace quv;
using quvtest::kSecond;

QString goldenPath(const QString& name)
{
    return qEnvironmentVariable("QUV_TEST_SOURCE_DIR") + QStringLiteral("/tests/export/golden/") + name;
}

bool updating()
{
    return qEnvironmentVariableIntValue("QUV_UPDATE_GOLDEN") == 1;
}

// What varies from run to run leaves the output: the folder of the inputs (in the FILE row) and
// the row naming the running program and its version.
QByteArray normalised(QByteArray bytes, const QString& dir, const QByteArray& creatorRowStart,
                      const QByteArray& creatorRowEnd)
{
    bytes.replace(QDir::toNativeSeparators(dir).toUtf8(), "@DIR@");
    const qsizetype start = bytes.indexOf(creatorRowStart);
    EXPECT_GE(start, 0);
    if (start < 0)
        return bytes;
    const qsizetype end = bytes.indexOf(creatorRowEnd, start + creatorRowStart.size());
    EXPECT_GT(end, start);
    return bytes.replace(start, end - start, creatorRowStart + "@CREATOR@");
}

// The reference kept whole: compared line by line, so that a failure names the first change.
void expectSameAsGolden(const QByteArray& actual, const QString& name)
{
    QFile file(goldenPath(name));
    if (updating()) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(actual);
        return;
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    const QByteArray expected = file.readAll();
    if (actual == expected)
        return;
    const QList<QByteArray> a = actual.split('\n');
    const QList<QByteArray> e = expected.split('\n');
    for (qsizetype i = 0; i < std::min(a.size(), e.size()); ++i)
        if (a[i] != e[i]) {
            ADD_FAILURE() << name.toStdString() << " line " << i + 1 << "\n  got:      " << a[i].toStdString()
                          << "\n  expected: " << e[i].toStdString();
            return;
        }
    ADD_FAILURE() << name.toStdString() << ": " << a.size() << " lines, expected " << e.size();
}

// The reference kept as a digest, in one file of "name digest" lines.
void expectSameDigest(const QByteArray& actual, const QString& name)
{
    const QByteArray digest = QCryptographicHash::hash(actual, QCryptographicHash::Sha256).toHex();
    QFile file(goldenPath(QStringLiteral("digests.txt")));
    QMap<QString, QByteArray> digests;
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() == 2)
                digests.insert(QString::fromUtf8(parts[0]), parts[1]);
        }
        file.close();
    }
    if (updating()) {
        digests.insert(name, digest);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        for (auto it = digests.cbegin(); it != digests.cend(); ++it)
            file.write(it.key().toUtf8() + ' ' + it.value() + '\n');
        return;
    }
    ASSERT_TRUE(digests.contains(name)) << name.toStdString();
    EXPECT_EQ(digest, digests.value(name)) << name.toStdString() << " (" << actual.size() << " bytes)";
}

float floatBits(std::uint32_t bits)
{
    return std::bit_cast<float>(bits);
}

// Two files around the change to summer time in Berlin (01:00 UTC on 2026-03-29): T in tenths
// of a half hour with sub-second stamps and special values, RH at one decimal sharing some
// stamps, and P in a file of its own with a repeated stamp.
struct SmallFixture {
    QTemporaryDir dir;
    QString fileA = dir.filePath(QStringLiteral("a.qrec"));
    QString fileB = dir.filePath(QStringLiteral("b.qrec"));

    SmallFixture()
    {
        const std::int64_t t0 = quvtest::utcNs(2026, 3, 28, 23, 0, 0);
        const float specials[] = {21.5f,
                                  -3.25f,
                                  0.0625f,       // a tie at three decimals
                                  -0.0625f,
                                  -0.0004f,      // rounds to zero
                                  -0.0f,
                                  123456.789f,
                                  1.5e-7f,
                                  -9.87654e12f,
                                  3.4e38f,
                                  std::numeric_limits<float>::quiet_NaN(),
                                  floatBits(0xFFFFFFFFu),  // erased memory
                                  std::numeric_limits<float>::infinity(),
                                  -std::numeric_limits<float>::infinity(),
                                  0.1f,
                                  999.9995f,
                                  -1e-5f,
                                  7.0f};
        std::vector<std::pair<std::int64_t, float>> t, rh, p;
        int i = 0;
        for (const float v : specials) {
            // Half-hourly, some stamps off the whole second by ms, µs or ns.
            const std::int64_t stamp = t0 + i * 1800 * kSecond + (i % 3) * 123'456'789 + (i % 4 == 1 ? 999 : 0);
            t.emplace_back(stamp, v);
            if (i % 2 == 0)
                rh.emplace_back(stamp, 40.0f + 0.1f * static_cast<float>(i * 7 % 23));
            else
                rh.emplace_back(stamp + 600 * kSecond, -12.3f + static_cast<float>(i));
            ++i;
        }
        for (int k = 0; k < 8; ++k)
            p.emplace_back(t0 + k * 3600 * kSecond + 900 * kSecond, 1013.25f - 0.5f * static_cast<float>(k));
        p.emplace_back(p.back().first, 1.0f);  // the same stamp again: a row of its own
        quvtest::writeDataFile(fileA, {{QStringLiteral("T"), QStringLiteral("°C"), t},
                                       {QStringLiteral("RH"), QStringLiteral("%"), rh,
                                        QStringLiteral("4711"), QStringLiteral("Logger A")}});
        quvtest::writeDataFile(fileB, {{QStringLiteral("P µ"), QStringLiteral("hPa"), p, QStringLiteral("9"),
                                        QStringLiteral("Müller & Söhne <B>")}});
    }
};

// Three channels of 25,000 values, beyond two blocks each, over seven hours across the change
// back to winter time: thousandths with a sign, tenths, and arbitrary single bit patterns.
struct LargeFixture {
    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("large.qrec"));

    LargeFixture()
    {
        constexpr int kCount = 25'000;
        const std::int64_t t0 = quvtest::utcNs(2026, 10, 24, 21, 0, 0);
        std::uint64_t state = 0x9E3779B97F4A7C15u;
        auto next = [&] {
            state = state * 6364136223846793005u + 1442695040888963407u;
            return static_cast<std::uint32_t>(state >> 32);
        };
        std::vector<std::pair<std::int64_t, float>> a, b, c;
        for (int i = 0; i < kCount; ++i) {
            a.emplace_back(t0 + i * kSecond + next() % 1000 * 1000,
                           static_cast<float>(static_cast<std::int32_t>(next() % 2'000'001) - 1'000'000) / 1000.0f);
            b.emplace_back(t0 + i * 3 * kSecond / 2, static_cast<float>(next() % 100'000) / 10.0f - 5000.0f);
            // Every other stamp shared with a's whole seconds, the rest between them.
            c.emplace_back(t0 + i * kSecond + (i % 2 == 0 ? 0 : kSecond / 2), floatBits(next()));
        }
        quvtest::writeDataFile(file, {{QStringLiteral("A"), QStringLiteral("V"), a},
                                      {QStringLiteral("B"), QStringLiteral("mA"), b},
                                      {QStringLiteral("C"), QStringLiteral("-"), c}});
    }
};

struct Case {
    const char* name;
    int layout;
    int number;
    int nan;
    char column;
    char regional;  // the regional decimal separator of the values
    char decimal;   // the one before the milliseconds
    bool utf8;
    const char* lineBreak;
    bool range;
};

TQuvExportOptions optionsOf(const Case& c, TQuvExportFormat format, const QString& out)
{
    TQuvExportOptions o = quvtest::optionsFor(format, out);
    o.TimeColumnIndex = c.layout;
    o.NumberFormatIndex = c.number;
    o.NaNFormatIndex = c.nan;
    o.DecimalSeparator = QLatin1Char(c.decimal);
    o.CSV.ColumnSeparator = QLatin1Char(c.column);
    o.CSV.UseUTF8 = c.utf8;
    o.CSV.LineBreak = QString::fromLatin1(c.lineBreak);
    o.DateFormat = QStringLiteral("dd.mm.yyyy");
    o.TimeFormat = QStringLiteral("hh:nn:ss");
    return o;
}

// Runs one export of the files with the regional decimal separator of the case.
void runExport(const Case& c, TQuvExportFormat format, const QStringList& files, const QString& out,
               std::int64_t from = 0, std::int64_t to = 0)
{
    ApplyFormatSettings(0, c.regional == ',' ? 1 : 0);
    TQuvExportJob job(optionsOf(c, format, out));
    for (const QString& file : files)
        job.Files().AddFile(file);
    if (c.range)
        job.setTimeRange(TQuvExportTimeRange::FromRange(Ns2000ToDateTime(from), Ns2000ToDateTime(to)));
    const QString error = quvtest::runJob(job);
    ApplyFormatSettings(0, 0);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
}

QByteArray csvOutput(const Case& c, const QString& out, const QString& dir)
{
    const QByteArray lineBreak = QByteArray(c.lineBreak).isEmpty() ? QByteArray("\r\n") : QByteArray(c.lineBreak);
    return normalised(quvtest::fileBytes(out), dir, "*CREATOR" + lineBreak, lineBreak);
}

// Every part of the workbook as zipfile unpacks it, one after the other under its name.
QByteArray xlsxParts(const QString& path, const QString& dir)
{
    const QString dump = path + QStringLiteral(".parts");
    quvtest::runPython(QStringLiteral("import sys, zipfile\n"
                                      "z = zipfile.ZipFile(sys.argv[1])\n"
                                      "assert z.testzip() is None\n"
                                      "with open(sys.argv[2], 'wb') as out:\n"
                                      "    for name in z.namelist():\n"
                                      "        out.write(b'== ' + name.encode() + b'\\n' + z.read(name) + b'\\n')\n"),
                       {path, dump});
    return normalised(quvtest::fileBytes(dump), dir, "<row r=\"2\">", "</row>");
}

// name, layout, number pattern, missing values, column separator, regional decimal, ms decimal,
// UTF-8, line break, time range
constexpr Case kSmallCsv[] = {
    {"csv_default", 0, 0, 0, ';', '.', ',', true, "\r\n", false},
    {"csv_comma_everywhere", 1, 2, 2, ',', ',', ',', true, "", false},
    {"csv_tab_sci_1252", 3, 1, 1, '\t', '.', '.', false, "\n", false},
    {"csv_layout4_general", 4, 2, 0, ';', ',', '.', true, "\r\n", true},
    {"csv_layout2_fixed", 2, 0, 2, '|', '.', ',', true, "\r\n", false},
    {"csv_layout_outside", 9, 3, 1, ';', '.', ',', false, "\r\n", true},
};

constexpr Case kSmallXlsx[] = {
    {"xlsx_default", 0, 0, 0, ';', '.', ',', true, "", false},
    {"xlsx_layout1_zero", 1, 0, 1, ';', ',', ',', true, "", false},
    {"xlsx_layout3_nan", 3, 1, 2, ';', '.', '.', true, "", true},
    {"xlsx_layout4", 4, 2, 0, ';', ',', '.', true, "", false},
};

// A range from the second hour to just before the clock change's last sample.
std::int64_t smallFrom()
{
    return quvtest::utcNs(2026, 3, 29, 0, 0, 0);
}
std::int64_t smallTo()
{
    return quvtest::utcNs(2026, 3, 29, 4, 30, 0, 123);
}

// One export of the files in the case's options, as the comparisons take it.
QByteArray exported(const Case& c, TQuvExportFormat format, const QStringList& files, const QTemporaryDir& dir)
{
    const QString out = dir.filePath(format == qefCSV ? QStringLiteral("out.csv") : QStringLiteral("out.xlsx"));
    runExport(c, format, files, out, smallFrom(), smallTo());
    return format == qefCSV ? csvOutput(c, out, dir.path()) : xlsxParts(out, dir.path());
}

// The CSV files byte for byte, the workbooks part for part.
TEST(ExportGolden, SmallOutputsWhole)
{
    quvtest::ScopedTimeZone zone("Europe/Berlin");
    SmallFixture fixture;
    const struct {
        TQuvExportFormat format;
        std::span<const Case> cases;
        const char* extension;
    } writers[] = {{qefCSV, kSmallCsv, ".csv"}, {qefXLSX, kSmallXlsx, ".xml"}};
    for (const auto& writer : writers)
        for (const Case& c : writer.cases) {
            SCOPED_TRACE(c.name);
            expectSameAsGolden(exported(c, writer.format, {fixture.fileA, fixture.fileB}, fixture.dir),
                               QString::fromLatin1(c.name) + QString::fromLatin1(writer.extension));
        }
}

TEST(ExportGolden, LargeOutputsKeepTheirDigests)
{
    quvtest::ScopedTimeZone zone("Europe/Berlin");
    LargeFixture fixture;
    const struct {
        TQuvExportFormat format;
        Case c;
    } cases[] = {
        {qefCSV, {"large_csv_fixed", 0, 0, 0, ';', '.', ',', true, "\r\n", false}},
        {qefCSV, {"large_csv_general_dates", 1, 2, 2, ';', ',', ',', true, "\r\n", false}},
        {qefCSV, {"large_csv_sci_1252", 4, 1, 1, ',', '.', '.', false, "\n", false}},
        {qefXLSX, {"large_xlsx_seconds", 0, 0, 0, ';', '.', ',', true, "", false}},
        {qefXLSX, {"large_xlsx_dates", 1, 0, 1, ';', '.', ',', true, "", false}},
    };
    for (const auto& [format, c] : cases) {
        SCOPED_TRACE(c.name);
        expectSameDigest(exported(c, format, {fixture.file}, fixture.dir), QString::fromLatin1(c.name));
    }
}

} // namespace
