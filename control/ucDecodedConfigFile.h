#pragma once
// The decoded INI text of a logger configuration file, held in a private temporary file for as
// long as a load needs it. The file is created owner-only (it may hold a WLAN key or a BLE
// password) and removed when the object goes: nothing is ever written beside the user's file.

#include <QString>
#include <memory>

class QTemporaryFile;

namespace quv {

class TDecodedConfigFile {
public:
    TDecodedConfigFile();
    ~TDecodedConfigFile();
    TDecodedConfigFile(const TDecodedConfigFile&) = delete;
    TDecodedConfigFile& operator=(const TDecodedConfigFile&) = delete;

    // Unwraps the container (Base64 text, then the CRC-32 of the decoded bytes, little-endian)
    // into the temporary file. False, with no file left, when the container is missing,
    // unreadable, too large, not Base64 or its checksum does not match.
    bool decode(const QString& containerFile);
    // The decoded INI file; empty before a successful decode.
    QString fileName() const;

private:
    std::unique_ptr<QTemporaryFile> FFile;
};

} // namespace quv
