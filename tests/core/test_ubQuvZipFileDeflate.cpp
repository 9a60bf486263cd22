// ctest-label: datafile
// The archive packs its entries itself and unpacks deflated ones whole: what it writes must be a
// clean ZIP to readers that share nothing with it, what they write must read back byte for byte,
// and a damaged entry must be a clear error that leaves nothing behind.

#include "core/ubExceptions.h"
#include "core/ubQuvZipFile.h"
#include "tools/datafile_fixture.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using namespace quv;
using quvtest::runTool;

// Independent checks and fixtures with Python's zipfile, zlib, bz2 and lzma.
//   check ZIP         JSON per entry: sha256, sizes, method, CRC and whether the local header,
//                     the central directory and the bytes themselves agree
//   make ZIP          entries of every kind Python writes; prints their sha256 by name
//   patch ZIP NAME FIELD VALUE   sets crc, size or comp_size of NAME in both headers
const char* const kPython = R"PY(
import hashlib, json, struct, sys, zipfile, zlib

def local_fields(raw, info):
    at = info.header_offset
    crc, comp, size, n, e = struct.unpack_from('<IIIHH', raw, at + 14)
    return at, crc, comp, size, at + 30 + n + e

def check(path):
    raw = open(path, 'rb').read()
    out = {}
    with zipfile.ZipFile(path) as z:
        out['testzip'] = z.testzip()
        for info in z.infolist():
            data = z.read(info)
            _, crc, comp, size, start = local_fields(raw, info)
            packed = raw[start:start + info.compress_size]
            d = zlib.decompressobj(-15)
            whole = d.decompress(packed) == data and d.eof and not d.unused_data
            out[info.filename] = {
                'sha256': hashlib.sha256(data).hexdigest(), 'size': info.file_size,
                'deflated': info.compress_type == zipfile.ZIP_DEFLATED,
                'crc_right': info.CRC == zlib.crc32(data),
                'local_agrees': (crc, comp, size) == (info.CRC, info.compress_size, info.file_size),
                'stream_exact': whole}
    print(json.dumps(out))

def content(n, seed):
    # Sensor-like: slowly changing little-endian records.
    return b''.join(struct.pack('<qf', 10**15 + i * 1953, 20 + ((i * seed) % 17) / 100) for i in range(n))

def make(path):
    entries = [
        ('deflated', zipfile.ZIP_DEFLATED, 6, content(10000, 3)),
        ('deflated fast', zipfile.ZIP_DEFLATED, 1, content(3000, 5)),
        ('deflated best', zipfile.ZIP_DEFLATED, 9, content(3000, 7)),
        ('deflated empty', zipfile.ZIP_DEFLATED, 6, b''),
        ('stored', zipfile.ZIP_STORED, None, content(2000, 11)),
        ('bzip2', zipfile.ZIP_BZIP2, 9, content(2000, 13)),
        ('lzma', zipfile.ZIP_LZMA, None, content(2000, 17)),
    ]
    with zipfile.ZipFile(path, 'w') as z:
        for name, method, level, data in entries:
            z.writestr(name, data, compress_type=method, compresslevel=level)
    print(json.dumps({name: hashlib.sha256(data).hexdigest() for name, _, _, data in entries}))

def patch(path, name, field, value):
    raw = bytearray(open(path, 'rb').read())
    with zipfile.ZipFile(path) as z:
        info = z.getinfo(name)
    local = info.header_offset
    central = raw.find(b'PK\x01\x02')
    while True:
        n = struct.unpack_from('<H', raw, central + 28)[0]
        if raw[central + 46:central + 46 + n].decode() == name:
            break
        central = raw.find(b'PK\x01\x02', central + 4)
    at = {'crc': 0, 'comp_size': 4, 'size': 8}[field]
    struct.pack_into('<I', raw, local + 14 + at, int(value))
    struct.pack_into('<I', raw, central + 16 + at, int(value))
    open(path, 'wb').write(raw)

{'check': lambda: check(sys.argv[2]), 'make': lambda: make(sys.argv[2]),
 'patch': lambda: patch(*sys.argv[2:6])}[sys.argv[1]]()
)PY";

QByteArray python(const QStringList& args)
{
    return runTool(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), QString::fromUtf8(kPython)} + args);
}

QString sha256(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Entries as the data file has them and the extremes around them: nothing, one byte, noise that
// deflate cannot shrink (its stream is longer than the bytes), a long repetitive run, and blocks
// of records, enough of them (some 5 MB) for the archive to pack them on several threads.
std::vector<std::pair<QString, QByteArray>> writtenEntries()
{
    std::mt19937 rng(11);
    QByteArray noise(kQuvZipBlockBytes, Qt::Uninitialized);
    for (char& c : noise)
        c = static_cast<char>(rng());
    std::vector<std::pair<QString, QByteArray>> entries = {
        {QStringLiteral("empty"), QByteArray()},
        {QStringLiteral("one"), QByteArray("x")},
        {QStringLiteral("CHANNELS\\CHANNEL_0\\noise"), noise},
        {QStringLiteral("long"), QByteArray("0123456789abcdef").repeated(200000)},
    };
    double v = 20;
    std::normal_distribution<double> step(0, 0.01);
    for (int k = 0; k < 40; ++k) {
        QByteArray records;
        for (int i = 0; i < kQuvZipBlockValues; ++i) {
            char b[kQuvZipValueSize];
            v += step(rng);
            qToLittleEndian<std::int64_t>(700'000'000'000'000'000LL + std::int64_t(k * kQuvZipBlockValues + i) * 1'953'000, b);
            qToLittleEndian<float>(float(std::round(v * 100) / 100), b + 8);
            records.append(b, sizeof b);
        }
        entries.emplace_back(QStringLiteral("CHANNELS\\CHANNEL_1\\ChData_%1").arg(k), records);
    }
    return entries;
}

TEST(ZipArchivePacked, WrittenEntriesAreCleanToOtherReadersAndReadBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("packed.zip"));
    const auto entries = writtenEntries();
    {
        auto archive = ZipArchive::create(path);
        for (const auto& [name, bytes] : entries)
            archive->addEntry(name, bytes);
        archive->commit();
    }

    const QJsonObject found = QJsonDocument::fromJson(python({QStringLiteral("check"), path})).object();
    EXPECT_TRUE(found[QStringLiteral("testzip")].isNull());
    for (const auto& [name, bytes] : entries) {
        SCOPED_TRACE(name.toStdString());
        const QJsonObject e = found[name].toObject();
        ASSERT_FALSE(e.isEmpty());
        EXPECT_EQ(e[QStringLiteral("sha256")].toString(), sha256(bytes));
        EXPECT_EQ(e[QStringLiteral("size")].toInteger(), bytes.size());
        EXPECT_TRUE(e[QStringLiteral("deflated")].toBool());
        EXPECT_TRUE(e[QStringLiteral("crc_right")].toBool());
        EXPECT_TRUE(e[QStringLiteral("local_agrees")].toBool());
        EXPECT_TRUE(e[QStringLiteral("stream_exact")].toBool());
    }
    int code = -1;
    const QString out = QString::fromLocal8Bit(runTool(QStringLiteral("unzip"), {QStringLiteral("-t"), path}, &code));
    EXPECT_TRUE(out.contains(QStringLiteral("No errors detected"))) << out.toStdString();
    EXPECT_LE(code, 1);  // 1: the backslashes in names draw a warning

    // Read back in turn through one reused buffer, larger entries before smaller ones.
    auto reader = ZipArchive::openRead(path);
    QByteArray got;
    for (const auto& [name, bytes] : entries) {
        reader->readEntryInto(name, bytes.size(), got);
        EXPECT_EQ(got, bytes) << name.toStdString();
    }
}

TEST(ZipArchivePacked, EntriesOfEveryMethodFromPythonReadBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("foreign.zip"));
    const QJsonObject expected = QJsonDocument::fromJson(python({QStringLiteral("make"), path})).object();
    ASSERT_EQ(expected.size(), 7);
    auto reader = ZipArchive::openRead(path);
    QByteArray got;
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        if (it.key() == QStringLiteral("lzma"))
            continue;  // this libzip cannot unpack it: an error, below
        reader->readEntryInto(it.key(), 1 << 20, got);
        EXPECT_EQ(sha256(got), it.value().toString());
    }
}

TEST(ZipArchivePacked, DamagedEntriesAreClearErrorsThatLeaveNothing)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.zip"));
    const QJsonObject sums = QJsonDocument::fromJson(python({QStringLiteral("make"), source})).object();
    const qint64 size = 10000 * kQuvZipValueSize;  // of "deflated"
    struct Case {
        const char* name;
        const char* entry;
        const char* field;  // patched in both headers; none: the stream's first byte; "": nothing
        qint64 value;
        const char* error;  // part of the message; none: the entry reads right all the same
    };
    const Case cases[] = {
        {"damaged stream", "deflated", nullptr, 0, "Compressed data invalid"},
        {"wrong CRC", "deflated", "crc", 12345, "CRC error"},
        {"unpacks to more than stated", "deflated", "size", size - 1, "does not match its stated size"},
        {"unpacks to less than stated", "deflated", "size", size + 1, "does not match its stated size"},
        {"stored with a wrong CRC", "stored", "crc", 12345, "CRC error"},
        // Bytes after the stream's end belong to no one and are ignored, packed whole or streamed.
        {"packed size with slack", "deflated empty", "comp_size", 500, nullptr},
        {"packed size past the bound", "deflated empty", "comp_size", 1500, nullptr},
        {"packed size beyond the file", "deflated", "comp_size", 200000, "entry \"deflated\""},
        // Streamed, only what the stream needs is read: nothing is held for the stated size.
        {"packed size far beyond the file", "deflated empty", "comp_size", 0x7FFFFFFF, nullptr},
        {"a method libzip lacks", "lzma", "", 0, "entry \"lzma\": Compression method not supported"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".zip"));
        ASSERT_TRUE(QFile::copy(source, path));
        const QString entry = QString::fromLatin1(c.entry);
        if (c.field && *c.field) {
            python({QStringLiteral("patch"), path, entry, QString::fromLatin1(c.field), QString::number(c.value)});
        } else if (!c.field) {
            // A first block of the reserved type: no reader can take it for deflate.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            const QByteArray all = f.readAll();
            qsizetype at = all.indexOf("PK\x03\x04");
            while (all.mid(at + 30, entry.size()) != entry.toLatin1())
                at = all.indexOf("PK\x03\x04", at + 4);
            const int nameLength = qFromLittleEndian<std::uint16_t>(all.constData() + at + 26);
            const int extraLength = qFromLittleEndian<std::uint16_t>(all.constData() + at + 28);
            f.seek(at + 30 + nameLength + extraLength);
            f.write("\x07", 1);
        }

        QByteArray got("left over");
        QString error;
        try {
            auto reader = ZipArchive::openRead(path);
            try {
                reader->readEntryInto(entry, 1 << 20, got);
            } catch (const EQuv& e) {
                error = e.message();
                EXPECT_TRUE(got.isEmpty());
                // The archive reads on after the error.
                reader->readEntryInto(QStringLiteral("deflated best"), 1 << 20, got);
                EXPECT_EQ(sha256(got), sums[QStringLiteral("deflated best")].toString());
            }
        } catch (const EQuv& e) {
            error = e.message();
        }
        if (!c.error) {
            EXPECT_EQ(error, QString());
            EXPECT_EQ(sha256(got), sums[entry].toString());
            continue;
        }
        EXPECT_TRUE(error.contains(path)) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.error))) << error.toStdString();
    }
}

} // namespace
