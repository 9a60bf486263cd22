#pragma once
// Fixtures of the data files cache tests: data files written by the independent Python writer,
// the sqlite3 command-line shell as the cache's independent reader, and the quvcache tool.

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

#include "core/uApplicationSettings.h"
#include "core/ucQuvDlg.h"

namespace quvtest {

inline QString sourceDir()
{
    const QString root = qEnvironmentVariable("QUV_TEST_SOURCE_DIR");
    return root.isEmpty() ? QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../..") : root;
}

inline QString binaryDir()
{
    return qEnvironmentVariable("QUV_TEST_BINARY_DIR");
}

struct ProcessResult {
    int exitCode = -1;
    QString out;
    QString err;
};

inline ProcessResult runProcess(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    ProcessResult r;
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("timed out: ") + program;
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// The sqlite3 shell's answer to the statements (one per argument), lines joined by "\n".
inline QString sqlite(const QString& db, const QStringList& statements)
{
    const ProcessResult r = runProcess(QStringLiteral("sqlite3"), QStringList{db} + statements);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return r.out.trimmed();
}

inline ProcessResult quvcache(const QStringList& args)
{
    return runProcess(binaryDir() + QStringLiteral("/tests/quvcache"), args);
}

// One channel of a fixture: description pairs and its values as (ns since 2000, value) blocks.
struct FixtureChannel {
    int n = 0;
    QStringList desc; // name, value, name, value, ...
    QList<QList<QPair<qint64, double>>> blocks;
};

// The description of a channel with a value count and a range over its values.
inline QStringList rangedDesc(const QString& name, const QString& unit, qint64 count, qint64 tmin, qint64 tmax,
                              const QString& sn = QStringLiteral("1001"), const QString& logger = QStringLiteral("Logger"),
                              const QString& model = QStringLiteral("QUV model 0x6601"))
{
    return {QStringLiteral("ChDescName"), name, QStringLiteral("ChDescUnit"), unit, QStringLiteral("ChDescQuvSN"), sn,
            QStringLiteral("ChDescQuvName"), logger, QStringLiteral("ChDescQuvModel"), model,
            QStringLiteral("ChDescAmount"), QString::number(count), QStringLiteral("ChDescTmin"), QString::number(tmin),
            QStringLiteral("ChDescTmax"), QString::number(tmax)};
}

// Writes a data file with the independent writer.
inline void makeDataFile(const QString& path, const QList<FixtureChannel>& channels)
{
    QJsonArray chans;
    for (const FixtureChannel& c : channels) {
        QJsonArray desc;
        for (int i = 0; i + 1 < c.desc.size(); i += 2)
            desc.append(QJsonArray{c.desc[i], c.desc[i + 1]});
        QJsonArray blocks;
        for (const auto& block : c.blocks) {
            QJsonArray values;
            for (const auto& [t, v] : block)
                values.append(QJsonArray{t, v});
            blocks.append(values);
        }
        if (blocks.isEmpty())
            blocks.append(QJsonArray{QJsonArray{0, 0.0}});
        chans.append(QJsonObject{{QStringLiteral("n"), c.n}, {QStringLiteral("desc"), desc}, {QStringLiteral("blocks"), blocks}});
    }
    const QString spec = path + QStringLiteral(".json");
    QFile f(spec);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QJsonDocument(QJsonObject{{QStringLiteral("channels"), chans}}).toJson());
    f.close();
    const ProcessResult r = runProcess(QStringLiteral("/usr/bin/python3"),
        {sourceDir() + QStringLiteral("/tests/tools/datafile_check.py"), QStringLiteral("make"), path, spec});
    QFile::remove(spec);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
}

// A data file with one ranged channel of n values, one per second from start (ns since 2000).
inline void makeSimpleDataFile(const QString& path, const QString& channel = QStringLiteral("T1"), qint64 start = 0,
                               int n = 3, const QString& sn = QStringLiteral("1001"))
{
    FixtureChannel c;
    QList<QPair<qint64, double>> block;
    for (int i = 0; i < n; ++i)
        block.append({start + i * 1'000'000'000LL, double(i)});
    c.blocks.append(block);
    c.desc = rangedDesc(channel, QStringLiteral("°C"), n, start, start + (n - 1) * 1'000'000'000LL, sn);
    makeDataFile(path, {c});
}

} // namespace quvtest

// The settings in a file of their own and a dialog service that records and answers from a
// script, for one test.
class ScriptedSession {
public:
    explicit ScriptedSession(const QString& iniPath)
    {
        quv::AppSettings = quv::TBaseApplicationSettings::create<quv::TApplicationSettings>(iniPath);
        auto scripted = std::make_unique<quv::TScriptedQuvDlgPresenter>();
        dlg = scripted.get();
        old_ = quv::QuvDlg().setPresenter(std::move(scripted));
    }
    ~ScriptedSession()
    {
        quv::QuvDlg().setPresenter(std::move(old_));
        quv::AppSettings.reset();
    }
    ScriptedSession(const ScriptedSession&) = delete;
    ScriptedSession& operator=(const ScriptedSession&) = delete;

    quv::TScriptedQuvDlgPresenter* dlg = nullptr;

private:
    std::unique_ptr<quv::TQuvDlgPresenter> old_;
};

// Readable QString failures.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE
