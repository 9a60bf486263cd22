#pragma once
// Shared by the configuration-file tests: Python's reading of a configuration file
// (tests/tools/configfile_check.py: base64, zlib.crc32, configparser, json) and small helpers.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace quvtest {

inline QString configChecker()
{
    return qEnvironmentVariable("QUV_TEST_SOURCE_DIR") + QStringLiteral("/tests/tools/configfile_check.py");
}

inline QByteArray runConfigChecker(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{configChecker()} + args);
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

// What Python reads of a configuration file.
struct PyConfig {
    QJsonObject report;

    bool crcOk() const { return report.value("crc_ok").toBool(); }
    QString mode() const { return report.value("mode").toString(); }
    QStringList sections() const
    {
        QStringList names;
        for (const auto& s : report.value("sections").toArray())
            names << s.toArray().at(0).toString();
        return names;
    }
    // The keys of a section in file order.
    QStringList keys(const QString& section) const
    {
        QStringList out;
        for (const auto& s : report.value("sections").toArray())
            if (s.toArray().at(0).toString() == section)
                for (const auto& kv : s.toArray().at(1).toArray())
                    out << kv.toArray().at(0).toString();
        return out;
    }
    QString value(const QString& section, const QString& key) const
    {
        for (const auto& s : report.value("sections").toArray())
            if (s.toArray().at(0).toString() == section)
                for (const auto& kv : s.toArray().at(1).toArray())
                    if (kv.toArray().at(0).toString() == key)
                        return kv.toArray().at(1).toString();
        return QStringLiteral("<missing>");
    }
    // The items of a list value, each parsed by json.loads.
    QJsonArray list(const QString& section, const QString& key) const
    {
        return report.value("lists").toObject().value(section + QLatin1Char('/') + key).toArray();
    }
};

inline PyConfig readConfigWithPython(const QString& file)
{
    return PyConfig{QJsonDocument::fromJson(runConfigChecker({QStringLiteral("dump"), file})).object()};
}

// Packs an INI text into a container with Python.
inline void makeConfigWithPython(const QString& file, const QByteArray& ini, bool badCrc = false)
{
    const QString iniFile = file + QStringLiteral(".source");
    QFile f(iniFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ini);
    f.close();
    runConfigChecker({badCrc ? QStringLiteral("make-bad") : QStringLiteral("make"), file, iniFile});
    QFile::remove(iniFile);
}

} // namespace quvtest
