// Data files as they reach the program from disks and other people: the reader opens the bytes
// as a ".qrec", lists its channels and their ranges, walks each block index, seeks into it as a
// ranged load does and reads every value.
#include "FuzzInput.h"
#include "core/ubExceptions.h"
#include "core/ubQuvZipFileRead.h"

#include <QDir>
#include <QFile>
#include <limits>
#include <unistd.h>

namespace {

void readChannel(quv::TQuvZipChannel& channel, std::size_t size)
{
    quv::TQuvZipChannelDataInfo info;
    std::int64_t middle = 0;
    if (channel.BeginReadoutDataInfo())
        while (channel.GetNextDataInfo(info))
            middle = info.Tmin / 2 + info.Tmax / 2;
    channel.BeginReadout();
    // A seek by the input's own times, and one to the first block.
    channel.SeekReadout(size % 2 ? middle : std::numeric_limits<std::int64_t>::min());
    std::int64_t time = 0;
    float value = 0;
    bool newBlock = false;
    while (channel.GetNextValue(time, value, newBlock)) {
    }
    channel.BeginReadout();
    channel.SetReadoutTime(middle);
}

} // namespace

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
            for (const auto& channel : reader.Channels())
                readChannel(*channel, size);
        }
    } catch (const quv::EQuv&) {
    }
    return 0;
}
