// ctest-label: export
// The export job: validation, output names, the busy error, the worker-thread road with its
// queued progress and completion (the completion last, on the GUI thread, its handler free to
// delete the job), cancel, and a job freed while its worker still runs.

#include "export/uQuvExport.h"

#include "ExportTestSupport.h"

#include <QCoreApplication>
#include <QThread>

namespace {

using namespace quv;
using quvtest::spinUntil;

using quvtest::GatedJob;

// Drives TQuvExportJob directly, both synchronously through Execute and on its worker through
// ExecuteAsync. An asynchronous run reports through callbacks queued to the GUI thread, so a test
// has to spin the event loop before it sees a result. Where a test must act during a run it uses
// GatedJob: it waits for entered, acts while the writer is held, then opens the gate or cancels.
struct JobRig {
    QTemporaryDir dir;
    QString data = dir.filePath(QStringLiteral("in.qrec"));
    QString out = dir.filePath(QStringLiteral("out.csv"));

    JobRig()
    {
        // One value a second. The progress test relies on this amount: 25000 values make three
        // blocks, from which its total of 4 and its texts follow.
        quvtest::writeDataFile(data, {{QStringLiteral("T"), QStringLiteral("°C"), quvtest::rampValues(0, 25000)}});
    }
};

// Validation stops at the first problem, files before folder. It does not look whether the input
// exists, since "/nowhere.qrec" passes.
TEST(ExportJob, ValidateNamesTheFirstMissingPiece)
{
    TQuvExportJob job(TQuvExportOptions::CreateDefaultCSV());
    QString error;
    EXPECT_FALSE(job.Validate(error));
    EXPECT_EQ(error, QStringLiteral("No input files specified."));
    job.Files().AddFile(QStringLiteral("/nowhere.qrec"));
    EXPECT_FALSE(job.Validate(error));
    EXPECT_EQ(error, QStringLiteral("Output directory is not set."));
    // A copy, so the change reaches the job only through setOptions.
    TQuvExportOptions o = job.Options();
    o.OutputDirectory = QStringLiteral("/tmp");
    job.setOptions(o);
    EXPECT_TRUE(job.Validate(error));
    // The variable still held the text of the failed call, so a successful one has to clear it.
    EXPECT_TRUE(error.isEmpty());
}

// A base name is placed in the output folder and given the extension unless it already ends with
// it in any case, so "DATA.XLSX" stays as it is. An empty base becomes "export", and an absolute
// one overrides the folder.
TEST(ExportJob, OutputNames)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("a/b"));
    const struct {
        const char* name;
        QString base;
        QString ext;
        QString expected;
    } cases[] = {
        {"empty base", QString(), QStringLiteral(".txt"), folder + QStringLiteral("/export.txt")},
        {"plain name", QStringLiteral("data"), QStringLiteral(".csv"), folder + QStringLiteral("/data.csv")},
        {"extension kept once", QStringLiteral("data.csv"), QStringLiteral(".csv"), folder + QStringLiteral("/data.csv")},
        {"any case", QStringLiteral("DATA.XLSX"), QStringLiteral(".xlsx"), folder + QStringLiteral("/DATA.XLSX")},
        {"absolute path", dir.filePath(QStringLiteral("x/out")), QStringLiteral(".xlsx"),
         dir.filePath(QStringLiteral("x/out.xlsx"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TQuvExportOptions o = TQuvExportOptions::CreateDefaultCSV();
        o.OutputDirectory = folder;
        o.BaseFileName = c.base;
        TQuvExportJob job(o);
        EXPECT_EQ(job.OutputFileName(c.ext), c.expected);
    }
    EXPECT_TRUE(QFileInfo(folder).isDir()) << "the folder is created with its parents";

    // A folder below a plain file cannot be created.
    QFile plain(dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    TQuvExportOptions o = TQuvExportOptions::CreateDefaultCSV();
    o.OutputDirectory = plain.fileName() + QStringLiteral("/sub");
    TQuvExportJob job(o);
    try {
        // The name is of no interest here: asking for it also creates the folder, and that step
        // has to throw.
        job.OutputFileName(QStringLiteral(".csv"));
        ADD_FAILURE() << "no error";
    } catch (const EQuvExport& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Cannot create folder"))) << e.what();
    }
}

TEST(ExportJob, FormatsWithoutWriterFailInsteadOfReportingSuccess)
{
    JobRig rig;
    for (TQuvExportFormat format : {qefJSON, qefXML}) {
        TQuvExportOptions o = quvtest::optionsFor(qefCSV, rig.out);
        // Set after the CSV options are built, so both formats aim at the same output path and one
        // check after the loop covers them.
        o.Format = format;
        TQuvExportJob job(o);
        job.Files().AddFile(rig.data);
        EXPECT_EQ(quvtest::runJob(job), QStringLiteral("Export format not supported."));
    }
    EXPECT_FALSE(QFileInfo::exists(rig.out));
}

TEST(ExportJob, AsyncWithoutFilesFinishesOnceOnTheGuiThread)
{
    TQuvExportJob job(TQuvExportOptions::CreateDefaultCSV());
    int calls = 0;
    QString error;
    QThread* thread = nullptr;
    job.setOnFinished([&](TQuvExportJob*, const QString& e) {
        ++calls;
        error = e;
        thread = QThread::currentThread();
    });
    // A job that cannot start still answers through its completion handler, not by an exception
    // from this call.
    job.ExecuteAsync();
    ASSERT_TRUE(spinUntil([&] { return calls > 0; }));
    // Leaves time for a second completion to arrive, which the count of 1 would then reveal.
    quvtest::spinFor(50);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(error, QStringLiteral("No input files specified."));
    EXPECT_EQ(thread, QCoreApplication::instance()->thread());
    EXPECT_FALSE(job.IsRunning());
}

TEST(ExportJob, ProgressArrivesInOrderBeforeTheCompletionWhichMayFreeTheJob)
{
    JobRig rig;
    auto job = std::make_unique<TQuvExportJob>(quvtest::optionsFor(qefCSV, rig.out));
    job->Files().AddFile(rig.data);
    std::vector<std::pair<int, QString>> progress;
    bool offThread = false;
    bool finished = false;
    QString error;
    job->setOnProgress([&](TQuvExportJob*, std::int32_t current, std::int32_t total, const QString& text) {
        // Collected in a flag and checked at the end, so that one call from a wrong thread is
        // enough to fail the test.
        offThread |= QThread::currentThread() != QCoreApplication::instance()->thread();
        EXPECT_FALSE(finished);
        progress.emplace_back(current, text);
        EXPECT_EQ(total, 4) << "three blocks in the index, plus one";
    });
    job->setOnFinished([&](TQuvExportJob* j, const QString& e) {
        EXPECT_EQ(j, job.get());
        // Text and flag are stored before the reset, because e may belong to the job and the
        // handler must not touch the job once it is freed.
        error = e;
        finished = true;
        job.reset();  // the callers free the job here
    });
    job->ExecuteAsync();
    ASSERT_TRUE(spinUntil([&] { return finished; }));
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_FALSE(offThread);
    // Two texts come at 0, then blocks 1 and 2, and the end jumps to the total of 4; there is no
    // step for 3. The count is asserted first because the entries are indexed below.
    ASSERT_EQ(progress.size(), 5u);
    EXPECT_TRUE(progress[0].second.startsWith(QStringLiteral("Writing CSV header to ")));
    EXPECT_EQ(progress[1], std::make_pair(0, QStringLiteral("Writing CSV data")));
    EXPECT_EQ(progress[2], std::make_pair(1, QStringLiteral("Writing CSV Data (1/4 blocks)")));
    EXPECT_EQ(progress[3], std::make_pair(2, QStringLiteral("Writing CSV Data (2/4 blocks)")));
    EXPECT_EQ(progress[4], std::make_pair(4, QStringLiteral("CSV export finished")));
    EXPECT_TRUE(QFileInfo::exists(rig.out));
}

TEST(ExportJob, SecondStartWhileRunningRaisesAndLeavesTheRun)
{
    JobRig rig;
    GatedJob job(quvtest::optionsFor(qefCSV, rig.out));
    job.Files().AddFile(rig.data);
    int calls = 0;
    QString error = QStringLiteral("<none>");
    job.setOnFinished([&](TQuvExportJob*, const QString& e) {
        ++calls;
        error = e;
    });
    job.ExecuteAsync();
    // From here the writer waits at the closed gate, so the job is sure to be running when the
    // second starts are tried.
    ASSERT_TRUE(spinUntil([&] { return job.entered.load(); }));
    // Both ways of starting must throw in the caller and leave the waiting run alone; a refused
    // start must not add a completion, hence the count of 1 at the end.
    for (auto start : {&TQuvExportJob::ExecuteAsync, &TQuvExportJob::Execute}) {
        try {
            (job.*start)();
            ADD_FAILURE() << "no busy error";
        } catch (const EQuvExport& e) {
            EXPECT_STREQ(e.what(), "Export job is already running.");
        }
    }
    EXPECT_TRUE(job.IsRunning());
    job.gate = true;
    ASSERT_TRUE(spinUntil([&] { return calls > 0; }));
    quvtest::spinFor(50);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_TRUE(QFileInfo::exists(rig.out));
}

TEST(ExportJob, CancelStopsTheWriterAndLeavesNoFile)
{
    JobRig rig;
    QFile old(rig.out);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // Known content at the target shows whether a cancelled export touches a file that was there
    // before.
    old.write("older export");
    old.close();

    GatedJob job(quvtest::optionsFor(qefCSV, rig.out));
    job.Files().AddFile(rig.data);
    job.CancelClick();  // idle: nothing happens
    // The gate stays shut; the cancel request itself lets the writer go on, and the writer then
    // has to notice it.
    EXPECT_EQ(quvtest::cancelMidway(job), QStringLiteral("Cancelled by user"));
    EXPECT_EQ(quvtest::fileBytes(rig.out), QByteArray("older export"));
    // The two files are the input and the older export; a leftover temporary file would make
    // three.
    EXPECT_EQ(QDir(rig.dir.path()).entryList(QDir::Files).size(), 2) << "no temporary file left";

    // A synchronous run cannot be cancelled: a cancel left from before changes nothing.
    job.gate = true;
    EXPECT_TRUE(quvtest::runJob(job).isEmpty());
    EXPECT_NE(quvtest::fileBytes(rig.out), QByteArray("older export"));
}

TEST(ExportJob, FreedWhileItsWorkerRunsStopsTheWorkerAndCallsNothing)
{
    JobRig rig;
    // Declared outside the block because the handlers refer to it and it is read after the job is
    // gone.
    bool called = false;
    {
        GatedJob job(quvtest::optionsFor(qefCSV, rig.out));
        job.Files().AddFile(rig.data);
        job.setOnFinished([&](TQuvExportJob*, const QString&) { called = true; });
        job.setOnProgress([&](TQuvExportJob*, std::int32_t, std::int32_t, const QString&) { called = true; });
        job.ExecuteAsync();
        // The block ends with the writer still at the closed gate. Nothing opens it, so the job's
        // destruction has to request the cancel that releases the worker.
        ASSERT_TRUE(spinUntil([&] { return job.entered.load(); }));
    }
    // Gives any callback still in the queue the chance to run, so that a late call would be
    // noticed.
    quvtest::spinFor(100);
    EXPECT_FALSE(called);
    EXPECT_FALSE(QFileInfo::exists(rig.out));
}

} // namespace
