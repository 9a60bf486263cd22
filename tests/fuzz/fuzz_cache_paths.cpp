// Hostile paths and names in the data files cache: the bytes become the paths (and channel names)
// of rows written through the import's statement, some of them files in a scratch folder; the
// preparation must list every known path once, call missing exactly those that are not there,
// and offer only the folder's data files it does not know; the delete of one path removes its
// rows and no other.
#include "FuzzApp.h"
#include "app/datafiles/uDataFilesCache.h"
#include "app/datafiles/uDataFilesPrepareThread.h"
#include "app/datafiles/uQuvZipFileAddToDB.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdlib>

namespace {

int rowsOf(const QSqlDatabase& db, const QString& path)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select count(*) from quv_data_files where data_file_path = :p"));
    q.bindValue(QStringLiteral(":p"), path);
    return q.exec() && q.next() ? q.value(0).toInt() : -1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    quvfuzz::fuzzApp("fuzz_cache_paths");
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("data"));
    QDir().mkpath(folder);
    const quv::TCacheConnectionParams params{dir.filePath(QStringLiteral("c.sqlite")), quv::TCacheOpenMode::omCreateUTF16, 0};
    quv::TCacheConnection connection;
    if (!connection.open(params))
        std::abort();

    // Each line: a first byte that says where it goes, then the text.
    const QList<QByteArray> lines =
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)).split('\n').mid(0, 24);
    QSet<QString> known;
    QSet<QString> onDisk;
    for (const QByteArray& line : lines) {
        if (line.isEmpty())
            continue;
        const char kind = line[0];
        const QString text = QString::fromUtf8(line.mid(1));
        const bool plainName = !text.isEmpty() && !text.contains(QLatin1Char('/')) && !text.contains(QChar(0))
            && text != QLatin1String(".") && text != QLatin1String("..");
        const QString path = (kind & 1) && plainName ? QDir(folder).absoluteFilePath(text) : text;
        if ((kind & 2) && plainName) {
            QFile f(QDir(folder).absoluteFilePath(text));
            if (f.open(QIODevice::WriteOnly))
                onDisk.insert(QDir(folder).absoluteFilePath(text));
        }
        if (kind & 4) {
            quv::TDataFileRows rows;
            rows.data_file_path = path;
            rows.rows.push_back({text, text, text, text, text, 1, 0, 0});
            QString error;
            if (quv::WriteDataFileRows(connection.database(), rows, error) && !path.isEmpty())
                known.insert(path);
        }
    }

    quv::TDataFilesPrepareThread prepare(0, params, folder, false);
    prepare.runScan();
    if (!prepare.ErrorText().isEmpty())
        std::abort();
    if (QSet<QString>(prepare.IndexedFiles.begin(), prepare.IndexedFiles.end()) != known
        || prepare.IndexedFiles.size() != known.size())
        std::abort();
    for (const QString& p : prepare.MissingFiles)
        if (!known.contains(p) || QFileInfo::exists(p))
            std::abort();
    for (const QString& p : prepare.FilesToImport)
        if (known.contains(p) || !onDisk.contains(p) || !p.endsWith(QLatin1String(".qrec"), Qt::CaseInsensitive))
            std::abort();

    // The delete of one known path leaves the others.
    if (!known.isEmpty()) {
        const QString victim = *known.begin();
        QSqlQuery q(connection.database());
        q.prepare(quv::kSqlDeleteDataFile);
        q.bindValue(QStringLiteral(":data_file_path"), victim);
        if (!q.exec() || rowsOf(connection.database(), victim) != 0)
            std::abort();
        for (const QString& other : known)
            if (other != victim && rowsOf(connection.database(), other) <= 0)
                std::abort();
    }
    return 0;
}
