// ctest-label: cache
// The cache preparation against a real folder: which known files are missing and which data
// files are new, through the thread with its completion message and through the tool quvcache.

#include "app/datafiles/CacheTestSupport.h"
#include "support/EventLoop.h"

#include "app/datafiles/uDataFilesPrepareThread.h"
#include "app/datafiles/uQuvZipFileAddToDB.h"
#include "core/utOrder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quv;
using namespace quvtest;

namespace {

// Keeps the wParam of each loader message in the order of arrival, so a test can check both which
// messages came and how many. Other events take QObject's normal path.
class Receiver : public QObject {
public:
    QList<qint64> messages;
    bool event(QEvent* e) override
    {
        if (windowMessageOf(e) != WM_QUV_LOADER_NOTIFY)
            return QObject::event(e);
        messages << static_cast<const WindowMessageEvent*>(e)->wParam();
        return true;
    }
};

// Each test gets a temporary folder of its own. The cache lies beside the data folder, not in it,
// so a scan of data does not meet the cache's own files.
class PrepareFixture : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString db() const { return dir.filePath(QStringLiteral("cache.sqlite")); }
    QString data(const QString& name) const { return dir.filePath(QStringLiteral("data/") + name); }
    TCacheConnectionParams params() const { return {db(), TCacheOpenMode::omCreateUTF16, 5000}; }

    void SetUp() override
    {
        QDir(dir.path()).mkpath(QStringLiteral("data/sub"));
        // The connection ends with SetUp, so the test bodies start with an existing cache and
        // without this connection.
        TCacheConnection c;
        ASSERT_TRUE(c.open(params()));
    }
    // A failed ASSERT in a helper leaves only the helper: the test is marked as failed but goes on
    // with its next line.
    void import(const QString& path) { ASSERT_EQ(ImportDataFile(path, params()).status, isImported); }
};

TEST_F(PrepareFixture, MissingAndNewFiles)
{
    makeSimpleDataFile(data("known.qrec"));
    // This file is imported and then removed, which makes it known to the cache but absent from
    // the disk.
    makeSimpleDataFile(data("gone.qrec"));
    import(data("known.qrec"));
    import(data("gone.qrec"));
    ASSERT_TRUE(QFile::remove(data("gone.qrec")));
    // The ending is matched without regard to case, so this copy is expected among the new files.
    ASSERT_TRUE(QFile::copy(data("known.qrec"), data("CAPS.QREC")));
    ASSERT_TRUE(QFile::copy(data("known.qrec"), data("Known.qrec")));  // another file here, not the known one
    // This copy in a subfolder and the next one with a further ending are the counter-examples:
    // neither may show up in FilesToImport.
    ASSERT_TRUE(QFile::copy(data("known.qrec"), data("sub/deep.qrec")));
    ASSERT_TRUE(QFile::copy(data("known.qrec"), data("known.qrec.bak")));

    // Declared before the thread, the receiver is destroyed after it and so outlives whatever the
    // thread posts.
    Receiver window;
    TDataFilesPrepareThread prepare(windowHandle(&window), params(), dir.filePath(QStringLiteral("data")));
    // The result lists are read only after the completion message, when the thread has finished
    // filling them.
    ASSERT_TRUE(spinUntil([&] { return !window.messages.isEmpty(); }));
    EXPECT_EQ(window.messages, QList<qint64>{kPrepareFinished});
    // The lists are compared in order, by path; a known file is in IndexedFiles whether or not it
    // still exists.
    EXPECT_EQ(prepare.IndexedFiles, (QStringList{data("gone.qrec"), data("known.qrec")}));
    EXPECT_EQ(prepare.MissingFiles, QStringList{data("gone.qrec")});
    EXPECT_EQ(prepare.FilesToImport, (QStringList{data("CAPS.QREC"), data("Known.qrec")}));
    EXPECT_TRUE(prepare.ErrorText().isEmpty());

    // The tool prints the same.
    const ProcessResult r = quvcache({db(), QStringLiteral("prepare"), dir.filePath(QStringLiteral("data"))});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("missing\t%1\nnew\t%2\nnew\t%3\n").arg(data("gone.qrec"), data("CAPS.QREC"), data("Known.qrec")));
}

TEST_F(PrepareFixture, ReplacedFilesAreChangedAndReadAgainInTheirRows)
{
    // Three known files: one replaced by a longer recording, one touched with its size kept, one
    // left alone. The tool lists the first two as changed; their import reads them again into
    // the rows they had.
    for (const char* name : {"replaced.qrec", "touched.qrec", "kept.qrec"})
        makeSimpleDataFile(data(QString::fromLatin1(name)));
    ASSERT_EQ(quvcache({db(), QStringLiteral("import"), data("replaced.qrec"), data("touched.qrec"), data("kept.qrec")}).exitCode, 0);
    // Taken before the files change, this list of ids later shows whether the import updated the
    // rows or replaced them by new ones.
    const QString ids = sqlite(db(), {QStringLiteral("select id, data_file_path from quv_data_files order by id")});
    makeSimpleDataFile(data("replaced.qrec"), QStringLiteral("T1"), 0, 7);
    QFile touched(data("touched.qrec"));
    ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
    // The size stays the same, so the modification time, moved back by an hour, is the only sign
    // of a change.
    ASSERT_TRUE(touched.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime));
    touched.close();

    const ProcessResult r = quvcache({db(), QStringLiteral("prepare"), dir.filePath(QStringLiteral("data"))});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("changed\t%1\nchanged\t%2\n").arg(data("replaced.qrec"), data("touched.qrec")));

    ASSERT_EQ(quvcache({db(), QStringLiteral("import"), data("replaced.qrec"), data("touched.qrec")}).exitCode, 0);
    EXPECT_EQ(sqlite(db(), {QStringLiteral("select id, data_file_path from quv_data_files order by id")}), ids);
    // Seven values, one per second from 0, put the last one at second 6.
    EXPECT_EQ(sqlite(db(), {QStringLiteral("select recorded_values, channel_end_time from quv_data_files where data_file_path = '")
                            + data("replaced.qrec") + QStringLiteral("'")}),
              QStringLiteral("7|2000-01-01 00:00:06.000"));
    const ProcessResult again = quvcache({db(), QStringLiteral("prepare"), dir.filePath(QStringLiteral("data"))});
    EXPECT_EQ(again.out, QString()) << "read again, nothing is changed any more";

    // A cache from before the stamps gets their table when it is opened, and each file is read
    // once more.
    sqlite(db(), {QStringLiteral("drop table quv_data_file_stamps")});
    const ProcessResult older = quvcache({db(), QStringLiteral("prepare"), dir.filePath(QStringLiteral("data"))});
    // Without stamps there is nothing to compare with, so even the file that was left alone is
    // listed.
    EXPECT_EQ(older.out, QStringLiteral("changed\t%1\nchanged\t%2\nchanged\t%3\n")
                             .arg(data("kept.qrec"), data("replaced.qrec"), data("touched.qrec")));
}

TEST_F(PrepareFixture, FolderThatDoesNotExistStillChecksKnownPaths)
{
    makeSimpleDataFile(data("gone.qrec"));
    import(data("gone.qrec"));
    ASSERT_TRUE(QFile::remove(data("gone.qrec")));
    // The thread is not started here: runScan runs the scan on the test's own thread, so the
    // results can be read right after it, without a window or a wait.
    TDataFilesPrepareThread prepare(0, params(), dir.filePath(QStringLiteral("nowhere")), false);
    prepare.runScan();
    EXPECT_EQ(prepare.MissingFiles, QStringList{data("gone.qrec")});
    EXPECT_TRUE(prepare.FilesToImport.isEmpty());
}

TEST_F(PrepareFixture, StoppedPreparationPostsNothing)
{
    Receiver window;
    {
        TDataFilesPrepareThread prepare(windowHandle(&window), params(), dir.filePath(QStringLiteral("data")), false);
        // The stop comes before the start, so the thread finds the request from its first moment
        // and the outcome does not depend on timing.
        prepare.stop();
        prepare.start();
        prepare.wait();
    }
    // A posted message is delivered only when the event loop runs; without this time an empty list
    // would prove nothing.
    spinFor(100);
    EXPECT_TRUE(window.messages.isEmpty());
}

TEST_F(PrepareFixture, DamagedCacheEndsTheScanWithItsError)
{
    QFile f(db());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The bytes do not begin with SQLite's file header, so the file is no database to it.
    f.write(QByteArray(8192, 'x'));
    f.close();
    makeSimpleDataFile(data("a.qrec"));
    Receiver window;
    TDataFilesPrepareThread prepare(windowHandle(&window), params(), dir.filePath(QStringLiteral("data")));
    // The completion message has to come after a failed scan too, or whoever waits for it would
    // wait for ever.
    ASSERT_TRUE(spinUntil([&] { return !window.messages.isEmpty(); }));
    EXPECT_FALSE(prepare.ErrorText().isEmpty());
    // The new file a.qrec lies in the folder, yet a scan that could not read the cache must not
    // offer it for import.
    EXPECT_TRUE(prepare.FilesToImport.isEmpty());
    EXPECT_NE(quvcache({db(), QStringLiteral("prepare"), dir.filePath(QStringLiteral("data"))}).exitCode, 0);
}

} // namespace
