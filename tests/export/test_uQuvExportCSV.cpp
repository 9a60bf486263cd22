// ctest-label: export
// The CSV writer, read back by Python's csv module: the sections, the merge of two files with
// interleaved and equal time stamps, missing values, RFC 4180 quoting, German separators through
// the quvexport tool, time layouts with each row's own offset (checked against Python's zoneinfo in
// four zones across their clock changes), date and time patterns that show finer fields than a
// day or a second, the range bounds at whole milliseconds, and failures that leave no file and
// keep an older one.

#include "core/uLangText.h"
#include "export/uQuvExport.h"

#include "ExportTestSupport.h"
#include "support/ScopedTimeZone.h"

#include <QProcess>
#include <cmath>

namespace {

using namespace quv;
using quvtest::kSecond;

// A whole second, so that offsets added to it can be read off the cells directly. In Berlin it is
// 09:00:00, as January has UTC+1.
const std::int64_t kT0 = quvtest::utcNs(2026, 1, 10, 8, 0, 0);

// Members are initialised in the order they are declared: dir must stay first, because the three
// paths are built from it. Each rig has a directory of its own, so a test that loops over cases
// starts every one with fresh inputs and no output file.
struct CsvRig {
    QTemporaryDir dir;
    QString fileA = dir.filePath(QStringLiteral("a.qrec"));
    QString fileB = dir.filePath(QStringLiteral("b.qrec"));
    QString out = dir.filePath(QStringLiteral("out.csv"));

    // A: T at 1, 2, 3 s; B: P at 2 and 4 s.
    CsvRig()
    {
        // No serial number or logger name is given here, so the helper's defaults apply; the merge
        // test sees them as QUV4711 and Logger A.
        quvtest::writeDataFile(fileA, {{QStringLiteral("T"), QStringLiteral("°C"),
                                        {{kT0 + kSecond, 1.0f}, {kT0 + 2 * kSecond, 2.0f}, {kT0 + 3 * kSecond, 3.0f}}}});
        // The stamp at 2 s is shared with T and the one at 4 s lies after T's last, so a merge
        // yields rows with T alone, with both and with P alone.
        quvtest::writeDataFile(fileB, {{QStringLiteral("P"), QStringLiteral("bar"),
                                        {{kT0 + 2 * kSecond, 5.0f}, {kT0 + 4 * kSecond, 6.0f}},
                                        QStringLiteral("4712"), QStringLiteral("Logger B")}});
    }

    TQuvExportOptions options() const { return quvtest::optionsFor(qefCSV, out); }

    // The delimiter is used just for reading the file back and does not reach the writer: a test
    // that changes CSV.ColumnSeparator in the options must pass the same character here.
    std::vector<QStringList> run(const TQuvExportOptions& o, const QString& delimiter = QStringLiteral(";"))
    {
        TQuvExportJob job(o);
        // The order of these two calls sets the order of the columns: T before P in the tests
        // below.
        job.Files().AddFile(fileA);
        job.Files().AddFile(fileB);
        const QString error = quvtest::runJob(job);
        // EXPECT and not ASSERT, because a fatal GoogleTest assertion returns without a value and
        // so does not compile in a function that returns one. After a failed export the reading
        // below still runs.
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return quvtest::readCsv(out, delimiter);
    }
};

// Cells are decoded as UTF-8 because some of them, such as the unit °C, are not ASCII.
QStringList row(std::initializer_list<const char*> cells)
{
    QStringList out;
    for (const char* c : cells)
        out << QString::fromUtf8(c);
    return out;
}

TEST(ExportCSV, SectionsAndTheMergeOfTwoFiles)
{
    CsvRig rig;
    const auto rows = rig.run(rig.options());
    // 19 lines come before the first data row and the two files hold four distinct stamps, hence
    // 23. The other tests count the same way: 19 plus the number of data rows. The check is fatal
    // because the indexes below would otherwise run past the end.
    ASSERT_EQ(rows.size(), 23u);
    EXPECT_EQ(rows[0], row({"*CREATOR"}));
    EXPECT_EQ(rows[1].size(), 2);
    // The empty line between two sections is read back as a row with no cells. The same gap
    // explains the indexes 11, 14 and 17 that are passed over below.
    EXPECT_EQ(rows[2], QStringList());
    EXPECT_EQ(rows[3], row({"*CHANNEL_INFO"}));
    EXPECT_EQ(rows[4], row({"SN", "QUV4711", "QUV4712"}));
    EXPECT_EQ(rows[5], row({"NAME", "Logger A", "Logger B"}));
    EXPECT_EQ(rows[6], row({"ID", "0", "0"}));
    // These are the stamps of each file's own first sample, kT0 + 1 s and kT0 + 2 s, not the start
    // of the merged table.
    EXPECT_EQ(rows[7], row({"START TIME", "10.01.2026 08:00:01", "10.01.2026 08:00:02"}));
    EXPECT_EQ(rows[8], row({"END TIME", "10.01.2026 08:00:03", "10.01.2026 08:00:04"}));
    EXPECT_EQ(rows[9], row({"MEASUREMENTS", "3", "2"}));
    EXPECT_EQ(rows[10], (QStringList{QStringLiteral("FILE"), rig.fileA, rig.fileB}));
    EXPECT_EQ(rows[12], row({"*CHANNEL_NAMES"}));
    EXPECT_EQ(rows[13], row({"SEKUNDEN", "T", "P"}));
    EXPECT_EQ(rows[15], row({"*CHANNEL_UNITS"}));
    EXPECT_EQ(rows[16], row({"s", "°C", "bar"}));
    EXPECT_EQ(rows[18], row({"*CHANNEL_DATA"}));
    // Seconds count from the earliest sample, T at kT0 + 1 s, and not from kT0: P's last value at
    // kT0 + 4 s therefore stands at 3.000000.
    EXPECT_EQ(rows[19], row({"0.000000", "1.000", ""}));
    EXPECT_EQ(rows[20], row({"1.000000", "2.000", "5.000"}));
    EXPECT_EQ(rows[21], row({"2.000000", "3.000", ""}));
    EXPECT_EQ(rows[22], row({"3.000000", "", "6.000"}));

    // The rows read back no longer show the byte order mark or the kind of line break, so these
    // are checked in the raw bytes.
    const QByteArray bytes = quvtest::fileBytes(rig.out);
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF*CREATOR\r\n"));
    EXPECT_TRUE(bytes.endsWith("3.000000;;6.000\r\n"));
}

TEST(ExportCSV, MissingValuesAndNumberFormats)
{
    // row1 is the text of a missing value and row2 that of the number 2. Both indexes are stepped
    // together, so three exports cover three patterns of each kind.
    const struct {
        int nan;
        int number;
        const char* row1;
        const char* row2;
    } cases[] = {
        {0, 0, "", "2.000"},
        {1, 1, "0", "2.000E+00"},
        {2, 2, "NaN", "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nan);
        CsvRig rig;
        TQuvExportOptions o = rig.options();
        o.NaNFormatIndex = c.nan;
        o.NumberFormatIndex = c.number;
        const auto rows = rig.run(o);
        ASSERT_EQ(rows.size(), 23u);
        // In the first data row P has no value yet, so its cell shows the missing-value text; the
        // next row holds T's 2.0 in the number pattern.
        EXPECT_EQ(rows[19][2], QString::fromLatin1(c.row1));
        EXPECT_EQ(rows[20][1], QString::fromLatin1(c.row2));
    }
}

TEST(ExportCSV, RepeatedStampInOneChannelGivesTwoRows)
{
    CsvRig rig;
    // Writes over the file the rig made; the path stays the same, so run() picks up the new
    // content.
    quvtest::writeDataFile(rig.fileA, {{QStringLiteral("T"), QString(),
                                        {{kT0, 1.0f}, {kT0 + kSecond, 2.0f}, {kT0 + kSecond, 3.0f}}}});
    quvtest::writeDataFile(rig.fileB, {{QStringLiteral("P"), QString(), {{kT0 + kSecond, 9.0f}}}});
    const auto rows = rig.run(rig.options());
    ASSERT_EQ(rows.size(), 22u);
    EXPECT_EQ(rows[19], row({"0.000000", "1.000", ""}));
    // P's single value goes with the first of T's two equal stamps. The second row leaves P empty
    // and does not repeat the 9.
    EXPECT_EQ(rows[20], row({"1.000000", "2.000", "9.000"}));
    EXPECT_EQ(rows[21], row({"1.000000", "3.000", ""}));
}

TEST(ExportCSV, ChannelSelectionMatchesExactNames)
{
    CsvRig rig;
    // T and t differ in case alone: a comparison that ignores case would take both and add a
    // column.
    quvtest::writeDataFile(rig.fileA, {{QStringLiteral("T"), QString(), {{kT0, 1.0f}}},
                                       {QStringLiteral("t"), QString(), {{kT0, 2.0f}}},
                                       {QStringLiteral("U"), QString(), {{kT0, 3.0f}}}});
    TQuvExportJob job(rig.options());
    // The selection names U before T and one name the file does not have. An unknown name is no
    // error as long as another one matches.
    job.Files().AddFile(rig.fileA, TQuvExportChannelSelection::FromNames({QStringLiteral("U"), QStringLiteral("T"),
                                                                          QStringLiteral("missing")}));
    // With false as the third argument the file takes no part: gone.qrec does not exist, yet the
    // export must succeed.
    job.Files().AddFile(rig.dir.filePath(QStringLiteral("gone.qrec")), {}, false);
    ASSERT_TRUE(quvtest::runJob(job).isEmpty());
    const auto rows = quvtest::readCsv(rig.out, QStringLiteral(";"));
    EXPECT_EQ(rows[13], row({"SEKUNDEN", "T", "U"})) << "file order, not selection order";
    EXPECT_EQ(rows[19], row({"0.000000", "1.000", "3.000"}));

    // When none of the names match, the export must report an error and not write a table without
    // channels.
    TQuvExportJob none(rig.options());
    none.Files().AddFile(rig.fileA, TQuvExportChannelSelection::FromNames({QStringLiteral("x")}));
    EXPECT_EQ(quvtest::runJob(none), QStringLiteral("No channels selected for CSV export."));
}

TEST(ExportCSV, CellsThatWouldBreakTheTableAreQuoted)
{
    CsvRig rig;
    // With a comma as separator the semicolon alone would need no quotes; the inner quotes and the
    // line break do. The quoted break stays inside one CSV row, so the row indexes below remain
    // those of the other tests.
    const QString name = QStringLiteral("Temp; \"inner\"\r\nline");
    quvtest::writeDataFile(rig.fileA, {{name, QStringLiteral("m,s"), {{kT0, 21.3f}}}});
    quvtest::writeDataFile(rig.fileB, {{QStringLiteral("plain"), QString(), {{kT0, -1.5f}}}});
    TQuvExportOptions o = rig.options();
    o.CSV.ColumnSeparator = QLatin1Char(',');
    o.NumberFormatIndex = 2;
    ApplyFormatSettings(0, 1);  // regional decimal comma, the same as the column separator
    const auto rows = rig.run(o, QStringLiteral(","));
    // The format settings outlive this test, so they are put back for the tests that follow.
    // Nothing between the two calls may return early, which is why run() and this stretch have no
    // fatal assertion.
    ApplyFormatSettings(0, 0);
    EXPECT_EQ(rows[13][1], name);
    EXPECT_EQ(rows[16][1], QStringLiteral("m,s"));
    // The float nearest to 21.3 is 21.29999923706..., which pattern 2 shows with 15 significant
    // digits. The seconds cell has a comma too, although the regional setting is all that was
    // changed for it.
    EXPECT_EQ(rows[19], row({"0,000000", "21,2999992370605", "-1,5"}));
    const QByteArray bytes = quvtest::fileBytes(rig.out);
    // Quotes inside a cell are doubled and the cell is enclosed, while plain stays bare: quoting
    // is done where a cell needs it.
    EXPECT_TRUE(bytes.contains("SEKUNDEN,\"Temp; \"\"inner\"\"\r\nline\",plain\r\n")) << bytes.toStdString();
}

// Rows within one second repeat their date and time texts: each of them is quoted, not just the
// first, where the column separator is a character of the time.
TEST(ExportCSV, RepeatedTimeCellsAreQuotedInEveryRow)
{
    quvtest::ScopedTimeZone zone("Europe/Berlin");
    CsvRig rig;
    const std::int64_t ms = kSecond / 1000;
    quvtest::writeDataFile(rig.fileA, {{QStringLiteral("T"), QString(),
                                        {{kT0, 1.0f}, {kT0 + 100 * ms, 2.0f}, {kT0 + 200 * ms, 3.0f}, {kT0 + kSecond, 4.0f}}}});
    quvtest::writeDataFile(rig.fileB, {{QStringLiteral("P"), QString(), {{kT0 + 100 * ms, 5.0f}}}});
    TQuvExportOptions o = rig.options();
    // The time text 09:00:00 contains this separator twice, so a cell left without quotes would be
    // read back as three cells and shift the values after it.
    o.CSV.ColumnSeparator = QLatin1Char(':');
    o.TimeColumnIndex = 3;
    o.DateFormat = QStringLiteral("yyyy-mm-dd");
    o.TimeFormat = QStringLiteral("hh:nn:ss");
    const auto rows = rig.run(o, QStringLiteral(":"));
    // P's stamp at 100 ms coincides with one of T's, so five samples give four data rows.
    ASSERT_EQ(rows.size(), 23u);
    EXPECT_EQ(rows[19], row({"2026-01-10", "09:00:00", "1.000", ""}));
    EXPECT_EQ(rows[20], row({"2026-01-10", "09:00:00", "2.000", "5.000"}));
    EXPECT_EQ(rows[21], row({"2026-01-10", "09:00:00", "3.000", ""}));
    EXPECT_EQ(rows[22], row({"2026-01-10", "09:00:01", "4.000", ""}));
}

TEST(ExportCSV, GermanSeparatorsThroughTheTool)
{
    CsvRig rig;
    // The tool is run from the build tree that the environment variable names, so it has to be
    // built before this test runs.
    const QString tool = qEnvironmentVariable("QUV_TEST_BINARY_DIR") + QStringLiteral("/tests/quvexport");
    QProcess p;
    p.start(tool, {QStringLiteral("csv"), rig.out, rig.fileA, rig.fileB, QStringLiteral("--sep"), QStringLiteral(";"),
                   QStringLiteral("--decimal"), QStringLiteral(",")});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed(), rig.out);
    const auto rows = quvtest::readCsv(rig.out, QStringLiteral(";"));
    ASSERT_EQ(rows.size(), 23u);
    // The one option --decimal changes both the seconds column and the values.
    EXPECT_EQ(rows[20], row({"1,000000", "2,000", "5,000"}));

    // Tab separator, a time range in nanoseconds, and a failure with its text.
    p.start(tool, {QStringLiteral("csv"), rig.out, rig.fileA, QStringLiteral("--sep"), QStringLiteral("tab"),
                   QStringLiteral("--from"), QString::number(kT0 + 2 * kSecond), QStringLiteral("--to"),
                   QString::number(kT0 + 2 * kSecond)});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const auto tabbed = quvtest::readCsv(rig.out, QStringLiteral("\t"));
    // Both bounds are the stamp of the sample at 2 s and that sample is kept, so the range
    // includes its ends: 19 lines and one data row.
    ASSERT_EQ(tabbed.size(), 20u);
    // The seconds still count from the file's first sample at kT0 + 1 s. Counted from the start of
    // the range this cell would be 0.000000.
    EXPECT_EQ(tabbed[19], row({"1.000000", "2.000"}));

    p.start(tool, {QStringLiteral("xlsx"), rig.dir.filePath(QStringLiteral("x.xlsx")),
                   rig.dir.filePath(QStringLiteral("gone.qrec"))});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_NE(p.exitCode(), 0);
    EXPECT_TRUE(p.readAllStandardError().startsWith("File not found: "));
}

TEST(ExportCSV, RangeBoundsAtWholeMilliseconds)
{
    CsvRig rig;
    // Sub-millisecond parts: a range taken from the samples' own times must keep both ends.
    const std::int64_t t[] = {kT0 + 400'000, kT0 + kSecond + 999'999, kT0 + 2 * kSecond + 123'456'789,
                              kT0 + 3 * kSecond + 1};
    quvtest::writeDataFile(rig.fileA, {{QStringLiteral("T"), QString(),
                                        {{t[0], 0.0f}, {t[1], 1.0f}, {t[2], 2.0f}, {t[3], 3.0f}}}});
    // P's sample lies after the range. Its column remains in the table, with empty cells.
    quvtest::writeDataFile(rig.fileB, {{QStringLiteral("P"), QString(), {{t[3] + kSecond, 9.0f}}}});
    quvtest::ScopedTimeZone zone("Europe/Berlin");
    // What a caller does: the samples' times to local time (shown in the wizard) and back.
    auto roundTrip = [](std::int64_t ns) {
        // The same pass goes into both conversions, because a local time in the hour repeated in
        // autumn stands for two instants.
        TLocalPass pass = TLocalPass::lpFirst;
        const TDateTime local = UtcToLocal(Ns2000ToDateTime(ns), pass);
        return LocalToUtc(local, pass);
    };
    TQuvExportJob job(rig.options());
    job.Files().AddFile(rig.fileA);
    job.Files().AddFile(rig.fileB);
    // t[1] lies 999,999 ns into its millisecond and t[2] 456,789 ns into its own. A lower bound
    // rounded up to the next millisecond would drop t[1], and an upper bound cut to the
    // millisecond and compared strictly would drop t[2].
    job.setTimeRange(TQuvExportTimeRange::FromRange(roundTrip(t[1]), roundTrip(t[2])));
    ASSERT_TRUE(quvtest::runJob(job).isEmpty());
    const auto rows = quvtest::readCsv(rig.out, QStringLiteral(";"));
    ASSERT_EQ(rows.size(), 21u);
    // Zero is t[0], although it lies outside the range: 1.000999999 s less 0.0004 s is 1.000599999
    // s, shown as 1.000600. The next row is 2.123456789 less 0.0004, shown as 2.123057.
    EXPECT_EQ(rows[19], row({"1.000600", "1.000", ""}));
    EXPECT_EQ(rows[20], row({"2.123057", "2.000", ""}));
}

TEST(ExportCSV, SecondsStayExactForStampsFarApart)
{
    CsvRig rig;
    quvtest::writeExtremeStamps(rig.fileA);
    TQuvExportJob job(rig.options());
    job.Files().AddFile(rig.fileA);
    ASSERT_TRUE(quvtest::runJob(job).isEmpty());
    const auto rows = quvtest::readCsv(rig.out, QStringLiteral(";"));
    ASSERT_EQ(rows.size(), 22u);
    EXPECT_EQ(rows[19], row({"0.000000", "1.000"}));
    EXPECT_EQ(rows[20], row({"0.000002", "2.000"}));
    // This distance is 1.8e19 ns, more than a signed 64-bit integer can hold (about 9.22e18), so
    // subtracting the stamps as int64 would overflow. A double counting seconds has steps of
    // nearly 4 µs at this size, too coarse for the six decimals.
    EXPECT_EQ(rows[21], row({"18000000000.000000", "3.000"}));
}

TEST(ExportCSV, TimeLayoutsTakeEachRowsOffset)
{
    quvtest::ScopedTimeZone zone("Europe/Berlin");
    CsvRig rig;
    // Across the change to summer time (01:00 UTC on 2026-03-29).
    const std::int64_t before = quvtest::utcNs(2026, 3, 29, 0, 30, 0, 250);
    // The first stamp, 00:30 UTC, is 01:30 at UTC+1; this one, 01:30:05 UTC, is 03:30:05 at UTC+2.
    // One offset used for the whole file would get one of the two rows wrong.
    const std::int64_t after = quvtest::utcNs(2026, 3, 29, 1, 30, 5, 999);
    quvtest::writeDataFile(rig.fileA, {{QStringLiteral("T"), QString(), {{before, 1.0f}, {after, 2.0f}}}});
    quvtest::writeDataFile(rig.fileB, {{QStringLiteral("P"), QString(), {{after, 3.0f}}}});
    // The lists hold one entry for each time column, so their length is the number of columns the
    // layout puts before T and P. The last case, -1, is no valid index and must give the same
    // cells as layout 2.
    const struct {
        int layout;
        QStringList captions;
        QStringList units;
        QStringList first;
        QStringList second;
    } cases[] = {
        {1, {"DATUM/ZEIT MS"}, {"yyyy-mm-dd hh:nn:ss,zzz"}, {"2026-03-29 01:30:00,250"}, {"2026-03-29 03:30:05,999"}},
        {2, {"DATUM/ZEIT"}, {"yyyy-mm-dd hh:nn:ss"}, {"2026-03-29 01:30:00"}, {"2026-03-29 03:30:05"}},
        {3, {"DATUM", "ZEIT"}, {"yyyy-mm-dd", "hh:nn:ss"}, {"2026-03-29", "01:30:00"}, {"2026-03-29", "03:30:05"}},
        {4, {"DATUM", "ZEIT", "MS"}, {"yyyy-mm-dd", "hh:nn:ss", "zzz"}, {"2026-03-29", "01:30:00", "250"},
         {"2026-03-29", "03:30:05", "999"}},
        {-1, {"DATUM/ZEIT"}, {"yyyy-mm-dd hh:nn:ss"}, {"2026-03-29 01:30:00"}, {"2026-03-29 03:30:05"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        TQuvExportOptions o = rig.options();
        o.TimeColumnIndex = c.layout;
        o.DateFormat = QStringLiteral("yyyy-mm-dd");
        o.TimeFormat = QStringLiteral("hh:nn:ss");
        const auto rows = rig.run(o);
        ASSERT_EQ(rows.size(), 21u);
        EXPECT_EQ(rows[13], c.captions + QStringList({"T", "P"}));
        EXPECT_EQ(rows[16], c.units + QStringList({"-", "-"})) << "the data file stores an empty unit as \"-\"";
        // One label and two channels make three cells even where the time takes several columns.
        // In layout 4 T's serial number is therefore in the second column and T's values are in
        // the fourth.
        EXPECT_EQ(rows[4].size(), 3) << "the info rows keep one label cell";
        EXPECT_EQ(rows[19], c.first + QStringList({"1.000", ""}));
        EXPECT_EQ(rows[20], c.second + QStringList({"2.000", "3.000"}));
    }
}

TEST(ExportCSV, EveryRowShowsTheLocalTimeInForceAtItsInstant)
{
    // Half-hourly samples around both clock changes of 2026 in each zone (and some that are none
    // in the others); Python's zoneinfo says what each row must show.
    const std::int64_t changes[] = {
        quvtest::utcNs(2026, 3, 29, 1),    // Berlin, spring
        quvtest::utcNs(2026, 10, 25, 1),   // Berlin, autumn
        quvtest::utcNs(2026, 4, 5, 3),     // Santiago, autumn (midnight)
        quvtest::utcNs(2026, 9, 6, 4),     // Santiago, spring (midnight)
        quvtest::utcNs(2026, 4, 4, 15),    // Lord Howe, half an hour back
        quvtest::utcNs(2026, 10, 3, 15, 30),  // Lord Howe, half an hour forward
    };
    // The float is just k and is not checked. times keeps the same stamps in the same order for
    // zoneinfo.
    std::vector<std::pair<std::int64_t, float>> values;
    std::vector<std::int64_t> times;
    for (const std::int64_t change : changes)
        for (int k = -6; k <= 6; ++k) {
            // Thirteen samples from three hours before to three hours after each change, 78 in
            // all. The windows are not in time order (April follows October), and row i is
            // compared with times[i], so the rows must keep the order of the samples.
            times.push_back(change + k * 30 * 60 * kSecond);
            values.emplace_back(times.back(), float(k));
        }
    // Lord Howe shows why whole hours are not enough: 14:30 UTC on 4 April is 01:30 at UTC+11, and
    // 15:00 UTC is 01:30 again at UTC+10:30.
    for (const char* zone : {"Europe/Berlin", "America/Santiago", "Australia/Lord_Howe", "UTC"}) {
        SCOPED_TRACE(zone);
        quvtest::ScopedTimeZone scoped(zone);
        CsvRig rig;
        quvtest::writeDataFile(rig.fileA, {{QStringLiteral("T"), QString(), values}});
        TQuvExportOptions o = rig.options();
        o.TimeColumnIndex = 1;
        o.DateFormat = QStringLiteral("yyyy-mm-dd");
        o.TimeFormat = QStringLiteral("hh:nn:ss");
        TQuvExportJob job(o);
        job.Files().AddFile(rig.fileA);
        ASSERT_TRUE(quvtest::runJob(job).isEmpty());
        const auto rows = quvtest::readCsv(rig.out, QStringLiteral(";"));
        // The comparison below uses value(), which returns an empty string for an index past the
        // end, so a list that came back too short fails the test and does not crash it.
        const QStringList expected = quvtest::zoneinfoLocalTimes(zone, times);
        ASSERT_EQ(rows.size(), 19 + times.size());
        for (std::size_t i = 0; i < times.size(); ++i)
            EXPECT_EQ(rows[19 + i].value(0), expected.value(int(i))) << i;
    }
}

TEST(ExportCSV, Windows1252WithoutByteOrderMark)
{
    CsvRig rig;
    // The euro sign tells Windows-1252 from Latin-1, which does not have it: it must become the
    // single byte 80, and the degree sign the byte B0.
    quvtest::writeDataFile(rig.fileA, {{QStringLiteral("Temp €"), QStringLiteral("°C"), {{kT0, 1.0f}}}});
    TQuvExportOptions o = rig.options();
    o.CSV.UseUTF8 = false;
    TQuvExportJob job(o);
    job.Files().AddFile(rig.fileA);
    ASSERT_TRUE(quvtest::runJob(job).isEmpty());
    const QByteArray bytes = quvtest::fileBytes(rig.out);
    EXPECT_TRUE(bytes.startsWith("*CREATOR\r\n"));
    EXPECT_TRUE(bytes.contains("SEKUNDEN;Temp \x80\r\n"));
    // The literal is split because C is a hexadecimal digit and would otherwise be read as part of
    // the escape before it.
    EXPECT_TRUE(bytes.contains("s;\xB0" "C\r\n"));
}

TEST(ExportCSV, DateAndTimeCellsFollowEveryFieldTheirPatternsShow)
{
    // Rows of one day and one second: a date pattern that shows the hour and a time pattern that
    // shows milliseconds must still change with them; quoted letters are no fields.
    quvtest::ScopedTimeZone zone("UTC");
    CsvRig rig;
    // The four stamps differ by 250 ms, an hour, and an hour and 999 ms, so a text kept for the
    // whole day or the whole second would show up as a stale cell.
    quvtest::writeDataFile(rig.fileA, {{QStringLiteral("T"), QString(),
                                        {{kT0, 1.0f}, {kT0 + 250'000'000, 2.0f}, {kT0 + 3600 * kSecond, 3.0f},
                                         {kT0 + 3600 * kSecond + 999'000'000, 4.0f}}}});
    // In the first case the date cell must go from 08:00 to 09:00 within one day. In the second, h
    // and z in quotes are plain letters, so the date cell stays the same in all four rows.
    const struct {
        const char* date;
        const char* time;
        QStringList cells[4];
    } cases[] = {
        {"dd.mm.yyyy hh:nn", "hh:nn:ss.zzz",
         {{"10.01.2026 08:00", "08:00:00.000"}, {"10.01.2026 08:00", "08:00:00.250"},
          {"10.01.2026 09:00", "09:00:00.000"}, {"10.01.2026 09:00", "09:00:00.999"}}},
        {"yyyy-mm-dd 'h'", "hh 'z'", {{"2026-01-10 h", "08 z"}, {"2026-01-10 h", "08 z"},
                                       {"2026-01-10 h", "09 z"}, {"2026-01-10 h", "09 z"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date);
        TQuvExportOptions o = rig.options();
        o.TimeColumnIndex = 3;
        o.DateFormat = QString::fromLatin1(c.date);
        o.TimeFormat = QString::fromLatin1(c.time);
        TQuvExportJob job(o);
        job.Files().AddFile(rig.fileA);
        ASSERT_TRUE(quvtest::runJob(job).isEmpty());
        const auto rows = quvtest::readCsv(rig.out, QStringLiteral(";"));
        ASSERT_EQ(rows.size(), 23u);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(rows[19 + i].mid(0, 2), c.cells[i]) << i;
    }
}

// Every test here starts with a file already at the output path, so it can show that a failed
// export neither replaces nor removes it.
class ExportCSVFailure : public ::testing::Test {
protected:
    CsvRig rig;
    // GoogleTest calls this after the fixture is constructed, so the rig's directory and both data
    // files exist. The file is closed when old goes out of scope, before the test body runs.
    void SetUp() override
    {
        QFile old(rig.out);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("older export");
    }
    void expectOldFileOnly()
    {
        EXPECT_EQ(quvtest::fileBytes(rig.out), QByteArray("older export"));
        // The three are the two inputs and the older export. A temporary or half-written output
        // left in the directory would make a fourth.
        EXPECT_EQ(QDir(rig.dir.path()).entryList(QDir::Files).size(), 3);
    }
    // Unlike the rig's run(), this returns the error text and expects nothing of it, since these
    // tests want the export to fail.
    QString run(const QStringList& files)
    {
        TQuvExportJob job(rig.options());
        for (const QString& f : files)
            job.Files().AddFile(f);
        return quvtest::runJob(job);
    }
};

TEST_F(ExportCSVFailure, MissingFileStopsBeforeAnyOutput)
{
    const QString gone = rig.dir.filePath(QStringLiteral("gone.qrec"));
    // The readable file comes first, so the missing one must be found even when it is not the
    // first in the list.
    EXPECT_EQ(run({rig.fileA, gone}), QStringLiteral("File not found: ") + gone);
    expectOldFileOnly();
}

TEST_F(ExportCSVFailure, DamagedFileIsNamed)
{
    QFile damaged(rig.fileB);
    // ReadWrite keeps the content, where WriteOnly would cut the file to nothing. readAll() leaves
    // the position at the end, hence the seek before writing.
    ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
    const QByteArray bytes = damaged.readAll();
    damaged.seek(0);
    // Only the first half is overwritten and the length stays the same, so the file still exists
    // and opens: the failure has to come from reading its content.
    damaged.write(QByteArray(bytes.size() / 2, '\x55'));  // the entries' data destroyed
    damaged.close();
    const QString error = run({rig.fileA, rig.fileB});
    EXPECT_TRUE(error.contains(rig.fileB)) << error.toStdString();
    expectOldFileOnly();
}

TEST_F(ExportCSVFailure, FullDiskLeavesNoPartialFile)
{
    // Written before the limit is set, as the input itself must be complete. A data row such as
    // 0.000000;1.000 takes 16 bytes with its line break, so 20,000 rows come to more than 300,000
    // bytes.
    quvtest::writeDataFile(rig.fileA, {{QStringLiteral("T"), QString(), quvtest::rampValues(kT0, 20000)}});
    QString error;
    {
        // The limit ends with this block, before the directory is checked; error is declared
        // outside so that it outlives the block.
        const quvtest::ScopedFullDisk full(100'000);
        // If the limit were not in force, the export could succeed and the checks below would fail
        // for a misleading reason.
        ASSERT_TRUE(full.active());
        error = run({rig.fileA});
    }
    EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot write file \"") + rig.out)) << error.toStdString();
    expectOldFileOnly();
}

} // namespace
