// The data files cache side by side in one run: importing 10,000 small data files, the data files
// view opening over a cache of 100,000 rows until its grid is first painted, and the preparation
// listing a folder of 100,000 files. Also the search over the 100,000 rows, first and again, and
// the floor of the first paint's read: the cache's rows stepped through by SQLite alone.

#include "tests/support/EventLoop.h"
#include "app/datafiles/uDataFilesCache.h"
#include "app/datafiles/uDataFilesPrepareThread.h"
#include "app/datafiles/uQuvZipFileAddToDB.h"
#include "app/datafiles/uViewDataFiles.h"
#include "app/datafiles/uDataFilesGrid.h"
#include "core/ubQuvZipFile.h"
#include <QLineEdit>
#include "gui/uQUVFrame.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>
#include <memory>

using namespace quv;

namespace {

constexpr int kImportFiles = 10'000;
constexpr int kCacheRows = 100'000;
constexpr int kFolderFiles = 100'000;

// Here value is the limit to print, not the measured figure. The caller makes the comparison
// itself, so a changed limit has to be changed in both arguments.
void goal(const char* name, const char* op, double value, bool met)
{
    std::printf("goal %s %s %g %s\n", name, op, value, met ? "met" : "missed");
}

// A small data file of two channels with a few values, written by the program's writer.
void writeSeed(const QString& path)
{
    TQuvZipWriteFile file;
    file.OpenFile(path);
    for (std::uint32_t id = 0; id < 2; ++id) {
        TQuvZipChannel* c = file.AddChannel(id);
        c->SetName(QStringLiteral("T%1").arg(id));
        c->SetUnit(QStringLiteral("°C"));
        c->SetQuvName(QStringLiteral("Logger"));
        c->SetQuvModel(QStringLiteral("QUV model 0x6601"));
        c->SetQuvSN(QStringLiteral("1001"));
    }
    // Both channels get the same 60 time stamps, one second apart, so the last value lies 59
    // seconds after the first.
    for (int i = 0; i < 60; ++i)
        for (std::uint32_t id = 0; id < 2; ++id)
            file.AddChannelValue(id, 765'000'000'000'000'000LL + i * 1'000'000'000LL, float(i));
    file.CloseFile();
}

// Makes one seed file and copies it, so that neither writing nor copying data files falls into the
// timed part. The seed itself is not in the list: exactly kImportFiles paths go to the pool.
double importRate(const QString& root)
{
    const QString folder = root + QStringLiteral("/import");
    QDir().mkpath(folder);
    writeSeed(folder + QStringLiteral("/seed.qrec"));
    QStringList files;
    for (int i = 0; i < kImportFiles; ++i) {
        const QString path = folder + QStringLiteral("/f%1.qrec").arg(i, 5, 10, QLatin1Char('0'));
        QFile::copy(folder + QStringLiteral("/seed.qrec"), path);
        files << path;
    }
    const TCacheConnectionParams params{root + QStringLiteral("/import.sqlite"), TCacheOpenMode::omCreateUTF16, 10000};
    {
        // Opened and closed once ahead of the clock, so that the first opening of the cache is not
        // counted in the rate.
        TCacheConnection c;
        c.open(params);
    }
    QElapsedTimer t;
    t.start();
    TDataFilesImportPool pool(params);
    for (const QString& f : files)
        pool.start(0, f);
    // The imports run in the pool, so the clock may be read only after the last of them has ended.
    pool.waitForDone();
    const double seconds = double(t.nsecsElapsed()) / 1e9;
    if (!pool.takeFailures().empty())
        std::fprintf(stderr, "bench_datafiles: imports failed\n");
    return kImportFiles / seconds;
}

// A cache of 100,000 rows: 50,000 files of the folder with two channels each.
void fillCache(const TCacheConnectionParams& params, const QString& folder)
{
    TCacheConnection c;
    c.open(params);
    // Declared after the connection and so destroyed before it, as Qt wants queries gone before
    // their connection is closed.
    QSqlQuery q(c.database());
    // One transaction around all the inserts: without it SQLite would commit each row by itself,
    // which makes filling the cache far slower.
    q.exec(QStringLiteral("BEGIN"));
    q.prepare(kSqlUpsertDataFile);
    for (int i = 0; i < kCacheRows; ++i) {
        // Two neighbouring rows share a file: row 7 is channel T1 of file 3, with f000003.qrec,
        // Logger 3 and serial number 1003. The logger repeats every 40 files, so each of the 40
        // names has 2,500 rows.
        const int file = i / 2;
        q.bindValue(QStringLiteral(":logger_name"), QStringLiteral("Logger %1").arg(file % 40));
        q.bindValue(QStringLiteral(":channel"), QStringLiteral("T%1").arg(i % 2));
        q.bindValue(QStringLiteral(":channel_unit"), QStringLiteral("°C"));
        q.bindValue(QStringLiteral(":data_file_path"), folder + QStringLiteral("/f%1.qrec").arg(file, 6, 10, QLatin1Char('0')));
        q.bindValue(QStringLiteral(":model"), QStringLiteral("QUV model 0x6601"));
        q.bindValue(QStringLiteral(":serial_number"), QString::number(1000 + file % 40));
        // Files start one minute apart. The same text serves as start and end, for the record and
        // for the channel.
        const QString time = CacheTimeText(765'000'000'000'000'000LL + file * 60'000'000'000LL);
        q.bindValue(QStringLiteral(":record_start_time"), time);
        q.bindValue(QStringLiteral(":record_end_time"), time);
        q.bindValue(QStringLiteral(":recorded_values"), 1000 + i);
        q.bindValue(QStringLiteral(":channel_start_time"), time);
        q.bindValue(QStringLiteral(":channel_end_time"), time);
        q.exec();
    }
    q.exec(QStringLiteral("COMMIT"));
}

// Watches the grid's viewport for its first paint.
class FirstPaint : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // A filter runs before its target, so the flag is set just ahead of the viewport's own
        // handling of the event. Returning false lets the event go on to the viewport; true would
        // swallow the paint.
        if (e->type() == QEvent::Paint && !painted) {
            const bool r = QObject::eventFilter(o, e);
            painted = true;
            return r;
        }
        return false;
    }
};

// One clock, started before the view is built, gives both the returned time and laidOutSeconds, so
// the second includes the first. The two search times have clocks of their own. The view is
// destroyed on return, after the last reading.
double viewOpenSeconds(const TCacheConnectionParams& params, const QString& emptyFolder, double& laidOutSeconds,
                       double& firstSearchSeconds, double& searchSeconds)
{
    QElapsedTimer t;
    t.start();
    std::unique_ptr<TViewDataFiles> view(TQUVFrame::create<TViewDataFiles>(nullptr, nullptr));
    view->setCacheParams(params);
    view->setDataFolder(emptyFolder);
    view->resize(1400, 900);
    FirstPaint watch;
    view->qgrDBDataFilesTableView->viewport()->installEventFilter(&watch);
    view->initializeDB();
    view->show();
    // The row count is asked for as well, so that painting a grid still without its rows does not
    // stop the clock.
    quvtest::spinUntil([&] { return watch.painted && view->TableModel()->rowCount() == kCacheRows; }, 60000);
    const double seconds = double(t.nsecsElapsed()) / 1e9;
    // Every group laid out, below the first screen too.
    quvtest::spinUntil([&] { return !view->qgrDBDataFilesTableView->groupsPending(); }, 60000);
    laidOutSeconds = double(t.nsecsElapsed()) / 1e9;
    // The view's start-up has to be over before the searches begin, or its remaining work would be
    // counted in the first one.
    quvtest::spinUntil([&] { return view->Initialized(); }, 60000);
    // A search over every row, as the search bar runs it on each keystroke, until every group it
    // leaves is laid out.
    const auto searchSecondsFor = [&](const QString& text) {
        QElapsedTimer s;
        s.start();
        view->edSearch->setText(text);
        view->applySearchText();
        quvtest::spinUntil([&] { return !view->qgrDBDataFilesTableView->groupsPending(); }, 60000);
        return double(s.nsecsElapsed()) / 1e9;
    };
    // The two texts differ, so the second run is a new search and not a repeat of the same one.
    // Each is the name of one of the 40 loggers fillCache writes.
    firstSearchSeconds = searchSecondsFor(QStringLiteral("Logger 7"));
    searchSeconds = searchSecondsFor(QStringLiteral("Logger 17"));
    return seconds;
}

double prepareSeconds(const TCacheConnectionParams& params, const QString& folder, int& newFiles, int& missing)
{
    QElapsedTimer t;
    t.start();
    TDataFilesPrepareThread scan(0, params, folder, false);
    // Called directly instead of starting the thread: the scan runs in the caller, and its lists
    // can be read as soon as it returns.
    scan.runScan();
    const double seconds = double(t.nsecsElapsed()) / 1e9;
    newFiles = static_cast<int>(scan.FilesToImport.size());
    missing = static_cast<int>(scan.MissingFiles.size());
    return seconds;
}

// Every column of every row as the view reads them, nothing kept.
double bareReadSeconds(const TCacheConnectionParams& params)
{
    // If the statement cannot be prepared, s stays null: sqlite3_step then returns no row,
    // sqlite3_finalize does nothing, and the sum of 0 brings the message on stderr.
    sqlite3* db = nullptr;
    sqlite3_open_v2(params.Database.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    QElapsedTimer t;
    // Opening the database is left out of the time; preparing, stepping and finalizing the
    // statement are in it.
    t.start();
    sqlite3_prepare_v2(db, "select * from quv_data_files order by id", -1, &s, nullptr);
    std::int64_t sum = 0;
    while (sqlite3_step(s) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(s); ++c)
            sum += c == 0 || c == 9 ? sqlite3_column_int64(s, c) : sqlite3_column_bytes16(s, c);
    sqlite3_finalize(s);
    const double seconds = double(t.nsecsElapsed()) / 1e9;
    sqlite3_close(db);
    if (sum == 0)
        std::fprintf(stderr, "bench_datafiles: no rows\n");
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    // Set before QApplication is constructed, since that is when Qt picks its platform. A platform
    // named by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir root;
    // "view" alone measures the view's opening, for a profiler.
    const bool viewOnly = argc > 1 && qstrcmp(argv[1], "view") == 0;

    const double rate = viewOnly ? 0 : importRate(root.path());

    const QString folder = root.path() + QStringLiteral("/folder");
    QDir().mkpath(folder);
    // Empty files f000000 to f099999, named in the same six-digit form as in fillCache. The cache
    // holds rows for the first 50,000 of them, so the other 50,000 are unknown to it.
    for (int i = 0; i < kFolderFiles; ++i) {
        QFile f(folder + QStringLiteral("/f%1.qrec").arg(i, 6, 10, QLatin1Char('0')));
        f.open(QIODevice::WriteOnly);
    }
    const TCacheConnectionParams params{root.path() + QStringLiteral("/view.sqlite"), TCacheOpenMode::omCreateUTF16, 10000};
    // Has to come before the scan, the view and the bare read, which all work on this one
    // database.
    fillCache(params, folder);

    int newFiles = 0, missing = 0;
    const double prepare = viewOnly ? 0 : prepareSeconds(params, folder, newFiles, missing);
    double laidOut = 0, firstSearch = 0, search = 0;
    // The view gets a folder that is never created here, which keeps the 100,000 files of the
    // other one out of its opening time.
    const double open = viewOpenSeconds(params, root.path() + QStringLiteral("/nowhere"), laidOut, firstSearch, search);
    const double bareRead = bareReadSeconds(params);

    std::printf("figure import_files %d files\n", kImportFiles);
    std::printf("figure import_rate %.0f files/s\n", rate);
    std::printf("figure view_open_rows %d rows\n", kCacheRows);
    std::printf("figure view_open_first_paint %.3f s\n", open);
    std::printf("figure view_open_laid_out_s %.3f s\n", laidOut);
    std::printf("figure view_bare_read_s %.3f s\n", bareRead);
    std::printf("figure view_first_search_s %.3f s\n", firstSearch);
    std::printf("figure view_search_s %.3f s\n", search);
    std::printf("figure prepare_folder_files %d files\n", kFolderFiles);
    std::printf("figure prepare_new_files %d files\n", newFiles);
    std::printf("figure prepare_missing_files %d files\n", missing);
    std::printf("figure prepare_s %.3f s\n", prepare);
    goal("import_rate", ">=", 5000, rate >= 5000);
    goal("view_open_first_paint", "<=", 0.25, open <= 0.25);
    goal("prepare_s", "<=", 2, prepare <= 2.0);
    return 0;
}
