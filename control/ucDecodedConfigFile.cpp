/*
 * Unwraps a container in memory, checks it, and only then writes the plain bytes to disk, so a
 * damaged container never gets as far as a temporary file. decode() drops the previous result
 * first and takes over the new file as its last step, which leaves fileName() empty after a
 * failure.
 */
#include "control/ucDecodedConfigFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <zlib.h>

namespace quv {
namespace {

// A configuration holds a few hundred keys; anything far larger is not one of ours.
constexpr qint64 kMaxContainerBytes = 16 * 1024 * 1024;

std::uint32_t crc32Of(const QByteArray& bytes)
{
    return static_cast<std::uint32_t>(
        ::crc32(0L, reinterpret_cast<const Bytef*>(bytes.constData()), static_cast<uInt>(bytes.size())));
}

std::uint32_t littleEndian32(const QByteArray& bytes, qsizetype at)
{
    std::uint32_t value = 0;
    // Runs from the highest byte down: 78 56 34 12 builds 0x12, 0x1234, 0x123456, then 0x12345678.
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<std::uint8_t>(bytes.at(at + i));
    return value;
}

} // namespace

TDecodedConfigFile::TDecodedConfigFile() = default;
TDecodedConfigFile::~TDecodedConfigFile() = default;

bool TDecodedConfigFile::decode(const QString& containerFile)
{
    FFile.reset();
    QFile container(containerFile);
    if (!container.open(QIODevice::ReadOnly) || container.size() > kMaxContainerBytes)
        return false;
    const QByteArray raw = container.readAll();
    if (raw.size() < 4)
        return false;
    QByteArray text = raw.left(raw.size() - 4);
    // Line breaks go only after the checksum is split off, whose raw bytes may themselves be 0x0D
    // or 0x0A; the strict decoding would stop at a break.
    text.replace("\r", "").replace("\n", "");
    const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || crc32Of(decoded.decoded) != littleEndian32(raw, raw.size() - 4))
        return false;

    auto file = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/quvora-config-XXXXXX.ini"));
    if (!file->open())
        return false;
    file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file->write(decoded.decoded) != decoded.decoded.size() || !file->flush())
        return false;
    file->close();
    FFile = std::move(file);
    return true;
}

QString TDecodedConfigFile::fileName() const
{
    return FFile ? FFile->fileName() : QString();
}

} // namespace quv
