// ctest-label: cache
// The data files cache's table and import: the file is read back by the sqlite3 shell, the data
// files come from the independent Python writer, and the tool quvcache runs the real import jobs.

#include "app/datafiles/CacheTestSupport.h"
#include "support/EventLoop.h"

#include "app/datafiles/uDataFilesCache.h"
#include "app/datafiles/uDataFilesModel.h"
#include "app/datafiles/uQuvZipFileAddToDB.h"
#include "core/utOrder.h"
#include "platform/WindowMessages.h"

#include <limits>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <thread>
#include <sys/resource.h>

using namespace quv;
using namespace quvtest;

namespace {

constexpr qint64 kSecond = 1'000'000'000LL;
// 2024-03-31 00:59:59 UTC as ns since 2000.
constexpr qint64 k2024 = 765'161'999LL * kSecond;

// Gives each test a temporary folder that holds the cache and the data files side by side. The
// cache does not exist at first: tests that call the import code directly create it with
// createCache, while some that run the tool leave that to the tool.
class CacheFixture : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString db() const { return dir.filePath(QStringLiteral("quvora.sqlite")); }
    QString file(const QString& name) const { return dir.filePath(name); }
    TCacheConnectionParams params() const { return TCacheConnectionParams{db(), TCacheOpenMode::omCreateUTF16, 10000}; }

    void createCache()
    {
        TCacheConnection c;
        ASSERT_TRUE(c.open(params())) << c.ErrorText().toStdString();
    }
};

// Counts the import messages posted to it.
class Receiver : public QObject {
public:
    int done = 0;
    int failed = 0;
    bool event(QEvent* e) override
    {
        if (windowMessageOf(e) != WM_QUV_LOADER_NOTIFY)
            return QObject::event(e);
        const auto* m = static_cast<const WindowMessageEvent*>(e);
        (m->wParam() == isImported ? done : failed)++;
        EXPECT_EQ(m->lParam(), 0u);
        return true;
    }
};

TEST_F(CacheFixture, NewCacheHasTheTableAndUtf16Text)
{
    makeSimpleDataFile(file("a.qrec"));
    const ProcessResult r = quvcache({db(), QStringLiteral("import"), file("a.qrec")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The shell prints the statement stored in the file, so the table must have been created with
    // exactly this text.
    EXPECT_EQ(sqlite(db(), {QStringLiteral(".schema quv_data_files")}), kSqlCreateDataFilesTable);
    // SQLite takes the byte order of the machine for UTF-16, so the expected name holds on
    // little-endian machines.
    EXPECT_EQ(sqlite(db(), {QStringLiteral("pragma encoding")}), QStringLiteral("UTF-16le"));
    // The stored times are text SQLite's own date functions read.
    EXPECT_EQ(sqlite(db(), {QStringLiteral("select datetime(channel_start_time), typeof(recorded_values) from quv_data_files")}),
              QStringLiteral("2000-01-01 00:00:00|integer"));
}

TEST_F(CacheFixture, RowsOfAFileOneChannelAfterAnother)
{
    // Channel 1 has no range: it has no row, and channel 2 still has its own. Channel 3 has the
    // name of channel 0: its values replace channel 0's in the one row of that name.
    FixtureChannel c0{0, rangedDesc("T1", "°C", 3, k2024, k2024 + 2 * kSecond, "4711", "Kühlraum Süd", "QUV model 0x6601"), {}};
    FixtureChannel c1{1, {QStringLiteral("ChDescName"), QStringLiteral("nothing")}, {}};
    // This channel sets the record times of the whole file. Its start, 1 ns after 00:59:52, is
    // rounded down to .000; its end, 1.5 ms after 01:00:09, is rounded up to .002.
    FixtureChannel c2{2, rangedDesc("RH", "%", 5, k2024 - 7 * kSecond + 1, k2024 + 10 * kSecond + 1'500'000), {}};
    // Its range begins later and ends earlier than that of channel 2, so it changes the row of T1
    // but not the record times.
    FixtureChannel c3{3, rangedDesc("T1", "K", 9, k2024 + kSecond, k2024 + 3 * kSecond), {}};
    // A description with a range but none of the logger's texts: its row holds empty texts.
    FixtureChannel c4{4, {QStringLiteral("ChDescName"), QStringLiteral("bare"), QStringLiteral("ChDescAmount"),
                          QStringLiteral("2"), QStringLiteral("ChDescTmin"), QString::number(k2024),
                          QStringLiteral("ChDescTmax"), QString::number(k2024)}, {}};
    makeDataFile(file("a.qrec"), {c0, c1, c2, c3, c4});
    const ProcessResult r = quvcache({db(), QStringLiteral("import"), file("a.qrec")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The path is compared inside the query, which prints 1 for a match and keeps the temporary
    // folder's name out of the expected text.
    const QString rows = sqlite(db(), {QStringLiteral(
        "select channel, channel_unit, serial_number, logger_name, recorded_values, channel_start_time, "
        "channel_end_time, record_start_time, record_end_time, data_file_path = '") + file("a.qrec")
        + QStringLiteral("' from quv_data_files order by channel")});
    // Record times: the earliest first and the latest last time of the file; an end is rounded up
    // to the next millisecond so that a range taken from the cache still holds the last value.
    EXPECT_EQ(rows, QStringLiteral(
        "RH|%|1001|Logger|5|2024-03-31 00:59:52.000|2024-03-31 01:00:09.002|2024-03-31 00:59:52.000|2024-03-31 01:00:09.002|1\n"
        "T1|K|1001|Logger|9|2024-03-31 01:00:00.000|2024-03-31 01:00:02.000|2024-03-31 00:59:52.000|2024-03-31 01:00:09.002|1\n"
        "bare||||2|2024-03-31 00:59:59.000|2024-03-31 00:59:59.000|2024-03-31 00:59:52.000|2024-03-31 01:00:09.002|1"));
}

TEST_F(CacheFixture, SecondImportUpdatesTheRowsInPlace)
{
    makeSimpleDataFile(file("a.qrec"), QStringLiteral("T1"), k2024, 3);
    ASSERT_EQ(quvcache({db(), QStringLiteral("import"), file("a.qrec")}).exitCode, 0);
    // The id is kept along with the channel: deleting the row and inserting it again could give
    // the same channel under another id.
    const QString first = sqlite(db(), {QStringLiteral("select id, channel from quv_data_files")});
    // The same path now holds 7 values instead of 3, so the second import has something to change.
    makeSimpleDataFile(file("a.qrec"), QStringLiteral("T1"), k2024, 7);
    ASSERT_EQ(quvcache({db(), QStringLiteral("import"), file("a.qrec")}).exitCode, 0);
    EXPECT_EQ(sqlite(db(), {QStringLiteral("select id, channel from quv_data_files")}), first);
    EXPECT_EQ(sqlite(db(), {QStringLiteral("select recorded_values from quv_data_files")}), QStringLiteral("7"));
    // The pair (path, channel) is unique in the file itself, not only by our upsert.
    const ProcessResult dup = runProcess(QStringLiteral("sqlite3"), {db(),
        QStringLiteral("insert into quv_data_files(serial_number, logger_name, model, channel, channel_unit, "
                       "record_start_time, record_end_time, data_file_path, recorded_values, channel_start_time, "
                       "channel_end_time) select serial_number, logger_name, model, channel, channel_unit, "
                       "record_start_time, record_end_time, data_file_path, recorded_values, channel_start_time, "
                       "channel_end_time from quv_data_files")});
    EXPECT_NE(dup.exitCode, 0);
    // The reason is checked too, since a mistake in the statement would also end with an error
    // code.
    EXPECT_TRUE(dup.err.contains(QStringLiteral("UNIQUE"))) << dup.err.toStdString();
}

TEST_F(CacheFixture, FileWithoutAnyRangeWritesNothingAndSucceeds)
{
    createCache();
    makeDataFile(file("a.qrec"), {FixtureChannel{0, {QStringLiteral("ChDescName"), QStringLiteral("T1")}, {}}});
    // A description without a range yields no row, but that is no failure: the status must still
    // be isImported.
    const TImportResult r = ImportDataFile(file("a.qrec"), params());
    EXPECT_EQ(r.status, isImported) << r.error.toStdString();
    EXPECT_EQ(sqlite(db(), {QStringLiteral("select count(*) from quv_data_files")}), QStringLiteral("0"));
}

TEST_F(CacheFixture, TwentyImportsAtOnceAllLand)
{
    createCache();
    makeSimpleDataFile(file("seed.qrec"));
    // The receiver stands before the pool so that the pool goes first at the end of the test,
    // while its target still exists.
    Receiver window;
    TDataFilesImportPool pool(params());
    for (int i = 0; i < 20; ++i) {
        const QString path = file(QStringLiteral("f%1.qrec").arg(i));
        ASSERT_TRUE(QFile::copy(file("seed.qrec"), path));
        pool.start(windowHandle(&window), path);
    }
    // Both counters are added up, so a failed import ends the wait at once and shows in the next
    // check instead of as a time-out.
    ASSERT_TRUE(spinUntil([&] { return window.done + window.failed == 20; }, 60000));
    EXPECT_EQ(window.done, 20);
    EXPECT_TRUE(pool.takeFailures().empty());
    // Each copy has one channel, so a lost import shows as a missing path.
    EXPECT_EQ(sqlite(db(), {QStringLiteral("select count(distinct data_file_path) from quv_data_files")}), QStringLiteral("20"));
}

// Every column of every row and stamp, as the sqlite3 shell reads them, without the row ids.
QString cacheContents(const QString& db)
{
    return sqlite(db, {QStringLiteral("select data_file_path, channel, serial_number, logger_name, model, channel_unit, "
                                      "record_start_time, record_end_time, recorded_values, channel_start_time, "
                                      "channel_end_time from quv_data_files order by data_file_path, channel"),
                       QStringLiteral("select * from quv_data_file_stamps order by data_file_path")});
}

TEST_F(CacheFixture, FilesImportedTogetherLandAsWhenImportedOneByOne)
{
    // Good files of two channels, files without any range and damaged ones, mixed: the pool
    // writes what it reads meanwhile in common transactions, yet the cache ends as one import
    // after another leaves it, and each file has its own message.
    createCache();
    makeDataFile(file("two.qrec"), {FixtureChannel{0, rangedDesc("T1", "°C", 3, k2024, k2024 + 2 * kSecond, "4711", "Süd"), {}},
                                    FixtureChannel{1, rangedDesc("RH", "%", 5, k2024 - kSecond, k2024 + 1'500'000), {}}});
    makeDataFile(file("empty.qrec"), {FixtureChannel{0, {QStringLiteral("ChDescName"), QStringLiteral("T1")}, {}}});
    QFile bad(file("bad.qrec"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The text begins with the signature of a zip entry, so it looks like an archive at first and
    // fails only when it is read further.
    bad.write("PK\x03\x04 not really a zip archive");
    bad.close();
    QStringList paths;
    // The three kinds take turns, so good, empty and damaged files stand next to each other in the
    // queue and can meet in a common transaction.
    for (int i = 0; i < 60; ++i)
        for (const char* seed : {"two", "empty", "bad"}) {
            paths << file(QStringLiteral("%1%2.qrec").arg(QLatin1String(seed)).arg(i));
            ASSERT_TRUE(QFile::copy(file(QStringLiteral("%1.qrec").arg(QLatin1String(seed))), paths.back()));
        }

    Receiver window;
    {
        TDataFilesImportPool pool(params());
        for (const QString& path : paths)
            pool.start(windowHandle(&window), path);
        // This waits for the workers, not for the messages; those are delivered by the event loop
        // that spinUntil runs afterwards.
        pool.waitForDone();
        EXPECT_EQ(pool.takeFailures().size(), 60u);
    }
    ASSERT_TRUE(spinUntil([&] { return window.done + window.failed == 180; }));
    // Of the 180 files, the 60 with two channels and the 60 without a range succeed, and the 60
    // damaged ones fail.
    EXPECT_EQ(window.done, 120);

    const QString oneByOne = dir.filePath(QStringLiteral("one-by-one.sqlite"));
    {
        TCacheConnection c;
        ASSERT_TRUE(c.open({oneByOne, TCacheOpenMode::omCreateUTF16, 10000}));
    }
    // The result is ignored on purpose: the damaged files fail here just as they do in the pool,
    // and only the final content counts.
    for (const QString& path : paths)
        ImportDataFile(path, {oneByOne, TCacheOpenMode::omReadWrite, 10000});
    const QString together = cacheContents(db());
    // Sixty files with two rows each give 120 lines, and 60 stamps follow, so neither an empty nor
    // a damaged file leaves one. The helper trims the last line break, hence the 1. The count also
    // keeps two empty caches from passing as equal.
    EXPECT_EQ(together.count(QLatin1Char('\n')) + 1, 60 * 2 + 60);
    EXPECT_EQ(together, cacheContents(oneByOne));
}

TEST_F(CacheFixture, ImportKilledMidwayLeavesAUsableCache)
{
    // Killed at whatever point, the cache checks whole, each file in it has all its rows and its
    // stamp, and the next import adds the rest.
    createCache();
    makeDataFile(file("seed.qrec"), {FixtureChannel{0, rangedDesc("T1", "°C", 3, k2024, k2024 + 2 * kSecond), {}},
                                     FixtureChannel{1, rangedDesc("RH", "%", 3, k2024, k2024 + 2 * kSecond), {}}});
    // The same arguments serve the run that is killed and the one that completes the cache.
    QStringList args{db(), QStringLiteral("import")};
    constexpr int kFiles = 1000;
    for (int i = 0; i < kFiles; ++i) {
        args << file(QStringLiteral("f%1.qrec").arg(i));
        ASSERT_TRUE(QFile::copy(file("seed.qrec"), args.back()));
    }
    // runProcess would wait for the end, so the process is driven by hand to be killed while it
    // works.
    QProcess import;
    import.start(binaryDir() + QStringLiteral("/tests/quvcache"), args);
    ASSERT_TRUE(import.waitForStarted());
    // Killed once some writes are through (or when it ends first).
    QFile log(db() + QStringLiteral("-wal"));
    // Until the log exists its size counts as 0. Its growth shows that writes have gone through,
    // so the kill falls into the work and not before it.
    while (import.state() == QProcess::Running && log.size() < 256 * 1024)
        QThread::msleep(2);
    import.kill();
    import.waitForFinished();

    // The shell is the first to open the cache after the kill, so this check also covers SQLite's
    // recovery from the log left behind.
    EXPECT_EQ(sqlite(db(), {QStringLiteral("pragma integrity_check")}), QStringLiteral("ok"));
    // The seed has two channels, so a stamped file with any other number of rows was only partly
    // written.
    const QString incomplete = QStringLiteral(
        "select count(*) from quv_data_file_stamps s where (select count(*) from quv_data_files f "
        "where f.data_file_path = s.data_file_path) <> 2");
    // The opposite case: rows whose file has no stamp.
    const QString unstamped = QStringLiteral(
        "select count(*) from quv_data_files f where not exists (select 1 from quv_data_file_stamps s "
        "where s.data_file_path = f.data_file_path)");
    EXPECT_EQ(sqlite(db(), {incomplete, unstamped}), QStringLiteral("0\n0"));

    // Files that got in before the kill are imported again into their rows, so the totals are
    // those of a single full run: 1000 files with two channels make 2000 rows and 1000 stamps.
    const ProcessResult again = quvcache(args);
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_EQ(sqlite(db(), {QStringLiteral("select count(*) from quv_data_files"),
                            QStringLiteral("select count(*) from quv_data_file_stamps"), incomplete}),
              QStringLiteral("2000\n1000\n0"));
}

TEST_F(CacheFixture, DamagedFileFailsAloneAndIsNamed)
{
    createCache();
    makeSimpleDataFile(file("good.qrec"));
    QFile bad(file("bad.qrec"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("PK\x03\x04 not really a zip archive");
    bad.close();
    Receiver window;
    TDataFilesImportPool pool(params());
    pool.start(windowHandle(&window), file("bad.qrec"));
    pool.start(windowHandle(&window), file("good.qrec"));
    // This file was not created; a missing file has to fail like a damaged one, with a message and
    // an entry of its own.
    pool.start(windowHandle(&window), file("gone.qrec"));
    ASSERT_TRUE(spinUntil([&] { return window.done + window.failed == 3; }));
    EXPECT_EQ(window.done, 1);
    EXPECT_EQ(window.failed, 2);
    const auto failures = pool.takeFailures();
    QStringList paths;
    for (const auto& f : failures)
        paths << f.path;
    // The workers finish in no fixed order, so the paths are sorted before they are compared.
    paths.sort();
    EXPECT_EQ(paths, (QStringList{file("bad.qrec"), file("gone.qrec")}));
    // The single row is that of good.qrec: the failures around it neither blocked it nor left rows
    // themselves.
    EXPECT_EQ(sqlite(db(), {QStringLiteral("select count(*) from quv_data_files")}), QStringLiteral("1"));
    // The tool reports the failure and its reason.
    const ProcessResult r = quvcache({db(), QStringLiteral("import"), file("bad.qrec")});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.err.contains(QStringLiteral("bad.qrec"))) << r.err.toStdString();
}

TEST_F(CacheFixture, HostileFileIsRefusedWithinBoundedMemoryAndTheImportGoesOn)
{
    // 200 channel descriptions of 1 MiB zeros each in some 300 KB: the import of the files
    // around it still lands, the hostile one is named with its reason, and the tool's peak
    // memory stays far below what the descriptions would unfold to.
    createCache();
    makeSimpleDataFile(file("a.qrec"), QStringLiteral("T1"));
    makeSimpleDataFile(file("c.qrec"), QStringLiteral("T3"));
    QFile spec(file("hostile.json"));
    ASSERT_TRUE(spec.open(QIODevice::WriteOnly));
    // The specification is written by hand because makeDataFile has no way to pass the keys copies
    // and zero_desc to the writer. Each description is given 8 bytes less than 1 MiB of zeros.
    spec.write(R"({"channels": [{"n": 0, "copies": 200, "zero_desc": 1048568, "blocks": [[[10, 1]]]}]})");
    spec.close();
    const ProcessResult made = runProcess(QStringLiteral("/usr/bin/python3"),
        {sourceDir() + QStringLiteral("/tests/tools/datafile_check.py"), QStringLiteral("make"), file("b.qrec"),
         spec.fileName()});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();

    const ProcessResult r = quvcache({db(), QStringLiteral("import"), file("a.qrec"), file("b.qrec"), file("c.qrec")});
    rusage usage{};
    // This covers the children that have ended so far, including the Python writer. The peak is
    // that of the largest one, so the limit holds for each of them and not only for the tool.
    getrusage(RUSAGE_CHILDREN, &usage);
    // Exactly 1 means that the tool ended by itself; runProcess reports -1 for a crash or a
    // time-out.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(file("b.qrec")) && r.err.contains(QStringLiteral("memory"))) << r.err.toStdString();
    // T1 comes from the file before the refused one and T3 from the file after it, so the import
    // went on past the refusal.
    EXPECT_EQ(sqlite(db(), {QStringLiteral("select channel from quv_data_files order by channel")}),
              QStringLiteral("T1\nT3"));
    // Linux gives this figure in kilobytes, so the limit is 512 MiB.
    EXPECT_LT(usage.ru_maxrss, 512 * 1024) << "kilobytes at the peak of the largest child";
}

// Holds the cache's write lock from another connection for a while.
class Locker {
public:
    Locker(const QString& db, int holdMs)
        : thread_([db, holdMs, this] {
              // The connection is opened inside the thread because Qt allows a database connection
              // to be used only in the thread that created it.
              TCacheConnection c;
              TCacheConnectionParams p{db, TCacheOpenMode::omReadWrite, 1000};
              if (!c.open(p))
                  return;
              QSqlQuery q(c.database());
              q.exec(QStringLiteral("BEGIN EXCLUSIVE"));
              locked_ = true;
              // The transaction stays open during the sleep, and that is what holds the lock.
              QThread::msleep(holdMs);
              q.exec(QStringLiteral("COMMIT"));
          })
    {
        // The constructor returns only after the thread has reported, so the import that follows
        // does not race with it for the lock.
        while (!locked_)
            QThread::msleep(1);
    }
    // Joining makes the end of a block wait for the COMMIT, so code after the block finds the
    // cache unlocked.
    ~Locker() { thread_.join(); }

private:
    // Declared before the thread, the flag is initialised before the thread starts to use it.
    std::atomic<bool> locked_{false};
    std::thread thread_;
};

TEST_F(CacheFixture, LockedCacheIsWaitedForThenReported)
{
    createCache();
    makeSimpleDataFile(file("a.qrec"), QStringLiteral("T1"));
    makeSimpleDataFile(file("b.qrec"), QStringLiteral("T2"));
    ASSERT_EQ(ImportDataFile(file("a.qrec"), params()).status, isImported);
    {
        // A lock shorter than the busy time-out is waited for.
        Locker lock(db(), 500);
        const TImportResult r = ImportDataFile(file("b.qrec"), params());
        EXPECT_EQ(r.status, isImported) << r.error.toStdString();
    }
    {
        // A lock held past it fails the import with the database's reason; nothing is lost.
        Locker lock(db(), 3000);
        TCacheConnectionParams shortWait = params();
        shortWait.BusyTimeoutMs = 200;
        makeSimpleDataFile(file("c.qrec"), QStringLiteral("T3"));
        const TImportResult r = ImportDataFile(file("c.qrec"), shortWait);
        EXPECT_EQ(r.status, isFailed);
        // The word comes from SQLite's own message and tells this failure from one caused by the
        // data file.
        EXPECT_TRUE(r.error.contains(QStringLiteral("locked"))) << r.error.toStdString();
    }
    // The failed import has left no row for T3, and the earlier rows are unharmed.
    EXPECT_EQ(sqlite(db(), {QStringLiteral("select channel from quv_data_files order by channel")}), QStringLiteral("T1\nT2"));
}

TEST_F(CacheFixture, PoolThreadAfterAFailedWriteImportsTheNextFile)
{
    createCache();
    makeSimpleDataFile(file("a.qrec"), QStringLiteral("T1"));
    makeSimpleDataFile(file("b.qrec"), QStringLiteral("T2"));
    makeSimpleDataFile(file("c.qrec"), QStringLiteral("T3"));
    Receiver window;
    TCacheConnectionParams shortWait = params();
    shortWait.BusyTimeoutMs = 200;
    // With a single thread the three files pass through the same worker, so the last import meets
    // whatever the failed one left behind.
    TDataFilesImportPool pool(shortWait, 1);
    pool.start(windowHandle(&window), file("a.qrec"));
    // The first import shows that the worker and its connection work before the lock gets in their
    // way.
    ASSERT_TRUE(spinUntil([&] { return window.done == 1; }));
    {
        // The thread's connection fails its write while another holds the cache.
        Locker lock(db(), 1500);
        pool.start(windowHandle(&window), file("b.qrec"));
        // The failure is awaited inside the block, while the lock of 1500 ms outlasts the 200 ms
        // the worker waits.
        ASSERT_TRUE(spinUntil([&] { return window.failed == 1; }));
    }
    pool.start(windowHandle(&window), file("c.qrec"));
    ASSERT_TRUE(spinUntil([&] { return window.done == 2; }));
    // Exactly one failure is on record, so neither the import before nor the one after was counted
    // with it.
    ASSERT_EQ(pool.takeFailures().size(), 1u);
    // T2 is absent: a failed file is not quietly tried again along with the next one.
    EXPECT_EQ(sqlite(db(), {QStringLiteral("select channel from quv_data_files order by channel")}),
              QStringLiteral("T1\nT3"));
}

TEST_F(CacheFixture, DamagedOrForeignCacheDoesNotOpen)
{
    struct Case {
        const char* name;
        QByteArray content;
        QStringList statements;
    };
    // The first case is no SQLite file at all. The second is a valid database whose table has the
    // right name but other columns, so opening has to look at the table and not just at the file.
    const Case cases[] = {
        {"no database", QByteArray("this is no database at all, only text").repeated(200), {}},
        {"another table of that name", {}, {QStringLiteral("create table quv_data_files (a, b)")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(db());
        // A case brings either raw bytes or statements; with no bytes, the shell builds the file.
        if (!c.content.isEmpty()) {
            QFile f(db());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.content);
        } else {
            sqlite(db(), c.statements);
        }
        // The lambda keeps the file object local, so it is closed before the connection opens the
        // same file.
        const QByteArray before = [&] { QFile f(db()); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        TCacheConnection conn;
        // The mode is the one that may create a cache, and even so it must not write over a file
        // that exists.
        EXPECT_FALSE(conn.open(params()));
        EXPECT_FALSE(conn.ErrorText().isEmpty());
        // The file stays as it was.
        QFile f(db());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before);
    }
    // A worker never creates a cache.
    QFile::remove(db());
    TCacheConnection worker;
    // In this mode a missing file is an error, and the attempt must not leave an empty file
    // behind.
    EXPECT_FALSE(worker.open(TCacheConnectionParams{db(), TCacheOpenMode::omReadWrite, 100}));
    EXPECT_FALSE(QFile::exists(db()));
}

TEST_F(CacheFixture, ManyRowsAreReadAsTheShellReadsThem)
{
    // Enough rows for the view to read them with several readers, ids with a gap that makes the
    // readers' parts of the ids unequal in rows, and a time no reader takes.
    createCache();
    const QString columns = QStringLiteral("id, serial_number, logger_name, model, channel, channel_unit, data_file_path, "
                                           "recorded_values, record_start_time, record_end_time, channel_start_time, "
                                           "channel_end_time");
    // Halving i as an integer gives neighbouring rows one path: 2 and 3 share f000001. Their
    // channels, T2 and T0, differ because i % 3 does, so the unique pair of path and channel
    // holds.
    sqlite(db(), {QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 40000) "
                                 "insert into quv_data_files(%1) select i, 1000 + i % 7, 'Logger ' || (i % 13), "
                                 "'M' || (i % 2), 'T' || (i % 3), 'C', printf('/x/f%06d.qrec', i / 2), i * 7, "
                                 "strftime('%Y-%m-%d %H:%M:%f', '2024-01-01', '+' || (i / 2) || ' seconds'), "
                                 "'2024-01-02 10:00:00.000', '2024-01-01 10:00:00.000', "
                                 "strftime('%Y-%m-%d %H:%M:%f', '2024-01-03', '+' || i || ' seconds') from n")
                      .arg(columns),
                  QStringLiteral("delete from quv_data_files where id between 2000 and 17000"),
                  QStringLiteral("update quv_data_files set record_end_time = 'no time' where id = 30001")});
    // The shell separates columns with "|" and rows with line breaks, the form in which the
    // model's records are put together below.
    const QString shell = sqlite(db(), {QStringLiteral("select %1 from quv_data_files order by id").arg(columns)});

    TCacheConnection c;
    ASSERT_TRUE(c.open(params()));
    TDataFilesTableModel model;
    QString error;
    ASSERT_TRUE(model.load(c.database(), &error)) << error.toStdString();
    // A time that could not be read is turned back into the words the update wrote, so this row
    // can be compared like the others.
    const auto time = [](std::int64_t ns) { return ns == kNoCacheTime ? QStringLiteral("no time") : CacheTimeText(ns); };
    QStringList lines;
    for (const TDataFilesRecord& r : model.records())
        lines << QStringList{QString::number(r.id), r.serial_number, r.logger_name, r.model, r.channel, r.channel_unit,
                             r.data_file_path, QString::number(r.recorded_values), time(r.record_start_time),
                             time(r.record_end_time), time(r.channel_start_time), time(r.channel_end_time)}
                     .join(QLatin1Char('|'));
    // Ids 2000 to 17000 are 15001 rows, both ends included, which leaves 24999.
    ASSERT_EQ(model.rowCount(), 40000 - 15001);
    // Compared as a plain truth because EXPECT_EQ would print both texts of some 25000 lines on a
    // failure. The first and last lines are checked apart to give a readable hint.
    EXPECT_TRUE(lines.join(QLatin1Char('\n')) == shell);
    EXPECT_EQ(lines.first(), shell.section(QLatin1Char('\n'), 0, 0));
    EXPECT_EQ(lines.last(), shell.section(QLatin1Char('\n'), -1));

    // Grouped, each text is one group with all its rows, whichever reader read them.
    TDataFilesGroupModel groups(&model);
    // Covers just the three columns of the loop below; a further column there would need its own
    // branch here, or it would be compared by path.
    const auto text = [](const TDataFilesRecord& r, int column) {
        return column == dfcLoggerName ? r.logger_name : column == dfcModel ? r.model : r.data_file_path;
    };
    for (const int column : {int(dfcLoggerName), int(dfcDataFilePath), int(dfcModel)}) {
        SCOPED_TRACE(column);
        groups.setGroupColumn(column);
        const QString field = DataFilesColumnField(column);
        // The lowest id stands for the order inside a group, whose first row must be the earliest
        // one. For the model column the shell gives M0 with 12499 rows from id 2 and M1 with 12500
        // from id 1. Groups are ordered as text, so "Logger 10" comes before "Logger 2".
        const QString counts = sqlite(db(), {QStringLiteral("select %1, count(*), min(id) from quv_data_files "
                                                            "group by %1 order by %1").arg(field)});
        QStringList shown;
        for (int g = 0; g < groups.rowCount(); ++g) {
            const QModelIndex group = groups.index(g, 0);
            // The inner index is the group's first child, and sourceRow leads from it to the row
            // in the table model.
            const TDataFilesRecord& first = model.record(groups.sourceRow(groups.index(0, 0, group)));
            shown << QStringList{text(first, column), QString::number(groups.rowCount(group)),
                                 QString::number(first.id)}
                         .join(QLatin1Char('|'));
        }
        EXPECT_TRUE(shown.join(QLatin1Char('\n')) == counts) << shown.size() << " groups";
    }
}

TEST(CacheTime, TextsAndRounding)
{
    struct Case {
        const char* name;
        qint64 ns;
        TCacheTimeRounding rounding;
        const char* text;
    };
    // Rounding down goes towards the past, not towards zero: -1 ns becomes the last millisecond of
    // 1999. A time on a whole millisecond stays put when rounded up, while 1 ns more moves it to
    // the next. The leap day is 59 days of 86400 seconds after the start of 2000.
    const Case cases[] = {
        {"epoch", 0, TCacheTimeRounding::trDown, "2000-01-01 00:00:00.000"},
        {"ms exact up", 1'000'000, TCacheTimeRounding::trUp, "2000-01-01 00:00:00.001"},
        {"sub-ms down", 1'999'999, TCacheTimeRounding::trDown, "2000-01-01 00:00:00.001"},
        {"sub-ms up", 1'000'001, TCacheTimeRounding::trUp, "2000-01-01 00:00:00.002"},
        {"before 2000", -1, TCacheTimeRounding::trDown, "1999-12-31 23:59:59.999"},
        {"leap day", 5'097'600LL * kSecond + 123'000'000, TCacheTimeRounding::trDown, "2000-02-29 00:00:00.123"},
        {"2024", k2024, TCacheTimeRounding::trDown, "2024-03-31 00:59:59.000"},
        // The time base's own ends: rounding past them would write a time no reader takes back.
        {"last instant up", std::numeric_limits<qint64>::max(), TCacheTimeRounding::trUp, "2292-04-10 23:47:16.854"},
        {"first instant down", std::numeric_limits<qint64>::min(), TCacheTimeRounding::trDown,
         "1707-09-22 00:12:43.146"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CacheTimeText(c.ns, c.rounding), QString::fromLatin1(c.text));
        // Starts from a value that none of the cases yields, so a call that reports success
        // without storing a result is noticed.
        std::int64_t back = 42;
        ASSERT_TRUE(CacheTimeToNs2000(QString::fromLatin1(c.text), back));
        // The way back is compared as text because the nanoseconds below the millisecond are gone
        // after the first conversion.
        EXPECT_EQ(CacheTimeText(back), QString::fromLatin1(c.text));
    }
    std::int64_t ns = 0;
    // The milliseconds may be left out when a time is read, although CacheTimeText writes them.
    EXPECT_TRUE(CacheTimeToNs2000(QStringLiteral("2000-01-01 00:00:01"), ns));
    EXPECT_EQ(ns, kSecond);
    // Besides malformed texts and dates or hours that do not exist, the list holds two well-formed
    // times, in 1700 and 9999, that lie outside what 64-bit nanoseconds around 2000 can express.
    for (const char* bad : {"", "2000-02-30 00:00:00.000", "2000-13-01 00:00:00.000", "2000-01-01 24:00:00.000",
                            "2000-01-01x00:00:00.000", "abcd-01-01 00:00:00.000", "9999-12-31 23:59:59.999",
                            "1700-01-01 00:00:00.000"})
        EXPECT_FALSE(CacheTimeToNs2000(QString::fromLatin1(bad), ns)) << bad;
}

} // namespace
