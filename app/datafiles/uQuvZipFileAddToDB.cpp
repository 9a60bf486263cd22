/*
 * Brings the channel descriptions of data files into the cache database in two stages. The reading
 * stage turns a file into rows and a stamp without touching the database, and the writing stage
 * stores them in one transaction. ImportDataFile runs both on the calling thread. The pool reads
 * files side by side and collects them in FQueue, and the thread that gets FWriteLock writes
 * everything queued as one batch. A job that runs ends in finish(), which records a failure and
 * then posts the result to the window.
 */
#include "app/datafiles/uQuvZipFileAddToDB.h"

#include "core/ubQuvZipFileRead.h"
#include "core/utOrder.h"
#include "platform/QueuedCall.h"

#include <QMutexLocker>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <QThread>

namespace quv {

namespace {

QString exceptionText(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

// A missing description text is stored as an empty text: the columns take no NULL.
QString text(const QString& s)
{
    return s.isNull() ? QStringLiteral("") : s;
}

// The same prepared query serves one row after another, so every placeholder has to be set here
// for each row. The path and the record times belong to the file and repeat in its rows; the rest
// belongs to the channel.
void bindRow(QSqlQuery& q, const TDataFileRows& file, const TDataFileRow& row)
{
    q.bindValue(QStringLiteral(":logger_name"), text(row.logger_name));
    q.bindValue(QStringLiteral(":channel"), text(row.channel));
    q.bindValue(QStringLiteral(":channel_unit"), text(row.channel_unit));
    q.bindValue(QStringLiteral(":data_file_path"), file.data_file_path);
    q.bindValue(QStringLiteral(":model"), text(row.model));
    q.bindValue(QStringLiteral(":serial_number"), text(row.serial_number));
    q.bindValue(QStringLiteral(":record_start_time"), CacheTimeText(file.record_start_time));
    // Only end times are rounded up: an end cut down to the precision of the text would leave the
    // last value outside the stored range.
    q.bindValue(QStringLiteral(":record_end_time"), CacheTimeText(file.record_end_time, TCacheTimeRounding::trUp));
    q.bindValue(QStringLiteral(":recorded_values"), QVariant::fromValue<qlonglong>(row.recorded_values));
    q.bindValue(QStringLiteral(":channel_start_time"), CacheTimeText(row.channel_start_time));
    q.bindValue(QStringLiteral(":channel_end_time"), CacheTimeText(row.channel_end_time, TCacheTimeRounding::trUp));
}

} // namespace

bool ReadDataFileRows(const QString& path, TDataFileRows& out, QString& error)
{
    // Starts from an empty result, so nothing of an earlier file survives in a reused structure.
    out = TDataFileRows();
    out.data_file_path = path;
    // Taken first: a file replaced while it is read differs from its stamp at the next check.
    out.stamp = DataFileStampOf(path);
    try {
        TQuvZipReadFile reader;
        if (!reader.OpenFile(path)) {
            error = QStringLiteral("%1: not a data file of this program").arg(path);
            return false;
        }
        reader.ReadChannels();
        std::int64_t amount = 0;
        // A file without any range is not an error: the result is true with no rows, and the
        // writing then skips the file and its stamp.
        if (!reader.GetRangeInfo(amount, out.record_start_time, out.record_end_time))
            return true;
        for (const auto& channel : reader.Channels()) {
            TDataFileRow row;
            if (!channel->GetRangeInfo(row.recorded_values, row.channel_start_time, row.channel_end_time))
                continue; // a channel without a range has no row; the later ones still do
            row.serial_number = channel->GetQuvSN();
            row.logger_name = channel->GetQuvName();
            row.model = channel->GetQuvModel();
            row.channel = channel->GetName();
            row.channel_unit = channel->GetUnit();
            out.rows.push_back(std::move(row));
        }
        return true;
    } catch (const std::exception& e) {
        error = exceptionText(e);
    } catch (...) {
        error = QStringLiteral("%1: unreadable").arg(path);
    }
    // Reached only after an exception. The channels read before it are dropped, so that a partly
    // read file cannot pass for a complete one.
    out.rows.clear();
    return false;
}

bool WriteDataFileRows(const QSqlDatabase& db, const TDataFileRows& rows, QString& error)
{
    return WriteDataFileRows(db, std::vector<const TDataFileRows*>{&rows}, error);
}

namespace {

// Works inside the caller's transaction and stops at the first statement that fails. The stamp
// shares that transaction with the rows, so it cannot vouch for rows that were not stored.
bool writeFile(QSqlQuery& rowQuery, QSqlQuery& stampQuery, const TDataFileRows& file)
{
    for (const TDataFileRow& row : file.rows) {
        bindRow(rowQuery, file, row);
        if (!rowQuery.exec())
            return false;
    }
    stampQuery.bindValue(QStringLiteral(":data_file_path"), file.data_file_path);
    stampQuery.bindValue(QStringLiteral(":file_size"), QVariant::fromValue<qlonglong>(file.stamp.size));
    stampQuery.bindValue(QStringLiteral(":file_modified"), QVariant::fromValue<qlonglong>(file.stamp.modified));
    return stampQuery.exec();
}

QString errorOf(const QSqlQuery& q)
{
    return q.lastError().text();
}

} // namespace

bool WriteDataFileRows(const QSqlDatabase& db, const std::vector<const TDataFileRows*>& files, QString& error)
{
    // Also true for an empty list, as all_of holds for no elements. With nothing to store, the
    // database is not locked at all.
    if (std::all_of(files.begin(), files.end(), [](const TDataFileRows* f) { return f->rows.empty(); }))
        return true;
    QSqlQuery q(db);
    // The write lock is taken at the start, so that a busy database is waited for here and not
    // at the first insert.
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        error = errorOf(q);
        return false;
    }
    QSqlQuery rowQuery(db);
    QSqlQuery stampQuery(db);
    // A failed first prepare skips the second, so the query with a valid error is the one to
    // report; the same choice is made after a failed write.
    bool ok = rowQuery.prepare(kSqlUpsertDataFile) && stampQuery.prepare(kSqlUpsertDataFileStamp);
    if (!ok)
        error = errorOf(rowQuery.lastError().isValid() ? rowQuery : stampQuery);
    for (const TDataFileRows* file : files) {
        if (!ok)
            break;
        // A file without rows keeps no stamp: it is read again, as it always was.
        if (file->rows.empty())
            continue;
        ok = writeFile(rowQuery, stampQuery, *file);
        if (!ok)
            error = errorOf(rowQuery.lastError().isValid() ? rowQuery : stampQuery);
    }
    // A failed COMMIT falls through to the ROLLBACK below, just as a failed row does.
    if (ok && q.exec(QStringLiteral("COMMIT")))
        return true;
    // The text is taken before the ROLLBACK, which runs on the same query and would replace its
    // error.
    if (ok)
        error = errorOf(q);
    q.exec(QStringLiteral("ROLLBACK"));
    return false;
}

namespace {

// Works on a copy of the parameters, so the open mode the caller set for its own connection does
// not matter here and stays unchanged.
bool openForImport(TCacheConnection& connection, const TCacheConnectionParams& params, QString& error)
{
    TCacheConnectionParams own = params;
    own.OpenMode = TCacheOpenMode::omReadWrite;
    if (connection.open(own))
        return true;
    error = connection.ErrorText();
    return false;
}

TImportResult writeImport(const TCacheConnection& connection, const TDataFileRows& rows, QMutex* writeLock)
{
    TImportResult result;
    // The optional lets the lock be skipped when no mutex is given. When taken, it is held until
    // the function returns and so covers the whole transaction.
    std::optional<QMutexLocker<QMutex>> lock;
    if (writeLock)
        lock.emplace(writeLock);
    if (!WriteDataFileRows(connection.database(), rows, result.error)) {
        result.error = rows.data_file_path + QStringLiteral(": ") + result.error;
        return result;
    }
    result.status = isImported;
    return result;
}

} // namespace

// The file is read before a connection is opened and before the lock is taken, so an unreadable
// file costs neither. The status starts as isFailed, which makes every early return a failure.
TImportResult ImportDataFile(const QString& path, const TCacheConnectionParams& params, QMutex* writeLock)
{
    TImportResult result;
    TDataFileRows rows;
    if (!ReadDataFileRows(path, rows, result.error))
        return result;
    TCacheConnection connection;
    if (!openForImport(connection, params, result.error))
        return result;
    return writeImport(connection, rows, writeLock);
}

// ---------------------------------------------------------------------------------------------

TQuvZipFileAddToDB::TQuvZipFileAddToDB(WindowHandle aHandle, QString aFilePath, TDataFilesImportPool& aPool)
    : FFilePath(std::move(aFilePath)), FHandle(aHandle), FPool(aPool)
{
    setAutoDelete(true);
    // The pool's queue puts run() after what the starting thread did, with a lock of Qt's that
    // ThreadSanitizer cannot see: told here and in run().
    handOver(this);
}

// Uses the import pool by reference. That holds because the pool's destructor waits for running
// jobs before its members go.
void TQuvZipFileAddToDB::run()
{
    takeOver(this);
    FPool.import(FHandle, FFilePath);
}

// A positive maxThreads is taken as given. Otherwise the processor decides within 1 to 4: an ideal
// count of 8 gives 4 threads, and an ideal count of 2 gives 2.
TDataFilesImportPool::TDataFilesImportPool(const TCacheConnectionParams& params, int maxThreads)
    : FParams(params)
{
    // Reading a file's descriptions is quick and the writes take turns: a few threads keep the
    // disk and the database busy without crowding the processor.
    const int threads = maxThreads > 0 ? maxThreads : std::clamp(QThread::idealThreadCount(), 1, 4);
    FPool.setMaxThreadCount(threads);
}

TDataFilesImportPool::~TDataFilesImportPool()
{
    // Jobs that have not started are dropped, and no message is posted for them. The running ones
    // still use the queue, the locks and the connections, so they must end before those members
    // are destroyed.
    FPool.clear();
    FPool.waitForDone();
}

void TDataFilesImportPool::start(WindowHandle aHandle, const QString& aFilePath)
{
    // The job is not kept here: it deletes itself through the thread pool, as its constructor
    // turned auto-delete on.
    FPool.start(new TQuvZipFileAddToDB(aHandle, aFilePath, *this));
}

// A file that cannot be read is finished at once. One that was read is only queued here; its
// message comes from the thread that writes it, which may be another one. Either way the thread
// then offers to write what is queued.
void TDataFilesImportPool::import(WindowHandle handle, const QString& path)
{
    TReadFile file{handle, {}};
    TImportResult result;
    try {
        if (ReadDataFileRows(path, file.rows, result.error)) {
            QMutexLocker lock(&FQueueLock);
            FQueue.push_back(std::move(file));
        } else {
            finish(handle, path, result);
        }
    } catch (const std::exception& e) {
        finish(handle, path, {isFailed, exceptionText(e)});
    } catch (...) {
        finish(handle, path, {isFailed, path});
    }
    writeQueued();
}

void TDataFilesImportPool::writeQueued()
{
    // Whoever holds the write lock takes the files queued meanwhile; a file queued while it
    // lets go is seen by the check after the release, so none is left behind.
    for (;;) {
        {
            // Only tries the lock: a thread that finds another one writing returns to the pool and
            // can read the next file instead of waiting.
            const std::unique_lock<QMutex> writing(FWriteLock, std::try_to_lock);
            if (!writing.owns_lock())
                return;
            // The queue is swapped out under its own short lock, so other threads can add files
            // while the database is being written. Three files read during one batch thus form the
            // next.
            std::vector<TReadFile> batch;
            {
                QMutexLocker lock(&FQueueLock);
                batch.swap(FQueue);
            }
            if (!batch.empty())
                writeBatch(batch);
        }
        QMutexLocker lock(&FQueueLock);
        if (FQueue.empty())
            return;
    }
}

// The connection is handed to the thread's storage only after it opened. A failed opening leaves
// the storage empty, so the thread's next batch tries again.
TCacheConnection* TDataFilesImportPool::connection(QString& error)
{
    if (!FConnections.hasLocalData()) {
        auto connection = std::make_unique<TCacheConnection>();
        if (!openForImport(*connection, FParams, error))
            return nullptr;
        FConnections.setLocalData(connection.release());
    }
    return FConnections.localData();
}

// The batch shares one outcome: if the transaction fails, every file in it is reported as failed,
// each under its own path.
void TDataFilesImportPool::writeBatch(std::vector<TReadFile>& batch)
{
    QString error;
    bool ok = false;
    try {
        // The pointers lead into the batch, which therefore must not change until the write has
        // returned.
        if (TCacheConnection* c = connection(error)) {
            std::vector<const TDataFileRows*> files;
            files.reserve(batch.size());
            for (const TReadFile& f : batch)
                files.push_back(&f.rows);
            ok = WriteDataFileRows(c->database(), files, error);
            // A connection that failed a write is opened afresh for the next files.
            if (!ok)
                FConnections.setLocalData(nullptr);
        }
    } catch (const std::exception& e) {
        error = exceptionText(e);
    } catch (...) {
        ok = false;
    }
    // The messages go out after the transaction has ended, so a window that reads the cache on
    // receiving one finds the rows there.
    for (const TReadFile& f : batch) {
        const QString& path = f.rows.data_file_path;
        finish(f.handle, path, ok ? TImportResult{isImported, {}} : TImportResult{isFailed, path + QStringLiteral(": ") + error});
    }
}

void TDataFilesImportPool::finish(WindowHandle handle, const QString& path, const TImportResult& result)
{
    // The failure is stored before the message is posted; the window asks for the failures when
    // the message arrives and would otherwise miss this one.
    if (result.status != isImported)
        addFailure(path, result.error);
    postWindowMessage(handle, WM_QUV_LOADER_NOTIFY, result.status, 0);
}

void TDataFilesImportPool::waitForDone()
{
    FPool.waitForDone();
}

std::vector<TImportFailure> TDataFilesImportPool::takeFailures()
{
    QMutexLocker lock(&FFailureLock);
    // Hands over the list and leaves an empty one in a single step under the lock, so a failure is
    // given out once.
    return std::exchange(FFailures, {});
}

void TDataFilesImportPool::addFailure(const QString& path, const QString& error)
{
    QMutexLocker lock(&FFailureLock);
    // A failure without a text is reported by its path, so the entry is never blank for a file
    // with a path.
    FFailures.push_back({path, error.isEmpty() ? path : error});
}

} // namespace quv
