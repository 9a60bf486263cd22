#include "app/datafiles/uQuvZipFileAddToDB.h"

#include "core/ubQuvZipFileRead.h"
#include "core/utOrder.h"

#include <QMutexLocker>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <exception>
#include <memory>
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

void bindRow(QSqlQuery& q, const TDataFileRows& file, const TDataFileRow& row)
{
    q.bindValue(QStringLiteral(":logger_name"), text(row.logger_name));
    q.bindValue(QStringLiteral(":channel"), text(row.channel));
    q.bindValue(QStringLiteral(":channel_unit"), text(row.channel_unit));
    q.bindValue(QStringLiteral(":data_file_path"), file.data_file_path);
    q.bindValue(QStringLiteral(":model"), text(row.model));
    q.bindValue(QStringLiteral(":serial_number"), text(row.serial_number));
    q.bindValue(QStringLiteral(":record_start_time"), CacheTimeText(file.record_start_time));
    q.bindValue(QStringLiteral(":record_end_time"), CacheTimeText(file.record_end_time, TCacheTimeRounding::trUp));
    q.bindValue(QStringLiteral(":recorded_values"), QVariant::fromValue<qlonglong>(row.recorded_values));
    q.bindValue(QStringLiteral(":channel_start_time"), CacheTimeText(row.channel_start_time));
    q.bindValue(QStringLiteral(":channel_end_time"), CacheTimeText(row.channel_end_time, TCacheTimeRounding::trUp));
}

} // namespace

bool ReadDataFileRows(const QString& path, TDataFileRows& out, QString& error)
{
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
    out.rows.clear();
    return false;
}

bool WriteDataFileRows(const QSqlDatabase& db, const TDataFileRows& rows, QString& error)
{
    if (rows.rows.empty())
        return true;
    QSqlQuery q(db);
    // The write lock is taken at the start, so that a busy database is waited for here and not
    // at the first insert.
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        error = q.lastError().text();
        return false;
    }
    bool ok = q.prepare(kSqlUpsertDataFile);
    for (const TDataFileRow& row : rows.rows) {
        if (!ok)
            break;
        bindRow(q, rows, row);
        ok = q.exec();
    }
    ok = ok && q.prepare(kSqlUpsertDataFileStamp);
    if (ok) {
        q.bindValue(QStringLiteral(":data_file_path"), rows.data_file_path);
        q.bindValue(QStringLiteral(":file_size"), QVariant::fromValue<qlonglong>(rows.stamp.size));
        q.bindValue(QStringLiteral(":file_modified"), QVariant::fromValue<qlonglong>(rows.stamp.modified));
        ok = q.exec();
    }
    if (ok && q.exec(QStringLiteral("COMMIT")))
        return true;
    error = q.lastError().text();
    q.exec(QStringLiteral("ROLLBACK"));
    return false;
}

namespace {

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
}

void TQuvZipFileAddToDB::run()
{
    TImportResult result;
    try {
        result = FPool.import(FFilePath);
    } catch (const std::exception& e) {
        result.error = exceptionText(e);
    } catch (...) {
        result.error = FFilePath;
    }
    if (result.status != isImported)
        FPool.addFailure(FFilePath, result.error);
    postWindowMessage(FHandle, WM_QUV_LOADER_NOTIFY, result.status, 0);
}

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
    FPool.clear();
    FPool.waitForDone();
}

void TDataFilesImportPool::start(WindowHandle aHandle, const QString& aFilePath)
{
    FPool.start(new TQuvZipFileAddToDB(aHandle, aFilePath, *this));
}

TImportResult TDataFilesImportPool::import(const QString& path)
{
    TImportResult result;
    TDataFileRows rows;
    if (!ReadDataFileRows(path, rows, result.error))
        return result;
    if (!FConnections.hasLocalData()) {
        auto connection = std::make_unique<TCacheConnection>();
        if (!openForImport(*connection, FParams, result.error))
            return result;
        FConnections.setLocalData(connection.release());
    }
    result = writeImport(*FConnections.localData(), rows, &FWriteLock);
    // A connection that failed a write is opened afresh for the next file.
    if (result.status != isImported)
        FConnections.setLocalData(nullptr);
    return result;
}

void TDataFilesImportPool::waitForDone()
{
    FPool.waitForDone();
}

std::vector<TImportFailure> TDataFilesImportPool::takeFailures()
{
    QMutexLocker lock(&FFailureLock);
    return std::exchange(FFailures, {});
}

void TDataFilesImportPool::addFailure(const QString& path, const QString& error)
{
    QMutexLocker lock(&FFailureLock);
    FFailures.push_back({path, error.isEmpty() ? path : error});
}

} // namespace quv
