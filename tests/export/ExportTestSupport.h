#pragma once
// Fixtures of the export tests: small data files written with the program's data-file writer,
// and Python (csv, zipfile, openpyxl) as the independent reader of what the export wrote.

#include "core/ubQuvZipFile.h"
#include "core/ucQuvDateTime.h"
#include "export/uQuvExport.h"
#include "support/EventLoop.h"
#include "tools/datafile_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>
#include <sys/resource.h>

namespace quvtest {

struct ChannelFixture {
    QString name;
    QString unit;
    std::vector<std::pair<std::int64_t, float>> values;
    QString sn = QStringLiteral("4711");
    QString quvName = QStringLiteral("Logger A");
};

// Writes a data file with one channel per fixture (IDs 1, 2, ...).
inline void writeDataFile(const QString& path, const std::vector<ChannelFixture>& channels)
{
    quv::TQuvZipWriteFile file;
    file.OpenFile(path);
    std::uint32_t id = 1;
    for (const ChannelFixture& fixture : channels) {
        quv::TQuvZipChannel* channel = file.AddChannel(id);
        channel->SetName(fixture.name);
        channel->SetUnit(fixture.unit);
        channel->SetQuvName(fixture.quvName);
        channel->SetQuvSN(fixture.sn);
        for (const auto& [t, v] : fixture.values)
            channel->AddValue(t, v);
        ++id;
    }
    file.CloseFile();
}

constexpr std::int64_t kSecond = 1'000'000'000;

// ns since 2000 of a UTC calendar time.
inline std::int64_t utcNs(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return quv::DateTimeToNs2000(quv::EncodeDateTime(y, mo, d, h, mi, s, ms));
}

// Runs a Python script (inline source) with arguments; its standard output, failing the test on
// a non-zero exit.
inline QString runPython(const QString& script, const QStringList& args = {})
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + args);
    EXPECT_TRUE(python.waitForFinished(120000));
    const QString err = QString::fromUtf8(python.readAllStandardError());
    EXPECT_EQ(python.exitCode(), 0) << err.toStdString();
    return QString::fromUtf8(python.readAllStandardOutput());
}

// The rows of a CSV file as Python's csv module reads them (encoding utf-8-sig).
inline std::vector<QStringList> readCsv(const QString& path, const QString& delimiter)
{
    const QString out = runPython(QStringLiteral(
        "import csv, json, sys\n"
        "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
        "    print(json.dumps(list(csv.reader(f, delimiter=sys.argv[2], strict=True))))\n"),
        {path, delimiter});
    std::vector<QStringList> rows;
    for (const QJsonValue& row : QJsonDocument::fromJson(out.toUtf8()).array()) {
        QStringList cells;
        for (const QJsonValue& cell : row.toArray())
            cells << cell.toString();
        rows.push_back(cells);
    }
    return rows;
}

// The local wall times of sample times (ns since 2000 UTC) in a zone, as Python's zoneinfo gives
// them: "yyyy-mm-dd hh:nn:ss,zzz".
inline QStringList zoneinfoLocalTimes(const char* zone, const std::vector<std::int64_t>& ns)
{
    QJsonArray list;
    for (const std::int64_t t : ns)
        list.append(QString::number(t));
    const QString out = runPython(QStringLiteral(
        "import datetime, json, sys, zoneinfo\n"
        "zone = zoneinfo.ZoneInfo(sys.argv[1])\n"
        "base = datetime.datetime(2000, 1, 1, tzinfo=datetime.timezone.utc)\n"
        "for n in json.loads(sys.argv[2]):\n"
        "    t = (base + datetime.timedelta(microseconds=int(n) // 1000)).astimezone(zone)\n"
        "    print(t.strftime('%Y-%m-%d %H:%M:%S') + ',%03d' % (t.microsecond // 1000))\n"),
        {QString::fromLatin1(zone), QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact))});
    return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Every row of the workbook's only sheet as openpyxl reads it: per cell [value, data_type], with
// None as null. Also checks the sheet's name.
inline QJsonArray readXlsx(const QString& path)
{
    const QString out = runPython(QStringLiteral(
        "import json, sys, openpyxl\n"
        "wb = openpyxl.load_workbook(sys.argv[1])\n"
        "assert wb.sheetnames == ['Export'], wb.sheetnames\n"
        "ws = wb['Export']\n"
        "rows = []\n"
        "for r in range(1, ws.max_row + 1):\n"
        "    row = [c for c in ws[r]]\n"
        "    while row and row[-1].value is None: row.pop()\n"
        "    rows.append([[c.value, c.data_type] for c in row])\n"
        "print(json.dumps(rows))\n"),
        {path});
    return QJsonDocument::fromJson(out.toUtf8()).array();
}

// Runs a job synchronously and returns its error text.
inline QString runJob(quv::TQuvExportJob& job)
{
    QString error = QStringLiteral("<not finished>");
    job.setOnFinished([&](quv::TQuvExportJob*, const QString& e) { error = e; });
    job.Execute();
    return error;
}

inline quv::TQuvExportOptions optionsFor(quv::TQuvExportFormat format, const QString& outPath)
{
    quv::TQuvExportOptions o = format == quv::qefXLSX ? quv::TQuvExportOptions::CreateDefaultXLSX()
                                                      : quv::TQuvExportOptions::CreateDefaultCSV();
    o.OutputDirectory = QFileInfo(outPath).absolutePath();
    o.BaseFileName = outPath;
    return o;
}

// A job whose writers wait at a gate first, so that a test can act while the run is under way; a
// cancel request opens the gate too.
class GatedJob : public quv::TQuvExportJob {
public:
    using TQuvExportJob::TQuvExportJob;
    std::atomic<bool> gate{false};
    std::atomic<bool> entered{false};

protected:
    void ExportToCSV() override
    {
        waitAtGate();
        TQuvExportJob::ExportToCSV();
    }
    void ExportToXLSX() override
    {
        waitAtGate();
        TQuvExportJob::ExportToXLSX();
    }

private:
    void waitAtGate()
    {
        entered = true;
        while (!gate && !IsCancelRequested())
            QThread::msleep(1);
    }
};

// Starts the job on its worker and cancels it once the writer is under way; the completion's
// error text.
inline QString cancelMidway(GatedJob& job)
{
    QString error = QStringLiteral("<not finished>");
    bool finished = false;
    job.setOnFinished([&](quv::TQuvExportJob*, const QString& e) {
        error = e;
        finished = true;
    });
    job.ExecuteAsync();
    EXPECT_TRUE(spinUntil([&] { return job.entered.load(); }));
    job.CancelClick();
    EXPECT_TRUE(spinUntil([&] { return finished; }));
    return error;
}

// A file size limit stands in for a full disk while it lives: writes past it fail with EFBIG.
class ScopedFullDisk {
public:
    explicit ScopedFullDisk(rlim_t bytes) : FOldHandler(std::signal(SIGXFSZ, SIG_IGN))
    {
        getrlimit(RLIMIT_FSIZE, &FSaved);
        rlimit small = FSaved;
        small.rlim_cur = bytes;
        FActive = setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~ScopedFullDisk()
    {
        setrlimit(RLIMIT_FSIZE, &FSaved);
        std::signal(SIGXFSZ, FOldHandler);
    }
    ScopedFullDisk(const ScopedFullDisk&) = delete;
    ScopedFullDisk& operator=(const ScopedFullDisk&) = delete;
    bool active() const { return FActive; }

private:
    rlimit FSaved{};
    void (*FOldHandler)(int);
    bool FActive = false;
};

// Values once a second from t0.
inline std::vector<std::pair<std::int64_t, float>> rampValues(std::int64_t t0, int count)
{
    std::vector<std::pair<std::int64_t, float>> values;
    values.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        values.emplace_back(t0 + i * kSecond, static_cast<float>(i));
    return values;
}

// A channel whose stamps lie almost 2^64 ns apart (as a damaged page can make them), written by the
// independent writer: 1500 ns after the first, then 18,000,000,000 s after it.
inline void writeExtremeStamps(const QString& path)
{
    pyMake(path, R"({"channels": [{"n": 0, "desc": [["ChDescName", "T"], ["ChDescAmount", "3"],
        ["ChDescTmin", "-9000000000000000000"], ["ChDescTmax", "9000000000000000000"], ["ChDescBlocks", "1"]],
        "blocks": [[[-9000000000000000000, 1], [-8999999999999998500, 2], [9000000000000000000, 3]]]}]})");
}

inline QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace quvtest
