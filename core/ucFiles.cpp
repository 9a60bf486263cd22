/*
 * Finds and creates the per-user folders, builds file names and takes paths apart. The folder
 * getters share folderBelow, so asking for a folder also creates it, and an empty result has to be
 * checked before a file name is joined to it. The path helpers work on the text alone and accept
 * both slash and backslash on any platform.
 */
#include "core/ucFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace quv {

namespace {

// The system's base folder joined with a subfolder, created with its parents.
QString folderBelow(QStandardPaths::StandardLocation location, const QString& subPath)
{
    const QString base = QStandardPaths::writableLocation(location);
    // Joining to an empty base would give a relative path and create the folder below the current
    // directory.
    if (base.isEmpty())
        return QString();
    const QString folder = QDir(base).filePath(subPath);
    if (!ForceDirectories(folder))
        return QString();
    return IncludeTrailingPathDelimiter(QDir::cleanPath(folder));
}

bool isDelimiter(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

int lastDelimiter(const QString& path)
{
    for (int i = static_cast<int>(path.size()) - 1; i >= 0; --i) {
        if (isDelimiter(path.at(i)))
            return i;
    }
    // With -1, the callers' "+ 1" gives 0: no folder part, and the whole text as the name.
    return -1;
}

} // namespace

QString GetAppDataFolder()
{
    return folderBelow(QStandardPaths::GenericDataLocation, QStringLiteral("Quvanta/Quvora"));
}

QString DefaultDataFolder()
{
    return folderBelow(QStandardPaths::DocumentsLocation, QStringLiteral("Quvora/data"));
}

QString GetExportFolder()
{
    return folderBelow(QStandardPaths::DocumentsLocation, QStringLiteral("Quvora/export"));
}

QString GetLoggerConfigFolder()
{
    return folderBelow(QStandardPaths::DocumentsLocation, QStringLiteral("Quvora/logger-config"));
}

QString UniqueFileName(const QString& base, const QString& extension)
{
    QString name = base + extension;
    // If report.csv and report_1.csv exist, the result is report_2.csv. A folder of that name
    // counts as taken too. Nothing is created, so the name is not reserved for the caller.
    for (int n = 1; QFileInfo::exists(name); ++n)
        name = base + QLatin1Char('_') + QString::number(n) + extension;
    return name;
}

QString SerialTimeFileName(const QString& prefix, std::uint32_t serial, const QString& middle,
                           TDateTime time)
{
    // The date and time parts have fixed widths with the largest unit first, so names with the
    // same prefix, serial and middle sort by time.
    return prefix + QString::number(serial) + middle + QLatin1Char('_')
        + DateOf(time).toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('_')
        + TimeOf(time).toString(QStringLiteral("HHmmss"));
}

bool FileExists(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

bool DirectoryExists(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

QString IncludeTrailingPathDelimiter(const QString& path)
{
    if (!path.isEmpty() && isDelimiter(path.back()))
        return path;
    return path + QLatin1Char('/');
}

QString ExcludeTrailingPathDelimiter(const QString& path)
{
    QString result = path;
    // A path of one character is left alone, so the root "/" does not become empty.
    if (result.size() > 1 && isDelimiter(result.back()))
        result.chop(1);
    return result;
}

QString ExtractFilePath(const QString& path)
{
    return path.left(lastDelimiter(path) + 1);
}

QString ExtractFileName(const QString& path)
{
    return path.mid(lastDelimiter(path) + 1);
}

QString ExtractFileExt(const QString& path)
{
    // The dot is sought in the name alone, so "v1.2/readme" has no extension; "a.tar.gz" gives
    // ".gz".
    const QString name = ExtractFileName(path);
    const int dot = static_cast<int>(name.lastIndexOf(QLatin1Char('.')));
    return dot < 0 ? QString() : name.mid(dot);
}

QString ExtractFileExtNoDot(const QString& path)
{
    return ExtractFileExt(path).mid(1);
}

bool ForceDirectories(const QString& path)
{
    if (path.isEmpty())
        return false;
    // mkpath also succeeds when the folder already exists, so repeated calls do no harm.
    return QDir().mkpath(path);
}

} // namespace quv
