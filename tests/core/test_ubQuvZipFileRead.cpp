// ctest-label: datafile
// The reader keeps one block's memory from block to block: a block that fails its check while it
// is read must leave nothing of itself behind to be handed out as values afterwards.

#include "core/ubExceptions.h"
#include "core/ubQuvZipFile.h"
#include "core/ubQuvZipFileRead.h"
#include "tools/datafile_fixture.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace quv;

// Our own file of two blocks, whose second block Python's zipfile stores unpacked with one byte
// changed after its checksum was taken: the bytes read whole, and the check fails at their end.
QString fileWithDamagedSecondBlock(const QTemporaryDir& dir)
{
    const QString own = dir.filePath(QStringLiteral("own.qrec"));
    TQuvZipWriteFile writer;
    writer.OpenFile(own);
    writer.AddChannel(0)->SetName(QStringLiteral("T"));
    for (int i = 0; i < kQuvZipBlockValues + 5; ++i)
        writer.AddChannelValue(0, std::int64_t(i) * 1000, float(i));
    writer.CloseFile();

    const QString damaged = dir.filePath(QStringLiteral("damaged.qrec"));
    quvtest::runTool(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"), QStringLiteral(R"PY(
import struct, sys, zipfile
src, dst = sys.argv[1:3]
block = 'CHANNELS\\CHANNEL_0\\ChData_1'
with zipfile.ZipFile(src) as zin, zipfile.ZipFile(dst, 'w', zipfile.ZIP_DEFLATED) as zout:
    for info in zin.infolist():
        stored = info.filename == block
        zout.writestr(info.filename, zin.read(info.filename),
                      compress_type=zipfile.ZIP_STORED if stored else zipfile.ZIP_DEFLATED)
with zipfile.ZipFile(dst) as z:
    offset = z.getinfo(block).header_offset
with open(dst, 'r+b') as f:
    f.seek(offset + 26)
    name, extra = struct.unpack('<HH', f.read(4))
    f.seek(offset + 30 + name + extra + 20)
    byte = f.read(1)
    f.seek(-1, 1)
    f.write(bytes([byte[0] ^ 0x40]))
)PY"),
                      own, damaged});
    return damaged;
}

TEST(DataFileReadDamage, FailedBlockLeavesNoValuesBehind)
{
    QTemporaryDir dir;
    const QString path = fileWithDamagedSecondBlock(dir);
    for (const bool byRecords : {false, true}) {
        SCOPED_TRACE(byRecords ? "records" : "values");
        TQuvZipReadFile reader;
        ASSERT_TRUE(reader.OpenFile(path));
        reader.ReadChannels();
        ASSERT_EQ(reader.Channels().size(), 1u);
        TQuvZipChannel& channel = *reader.Channels().front();
        reader.BeginReadout();
        std::int64_t t = 0;
        float v = 0;
        bool newBlock = false;
        std::span<const char> records;
        auto next = [&] { return byRecords ? channel.GetNextRecords(records) : channel.GetNextValue(t, v, newBlock); };
        int values = 0;
        if (byRecords) {
            ASSERT_TRUE(next());
            values = static_cast<int>(records.size() / kQuvZipValueSize);
        } else {
            while (values < kQuvZipBlockValues && next())
                ++values;
        }
        EXPECT_EQ(values, kQuvZipBlockValues);
        // Every further read meets the damage again; none returns what the failed read left.
        for (int attempt = 0; attempt < 3; ++attempt) {
            SCOPED_TRACE(attempt);
            bool handedOut = false;
            EXPECT_THROW(handedOut = next(), EQuv);
            EXPECT_FALSE(handedOut);
        }
    }
}

} // namespace
