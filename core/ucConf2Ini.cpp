/*
 * Turns INI bytes into a checksummed container and back, and adds quoting and a Windows-1252
 * fallback to the plain INI class. Encoding reads the INI file whole, wraps its Base64 text,
 * appends the checksum and hands the result to the owner-only writer. Decoding runs the other way
 * and hands out bytes only once the checksum over the decoded INI bytes agrees. Those bytes then
 * go through TQUVIniFile::setBytes, which picks the character set before the text is parsed into
 * lines.
 */
#include "core/ucConf2Ini.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QStringDecoder>
#include <array>
#include <zlib.h>

namespace quv {
namespace {

constexpr qsizetype kLineLength = 76;
constexpr qsizetype kChecksumSize = 4;
constexpr qint64 kCrcBlock = 65521;

// Windows-1252 at 0x80..0x9F; 0 where the code page assigns nothing.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

QByteArray wrapLines(const QByteArray& base64)
{
    QByteArray out;
    // Room for the breaks as well: 200 characters give lines of 76, 76 and 48 with two breaks, and
    // 200 + 2 * 2 = 204 bytes are reserved.
    out.reserve(base64.size() + base64.size() / kLineLength * 2);
    for (qsizetype i = 0; i < base64.size(); i += kLineLength) {
        if (i > 0)
            out += "\r\n";
        out += base64.mid(i, kLineLength);
    }
    return out;
}

bool quoted(const QString& value)
{
    // The length test keeps a lone quote character from counting as both the opening and the
    // closing one.
    return value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"'));
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

std::uint32_t Crc32(QByteArrayView bytes)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    const auto* data = reinterpret_cast<const Bytef*>(bytes.data());
    qsizetype left = bytes.size();
    while (left > 0) {
        // zlib takes the length as a 32-bit uInt, so larger input is fed in pieces of at most 1
        // GiB, each continuing from the checksum so far.
        const auto chunk = static_cast<uInt>(std::min<qsizetype>(left, 1 << 30));
        crc = crc32(crc, data, chunk);
        data += chunk;
        left -= chunk;
    }
    return static_cast<std::uint32_t>(crc);
}

// A result of 0 does not prove that opening failed, since an empty file has the checksum 0 too.
std::uint32_t FileCrc32(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    uLong crc = crc32(0L, Z_NULL, 0);
    while (!file.atEnd()) {
        const QByteArray block = file.read(kCrcBlock);
        // atEnd() can stay false after a failed read; leaving on an empty block keeps the loop
        // from running forever.
        if (block.isEmpty())
            break;
        crc = crc32(crc, reinterpret_cast<const Bytef*>(block.constData()), static_cast<uInt>(block.size()));
    }
    return static_cast<std::uint32_t>(crc);
}

QByteArray EncodeConfigBytes(const QByteArray& ini)
{
    QByteArray out = wrapLines(ini.toBase64());
    const std::uint32_t crc = Crc32(ini);
    // Lowest byte first, whatever the byte order of the machine: 0xCBF43926 is appended as 26 39
    // F4 CB.
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((crc >> (8 * i)) & 0xFF);
    return out;
}

std::optional<QByteArray> DecodeConfigBytes(const QByteArray& container)
{
    if (container.size() < kChecksumSize)
        return std::nullopt;
    // The checksum is cut off before the line breaks are removed, because its raw bytes may
    // themselves be 0x0D or 0x0A. The breaks have to go because the strict decoding below rejects
    // any character outside the Base64 alphabet.
    QByteArray text = container.left(container.size() - kChecksumSize);
    text.replace("\r", "").replace("\n", "");
    const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    const qsizetype at = container.size() - kChecksumSize;
    // The step through unsigned char prevents sign extension: a signed 0xF4 would widen to
    // 0xFFFFFFF4 and its set bits would spoil the higher bytes in the OR.
    const auto byte = [&](int i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(container[at + i])); };
    const std::uint32_t stored = byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
    if (stored != Crc32(*decoded))
        return std::nullopt;
    return *decoded;
}

bool WriteOwnerOnlyFile(const QString& path, const QByteArray& bytes, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        setError(error, file.errorString());
        return false;
    }
    // Set on the temporary file before anything is written to it.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        file.cancelWriting();
        setError(error, QStringLiteral("cannot make the file owner-only"));
        return false;
    }
    // commit() is reached only after a complete write; on a short write the temporary file is
    // discarded when the QSaveFile goes out of scope.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        setError(error, file.errorString());
        return false;
    }
    return true;
}

QString ReplaceFileExt(const QString& fileName, const QString& extension)
{
    // Only the part after the last dot is exchanged: "logger.v2.ini" with ".quvcfgt2" becomes
    // "logger.v2.quvcfgt2". The extra 1 removes the dot, which suffix() does not include.
    const QString suffix = QFileInfo(fileName).suffix();
    const QString base = suffix.isEmpty() ? fileName : fileName.left(fileName.size() - suffix.size() - 1);
    return base + extension;
}

bool EncodeConfigFile(const QString& iniFileName, const QString& extension, QString* error)
{
    const QString target = ReplaceFileExt(iniFileName, extension);
    // Absolute paths are compared so that a relative and a full spelling of one location count as
    // the same.
    if (QFileInfo(target).absoluteFilePath() == QFileInfo(iniFileName).absoluteFilePath()) {
        setError(error, QStringLiteral("the container would replace its own INI file"));
        return false;
    }
    QFile ini(iniFileName);
    if (!ini.open(QIODevice::ReadOnly)) {
        setError(error, ini.errorString());
        return false;
    }
    const QByteArray bytes = ini.readAll();
    return WriteOwnerOnlyFile(target, EncodeConfigBytes(bytes), error);
}

bool DecodeConfigFile(const QString& fileName, QByteArray& ini, QString* error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, file.errorString());
        return false;
    }
    const std::optional<QByteArray> decoded = DecodeConfigBytes(file.readAll());
    if (!decoded) {
        setError(error, QStringLiteral("the file is damaged or no configuration file"));
        return false;
    }
    ini = *decoded;
    return true;
}

// ---------------------------------------------------------------------------------------------
QString DecodeWindows1252(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // 0 means "no entry" and lets the byte stand for itself: 0x80 gives U+20AC, while 0x81
        // (unassigned) and 0xE9 (outside the table) give U+0081 and U+00E9.
        const char16_t high = b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : 0;
        text += QChar(high ? high : static_cast<char16_t>(b));
    }
    return text;
}

void TQUVIniFile::setBytes(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    // The choice covers the whole text: one invalid UTF-8 sequence makes all of it read as
    // Windows-1252.
    setText(utf8.hasError() ? DecodeWindows1252(bytes) : text);
}

QString TQUVIniFile::ReadString(const QString& section, const QString& key, const QString& fallback) const
{
    const std::optional<QString> v = value(section, key);
    if (!v)
        return fallback;
    // Exactly one pair of quotes comes off, matching the one pair WriteString adds.
    return quoted(*v) ? v->mid(1, v->size() - 2) : *v;
}

void TQUVIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    // The base class trims values, so outer blanks survive only inside quotes. A value that
    // already has quotes gets a second pair, otherwise ReadString would strip its own: "abc" is
    // stored as ""abc"" and reads back as "abc".
    const bool needsQuotes = value != value.trimmed() || quoted(value);
    writeString(section, key, needsQuotes ? QLatin1Char('"') + value + QLatin1Char('"') : value);
}

void TQUVIniFile::WriteFloat(const QString& section, const QString& key, double value)
{
    // 0.1 is stored as "0.1", where the base class's writeFloat, with its 17 digits, stores
    // 0.10000000000000001.
    writeString(section, key, QString::number(value, 'g', QLocale::FloatingPointShortest));
}

} // namespace quv
