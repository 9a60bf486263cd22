// The data files cache as a damaged or foreign file: the view's connection opens the bytes as its
// cache, reads the table into the grid's model, the preparation lists the known paths, and a
// file's rows are written and deleted again. Nothing may crash; a refused file stays as it was.
#include "FuzzApp.h"
#include "app/datafiles/uDataFilesCache.h"
#include "app/datafiles/uDataFilesModel.h"
#include "app/datafiles/uDataFilesPrepareThread.h"
#include "app/datafiles/uQuvZipFileAddToDB.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <cstdlib>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    quvfuzz::fuzzApp("fuzz_cache");
    static const QString path = QDir::temp().filePath(QStringLiteral("quvfuzz-%1.sqlite").arg(::getpid()));
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(bytes);
    }
    const quv::TCacheConnectionParams params{path, quv::TCacheOpenMode::omCreateUTF16, 0};
    quv::TCacheConnection connection;
    if (!connection.open(params)) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly) && file.readAll() != bytes)
            std::abort(); // a cache that is refused must not be changed
        return 0;
    }
    quv::TDataFilesTableModel table;
    table.load(connection.database());
    for (int r = 0; r < table.rowCount() && r < 64; ++r)
        for (int c = 0; c < quv::dfcColumnCount; ++c)
            table.displayText(table.record(r), c);
    quv::TDataFilesPrepareThread prepare(0, params, QString(), false);
    prepare.runScan();

    quv::TDataFileRows rows;
    rows.data_file_path = QStringLiteral("/fuzz/a.qrec");
    rows.rows.push_back({QStringLiteral("1"), QStringLiteral("L"), QStringLiteral("M"), QStringLiteral("T"),
                         QStringLiteral("C"), 1, 0, 0});
    QString error;
    quv::WriteDataFileRows(connection.database(), rows, error);
    QSqlQuery q(connection.database());
    if (q.prepare(quv::kSqlDeleteDataFile)) {
        q.bindValue(QStringLiteral(":data_file_path"), rows.data_file_path);
        q.exec();
    }
    return 0;
}
