#pragma once
// Logger configuration files on disk, and the INI class their text is read and written with.
//
// A configuration file is its INI text packed into a container: the Base64 text of the INI bytes
// (standard alphabet, "=" padding, lines of 76 characters joined by CR LF, no break after the
// last line), followed by the CRC-32 of the INI bytes (zlib's), least significant byte first.
// The families' extensions are ".quvcfgt2" and ".quvcfgn4".
//
// The plain INI text may hold a WLAN network key and a BLE password, so it is packed and
// unpacked in memory and never lands beside the user's file; every file written here is
// owner-only.

#include "core/ucIniFile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <optional>

namespace quv {

// The CRC-32 of ZIP and zlib ("123456789" gives 0xCBF43926).
std::uint32_t Crc32(QByteArrayView bytes);
// The CRC-32 of a file's bytes, read in blocks; 0 when the file cannot be opened.
std::uint32_t FileCrc32(const QString& fileName);

// The container of INI bytes.
QByteArray EncodeConfigBytes(const QByteArray& ini);
// The INI bytes of a container; empty when it is shorter than its checksum, its text is no
// Base64, or the checksum does not match. An empty container body decodes to an empty text.
std::optional<QByteArray> DecodeConfigBytes(const QByteArray& container);

// Writes the bytes owner-only under a temporary name in the target's folder and renames it over
// the target only when complete: a failure leaves an earlier file as it was. False with the
// system's error text when the file cannot be written.
bool WriteOwnerOnlyFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// The file name with its extension replaced by the given one (with its dot); a name without an
// extension gets it appended.
QString ReplaceFileExt(const QString& fileName, const QString& extension);

// Packs an INI file into a container of the same name with the given extension (with its dot).
// Refused, writing nothing, when that name is the INI file's own or the INI file does not exist.
bool EncodeConfigFile(const QString& iniFileName, const QString& extension, QString* error = nullptr);
// Unpacks a container in memory. False when the file is missing, unreadable, or damaged (ini is
// then left as it was).
bool DecodeConfigFile(const QString& fileName, QByteArray& ini, QString* error = nullptr);

// The INI text of a configuration file. Values are read whole, without a length limit. Written
// as UTF-8; read as UTF-8 when that is valid, else as Windows-1252 (files made on Windows).
// A value with blanks at either end, or in double quotes, is written in double quotes, and a
// value in double quotes reads without them, as the Windows profile functions do: network names
// and keys read back exactly as they were written.
class TQUVIniFile : public IniFile {
public:
    void setBytes(const QByteArray& bytes);
    QByteArray bytes() const { return text().toUtf8(); }

    QString ReadString(const QString& section, const QString& key, const QString& fallback) const;
    void WriteString(const QString& section, const QString& key, const QString& value);
    // Decimal point, general format, the fewest digits that read back to the same value.
    void WriteFloat(const QString& section, const QString& key, double value);
};

// Windows-1252 text of bytes (the five unassigned codes keep their Latin-1 meaning).
QString DecodeWindows1252(const QByteArray& bytes);

} // namespace quv
