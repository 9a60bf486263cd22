#pragma once
// Data files written and read by the independent Python tool (tests/tools/datafile_check.py),
// for tests that must not rest on the program's own writer or reader.

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace quvtest {

inline QString datafileToolPath()
{
    const QString root = qEnvironmentVariable("QUV_TEST_SOURCE_DIR");
    if (!root.isEmpty())
        return root + QStringLiteral("/tests/tools/datafile_check.py");
    return QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/datafile_check.py");
}

// Runs a program and returns its standard output; a failing run fails the test unless the exit
// code is asked for.
inline QByteArray runTool(const QString& program, const QStringList& args, int* exitCode = nullptr,
                          QByteArray* errors = nullptr)
{
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
    const QByteArray err = p.readAllStandardError();
    if (errors)
        *errors = err;
    if (exitCode)
        *exitCode = p.exitCode();
    else
        EXPECT_EQ(p.exitCode(), 0) << err.toStdString();
    return p.readAllStandardOutput();
}

inline QJsonObject pyDump(const QString& file)
{
    const QByteArray out =
        runTool(QStringLiteral("/usr/bin/python3"), {datafileToolPath(), QStringLiteral("dump"), file});
    return QJsonDocument::fromJson(out).object();
}

// Writes `file` from a JSON description (see datafile_check.py make).
inline void pyMake(const QString& file, const QByteArray& spec)
{
    QFile f(file + QStringLiteral(".json"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(spec);
    f.close();
    runTool(QStringLiteral("/usr/bin/python3"), {datafileToolPath(), QStringLiteral("make"), file, f.fileName()});
}

} // namespace quvtest
