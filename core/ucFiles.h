#pragma once
// The program's per-user folders, unique and serial-and-time file names, and path helpers.
// Folders are returned with a trailing "/" (created with all missing parents), or empty when the
// system does not know the base folder or the folder cannot be created.

#include "core/ucQuvDateTime.h"

#include <QString>
#include <cstdint>

namespace quv {

// Local application data + "Quvanta/Quvora": settings file, data files cache, report templates.
QString GetAppDataFolder();
// Documents + "Quvora/data": the data folder when none is configured; readout target.
QString DefaultDataFolder();
// Documents + "Quvora/export".
QString GetExportFolder();
// Documents + "Quvora/logger-config": configuration files and setup reports.
QString GetLoggerConfigFolder();

// base + extension when no such file exists, else base + "_" + n + extension with the smallest
// free n = 1, 2, ...
QString UniqueFileName(const QString& base, const QString& extension);
// prefix + serial + middle + "_" + time as yyyymmdd_hhnnss: "SN123456_20250131_142501".
QString SerialTimeFileName(const QString& prefix, std::uint32_t serial, const QString& middle,
                           TDateTime time);

bool FileExists(const QString& path);
bool DirectoryExists(const QString& path);
QString IncludeTrailingPathDelimiter(const QString& path);
QString ExcludeTrailingPathDelimiter(const QString& path);
// The folder part with a trailing delimiter ("" for a bare name).
QString ExtractFilePath(const QString& path);
QString ExtractFileName(const QString& path);
// ".qrec" (with the point; empty when there is none).
QString ExtractFileExt(const QString& path);
// "qrec" (without the point).
QString ExtractFileExtNoDot(const QString& path);
bool ForceDirectories(const QString& path);

} // namespace quv
