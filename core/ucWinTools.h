#pragma once
// The version of the program's executable. The version is the one compiled in (QUVORA_VERSION,
// "major.minor.release"); the file name is accepted for the callers' sake, and every caller asks
// for the program's own executable.

#include <QString>
#include <cstdint>

namespace quv {

struct TFileVersionParts {
    std::uint16_t major = 0;
    std::uint16_t minor = 0;
    std::uint16_t release = 0;
};

TFileVersionParts GetFileVersionParts(const QString& fileName);
// major.minor.release with minor and release at least two digits: 1.2.3 gives "1.02.03".
QString GetFileVersionText(const QString& fileName);
// The same formatting for given parts.
QString FileVersionText(const TFileVersionParts& parts);
// Parts of a "major.minor.release" text; missing or unreadable parts are 0.
TFileVersionParts ParseVersionParts(const QString& text);

} // namespace quv
