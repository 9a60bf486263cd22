#pragma once
// Points every folder the program may touch into one temporary home before anything runs, so
// that no test reads or writes the real user's settings, registry configuration or documents.

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace quvtest {

inline QTemporaryDir& hermeticHome()
{
    static QTemporaryDir home;
    return home;
}

inline bool makeHermetic()
{
    const QString h = hermeticHome().path();
    qputenv("HOME", h.toUtf8());
    qputenv("XDG_CONFIG_HOME", (h + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (h + "/data").toUtf8());
    qputenv("XDG_CACHE_HOME", (h + "/cache").toUtf8());
    qputenv("XDG_DOCUMENTS_DIR", (h + "/Documents").toUtf8());
    QDir().mkpath(h + "/runtime");
    QFile::setPermissions(h + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", (h + "/runtime").toUtf8());
    QStandardPaths::setTestModeEnabled(true);
    return true;
}

inline const bool kHermetic = makeHermetic();

} // namespace quvtest
