// Data files as they reach the program from disks and other people: the reader opens the bytes
// as a ".qrec", lists its channels and their ranges.
#include "FuzzInput.h"
#include "core/ubExceptions.h"
#include "core/ubQuvZipFileRead.h"

#include <QDir>
#include <QFile>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const QString path = QDir::temp().filePath(QStringLiteral("quvfuzz-%1.qrec").arg(::getpid()));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    try {
        quv::TQuvZipReadFile reader;
        if (reader.OpenFile(path)) {
            reader.ReadChannels();
            std::int64_t amount = 0, tmin = 0, tmax = 0;
            reader.GetRangeInfo(amount, tmin, tmax);
            reader.BeginReadout();
        }
    } catch (const quv::EQuv&) {
    }
    return 0;
}
