/*
 * Scans on a worker thread: the cache table is read first, each path is checked on the disk, and
 * then the folder is searched for data files missing from the set of known paths. The public lists
 * and the error text are filled without a lock, so they are for reading once the thread has
 * finished. Failures end up as error text and not as exceptions leaving the thread.
 */
#include "app/datafiles/uDataFilesPrepareThread.h"

#include "core/utOrder.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <exception>

namespace quv {

TDataFilesPrepareThread::TDataFilesPrepareThread(WindowHandle AHandle, const TCacheConnectionParams& AConnectionParams,
                                                 const QString& AFolder, bool startNow)
    : FConnectionParams(AConnectionParams), FFolder(AFolder), FHandle(AHandle)
{
    FConnectionParams.OpenMode = TCacheOpenMode::omReadWrite;
    if (startNow)
        start();
}

TDataFilesPrepareThread::~TDataFilesPrepareThread()
{
    stop();
    wait();
}

void TDataFilesPrepareThread::run()
{
    try {
        runScan();
    } catch (const std::exception& e) {
        FError = QString::fromUtf8(e.what());
    } catch (...) {
        FError = QStringLiteral("preparation failed");
    }
    // Posted after a failed scan too, so the receiver has to look at ErrorText() before it uses
    // the lists.
    if (!stopped())
        postWindowMessage(FHandle, WM_QUV_LOADER_NOTIFY, kPrepareFinished, 0);
}

void TDataFilesPrepareThread::runScan()
{
    QSet<QString> known;
    readKnownPaths(known);
    // With a partly read set, files the cache already holds would be listed for import.
    if (FError.isEmpty())
        listFolder(known);
}

void TDataFilesPrepareThread::readKnownPaths(QSet<QString>& known)
{
    TCacheConnection connection;
    if (!connection.open(FConnectionParams)) {
        FError = connection.ErrorText();
        return;
    }
    QSqlQuery q(connection.database());
    q.setForwardOnly(true);
    if (!q.exec(kSqlSelectKnownPaths)) {
        FError = q.lastError().text();
        return;
    }
    // A path in several rows counts once, with the stamp of its first row. A row without a stamp
    // counts as changed.
    while (!stopped() && q.next()) {
        const QString path = q.value(0).toString();
        if (path.isEmpty() || known.contains(path))
            continue;
        known.insert(path);
        IndexedFiles << path;
        if (!QFileInfo::exists(path))
            MissingFiles << path;
        else if (q.value(1).isNull() || DataFileStampOf(path) != TDataFileStamp{q.value(1).toLongLong(), q.value(2).toLongLong()})
            ChangedFiles << path;
    }
    // next() returns false both at the end of the rows and on an error; only lastError() tells
    // them apart.
    if (q.lastError().isValid())
        FError = q.lastError().text();
}

void TDataFilesPrepareThread::listFolder(const QSet<QString>& known)
{
    if (FFolder.isEmpty() || !QFileInfo(FFolder).isDir())
        return;
    const QDir folder(FFolder);
    QDirIterator it(FFolder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (!stopped() && it.hasNext()) {
        it.next();
        const QString name = it.fileName();
        if (!name.endsWith(QLatin1String(".qrec"), Qt::CaseInsensitive))
            continue;
        const QString path = folder.absoluteFilePath(name);
        if (!known.contains(path))
            FilesToImport << path;
    }
    FilesToImport.sort();
}

} // namespace quv
