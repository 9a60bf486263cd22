#pragma once
// The import of data files into the data files cache: one job per file, run on a bounded pool
// (never one thread per file), each pool thread with a connection of its own that its jobs
// share. The files are read side by side and written by one thread at a time, which takes every
// file read meanwhile into one transaction: a file lands whole or not at all. Each file posts
// WM_QUV_LOADER_NOTIFY to its window once its rows are committed, with wParam 0 (the file's rows
// are written) or 2 (the file could not be read or written) and lParam 0.

#include "app/datafiles/uDataFilesCache.h"
#include "platform/WindowMessages.h"

#include <QMutex>
#include <QRunnable>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QThreadStorage>
#include <cstdint>
#include <vector>

namespace quv {

// Status of one import, as posted in wParam.
enum TImportStatus : int { isImported = 0, isFailed = 2 };

// One row of the table: one channel of one file.
struct TDataFileRow {
    QString serial_number;
    QString logger_name;
    QString model;
    QString channel;
    QString channel_unit;
    std::int64_t recorded_values = 0;
    std::int64_t channel_start_time = 0; // ns since 2000 UTC
    std::int64_t channel_end_time = 0;
};

// The rows of one data file, in the order of its channel list.
struct TDataFileRows {
    QString data_file_path;              // exactly as handed to the import
    std::int64_t record_start_time = 0;  // earliest first time over the file's channels
    std::int64_t record_end_time = 0;    // latest last time
    TDataFileStamp stamp;                // the file's as it was before it was read
    std::vector<TDataFileRow> rows;
};

// Reads the rows of a data file. A channel without a value count and time range has no row; the
// later channels still have theirs, and a file without any range has none at all. False with the
// error text when the file cannot be read as a data file.
bool ReadDataFileRows(const QString& path, TDataFileRows& out, QString& error);

// Writes the rows and the file's stamp in one transaction (replacing the rows of the same file
// and channel); false with the error text when the transaction fails, and then nothing of the
// file is written.
bool WriteDataFileRows(const QSqlDatabase& db, const TDataFileRows& rows, QString& error);
// The same for several files in one transaction: all of them are written, or none.
bool WriteDataFileRows(const QSqlDatabase& db, const std::vector<const TDataFileRows*>& files, QString& error);

struct TImportResult {
    TImportStatus status = isFailed;
    QString error;
};

// The whole import of one file on the calling thread. writeLock, when given, is held while the
// rows are written: the program's own writers then take turns instead of waiting on the database.
TImportResult ImportDataFile(const QString& path, const TCacheConnectionParams& params, QMutex* writeLock = nullptr);

class TDataFilesImportPool;

struct TImportFailure {
    QString path;
    QString error;
};

// The import job of one file (run by the pool, which deletes it when done).
class TQuvZipFileAddToDB : public QRunnable {
public:
    TQuvZipFileAddToDB(WindowHandle aHandle, QString aFilePath, TDataFilesImportPool& aPool);
    void run() override;

private:
    QString FFilePath;
    WindowHandle FHandle;
    TDataFilesImportPool& FPool;
};

// The imports of one cache. Destroying the pool waits for the jobs it has started.
class TDataFilesImportPool {
public:
    explicit TDataFilesImportPool(const TCacheConnectionParams& params, int maxThreads = 0);
    ~TDataFilesImportPool();
    TDataFilesImportPool(const TDataFilesImportPool&) = delete;
    TDataFilesImportPool& operator=(const TDataFilesImportPool&) = delete;

    // Queues the import of one file; its completion is posted to aHandle.
    void start(WindowHandle aHandle, const QString& aFilePath);
    void waitForDone();

    // The files that failed since the last call. Any thread.
    std::vector<TImportFailure> takeFailures();

private:
    friend class TQuvZipFileAddToDB;
    // A file read and waiting for its write.
    struct TReadFile {
        WindowHandle handle = 0;
        TDataFileRows rows;
    };
    // The import of one file on a pool thread: read here, written by whichever thread writes.
    void import(WindowHandle handle, const QString& path);
    // Writes the files read so far while no other thread does; returns when another thread
    // writes or nothing is left.
    void writeQueued();
    void writeBatch(std::vector<TReadFile>& batch);
    // The thread's connection, opened at its first write; null with the error when it fails.
    TCacheConnection* connection(QString& error);
    void finish(WindowHandle handle, const QString& path, const TImportResult& result);
    void addFailure(const QString& path, const QString& error);

    TCacheConnectionParams FParams;
    QMutex FWriteLock;
    QMutex FQueueLock;
    std::vector<TReadFile> FQueue;
    QMutex FFailureLock;
    std::vector<TImportFailure> FFailures;
    // Each pool thread keeps one connection for all its files: opening one per file costs more
    // than reading the file, and the close of the last connection writes the log back each time.
    // Freed as each thread ends, which the pool below does first when it goes.
    QThreadStorage<TCacheConnection*> FConnections;
    QThreadPool FPool;
};

} // namespace quv
