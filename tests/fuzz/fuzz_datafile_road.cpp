// A data file's whole road after the reader: the bytes, opened as a ".qrec", are imported into a
// cache, their channels' block indexes read for the range selection, loaded into the viewer's
// sensors (whole and in a range taken from the file), and exported as CSV and as XLSX. Nothing
// may crash or leak; a file the reader refuses fails each step with an error.
#include "FuzzApp.h"
#include "app/datafiles/uDataFilesCache.h"
#include "app/datafiles/uQuvZipFileAddToDB.h"
#include "app/datafiles/uQuvZipFileAddToFileSelector.h"
#include "app/viewer/uQuvZipFileAddToViewer.h"
#include "app/viewer/uViewerSensorList.h"
#include "export/uQuvExport.h"
#include "support/HermeticHome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

namespace {

std::unique_ptr<quv::TViewerSensorList> sensorsFor(const QString& path, const QStringList& names)
{
    auto list = std::make_unique<quv::TViewerSensorList>(nullptr);
    list->Name = path;
    for (const QString& name : names) {
        auto sensor = std::make_unique<quv::TQuvViewerSensor>();
        sensor->Name = name;
        list->add(std::move(sensor));
    }
    return list;
}

void exportAs(quv::TQuvExportFormat format, const QString& data, const QString& folder)
{
    quv::TQuvExportOptions o = format == quv::qefXLSX ? quv::TQuvExportOptions::CreateDefaultXLSX()
                                                      : quv::TQuvExportOptions::CreateDefaultCSV();
    o.OutputDirectory = folder;
    o.BaseFileName = QStringLiteral("out");
    quv::TQuvExportJob job(o);
    job.Files().AddFile(data);
    job.Execute();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    quvfuzz::fuzzApp("fuzz_datafile_road");
    static QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("in.qrec"));
    {
        QFile file(data);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size));
    }
    const QString cache = dir.filePath(QStringLiteral("cache.sqlite"));
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(cache + QLatin1String(suffix));
    quv::ImportDataFile(data, {cache, quv::TCacheOpenMode::omCreateUTF16, 0});

    quv::TDataFileRows rows;
    QString error;
    QStringList names;
    if (quv::ReadDataFileRows(data, rows, error))
        for (const quv::TDataFileRow& row : rows.rows)
            names << row.channel;
    names << QStringLiteral("not in the file");

    quv::TFileSelectorBlocks blocks;
    quv::TQuvZipFileAddToFileSelector::readBlocks(data, names, blocks);

    auto whole = sensorsFor(data, names);
    quv::LoadFileIntoSensorList(data, *whole, -1, -1, {});
    const std::int64_t span = rows.record_end_time / 2 - rows.record_start_time / 2;
    auto part = sensorsFor(data, names);
    quv::LoadFileIntoSensorList(data, *part, rows.record_start_time + span / 2, rows.record_end_time - span / 3, {});

    const QString out = dir.filePath(QStringLiteral("out"));
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    exportAs(quv::qefCSV, data, out);
    exportAs(quv::qefXLSX, data, out);
    return 0;
}
