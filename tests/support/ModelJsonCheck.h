#pragma once
// Runs the independent Python check of a model list text against the expected members
// (tests/tools/model_json_check.py); returns its verdict, "ok" when the text matches.

#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace quvtest {

inline QString pythonCheck(const QString& listText, const QByteArray& expected)
{
    QTemporaryDir dir;
    const QString listFile = dir.filePath("list.json");
    const QString expectFile = dir.filePath("expect.json");
    QFile a(listFile), b(expectFile);
    if (!a.open(QIODevice::WriteOnly) || !b.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write the fixture");
    a.write(listText.toUtf8());
    b.write(expected);
    a.close();
    b.close();
    const QString tool = qEnvironmentVariable("QUV_TEST_SOURCE_DIR") + "/tests/tools/model_json_check.py";
    QProcess p;
    p.start("/usr/bin/python3", {tool, listFile, expectFile});
    if (!p.waitForFinished(30000))
        return QStringLiteral("python did not finish");
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
}

} // namespace quvtest
