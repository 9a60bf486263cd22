// ctest-label: datafile
#include "core/ubExceptions.h"
#include "core/ubQuvZipFile.h"
#include "core/ubQuvZipFileRead.h"
#include "tools/datafile_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <limits>
#include <memory>
#include <span>
#include <sys/resource.h>

using namespace quv;
using quvtest::pyDump;
using quvtest::pyMake;

namespace {

// Each element is a [name, value] array. The names keep their stored order and letter case, so a
// test can compare the sequence in which pairs were written.
QStringList pairNames(const QJsonArray& pairs)
{
    QStringList names;
    for (const auto& p : pairs)
        names << p.toArray().at(0).toString();
    return names;
}

// Compares names exactly and returns the first match. The "<missing>" text keeps an absent pair
// apart from one stored with an empty value, which a bare QString() would hide.
QString pairValue(const QJsonArray& pairs, const QString& name)
{
    for (const auto& p : pairs)
        if (p.toArray().at(0).toString() == name)
            return p.toArray().at(1).toString();
    return QStringLiteral("<missing>");
}

// These three build entry names from a channel's position in the file, counted from 0, not from
// its ID. Channels added as 100, 101, 102, 200 and 201 are therefore looked up as 0 to 4.
QString desc(int n) { return QuvZipChannelPrefix(n) + QStringLiteral("ChDesc_0"); }
QString info(int n) { return QuvZipChannelPrefix(n) + QStringLiteral("ChInfo_0"); }
QString data(int n, int k) { return QuvZipChannelPrefix(n) + QStringLiteral("ChData_%1").arg(k); }

// The cast comes before the multiplication because an int product would overflow from i = 1100 on.
// timeOf(2) is 700000000003906000, far beyond what a double can hold exactly, so these times must
// stay integers wherever they are compared.
std::int64_t timeOf(int i) { return 700'000'000'000'000'000LL + std::int64_t(i) * 1'953'000; }

// Hidden files are listed too, so a leftover temporary with a leading dot would also show up.
// Subfolders are not reported.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

// A "=" in a name or value is stored as "?", an empty text as "-", and names are compared without
// regard to case. The replacement happens before the check for duplicates, so two names that
// differ on input can still collide.
TEST(DataFilePairs, AddPairRules)
{
    TQuvZipChannelDescriptionStream s;
    EXPECT_TRUE(s.AddPair(QStringLiteral("a=b"), QStringLiteral("x=y=z")));
    EXPECT_TRUE(s.AddPair(QStringLiteral("empty"), QString()));
    EXPECT_TRUE(s.AddPair(QString(), QStringLiteral("v")));
    EXPECT_TRUE(s.AddPair(QStringLiteral("ChDescName"), QStringLiteral("first")));
    EXPECT_FALSE(s.AddPair(QStringLiteral("CHDESCNAME"), QStringLiteral("second")));
    // The first pair went in as "a?b", so this name is already taken although the caller passed
    // "a=b" then.
    EXPECT_FALSE(s.AddPair(QStringLiteral("a?b"), QStringLiteral("clash after replacement")));
    EXPECT_EQ(s.GetValue(QStringLiteral("a?b")), QStringLiteral("x?y?z"));
    EXPECT_EQ(s.GetValue(QStringLiteral("empty")), QStringLiteral("-"));
    EXPECT_EQ(s.GetValue(QStringLiteral("-")), QStringLiteral("v"));
    EXPECT_EQ(s.GetValue(QStringLiteral("chdescname")), QStringLiteral("first"));
    // An unknown name gives an empty text, while a value stored empty comes back as "-"; a caller
    // can tell the two apart.
    EXPECT_EQ(s.GetValue(QStringLiteral("missing")), QString());
    QString name, value;
    EXPECT_TRUE(s.GetPair(0, name, value));
    EXPECT_EQ(name, QStringLiteral("a?b"));
    // Four of the six calls stored a pair, so the valid indexes are 0 to 3 and 4 is the first one
    // past the end.
    EXPECT_FALSE(s.GetPair(4, name, value));
}

// One file with the block boundaries, a channel without values and the min/max rules, checked
// by Python's zipfile/struct/zlib and by unzip.
class DataFileWritten : public ::testing::Test {
protected:
    // Runs once for the whole suite: the tests below only look at the finished file and its dump,
    // so they can share one write and one run of Python.
    static void SetUpTestSuite()
    {
        dir = std::make_unique<QTemporaryDir>();
        path = dir->filePath(QStringLiteral("SN1_written.qrec"));
        TQuvZipWriteFile f;
        ASSERT_TRUE(f.OpenFile(path));
        // 10000 values fill exactly one block, 10001 spill a single value into a second block, and
        // 0 gives a channel without data.
        const int counts[] = {10000, 10001, 0};
        for (int n = 0; n < 3; ++n) {
            TQuvZipChannel* ch = f.AddChannel(100 + n);
            ch->SetName(QStringLiteral("Temp %1").arg(n));
            ch->SetUnit(QStringLiteral("°C"));
            ch->SetQuvName(QStringLiteral("Kiln"));
            ch->SetQuvModel(QStringLiteral("QUV model"));
            ch->SetQuvSN(QStringLiteral("12345"));
            // The name pair already exists, so this call must change nothing.
            // PairsOfFileAndDescriptions expects "Temp 1" for the second channel.
            ch->SetName(QStringLiteral("ignored second name"));
            for (int i = 0; i < counts[n]; ++i)
                f.AddChannelValue(100 + n, timeOf(i), float(i % 7) - 3.0f);
        }
        // The first value is neither the smallest nor the largest, so a range that started at 5
        // has to move in both directions to end at 1 and 9.
        const float swings[] = {5, 1, 9};
        // A comparison with NaN is false, so a range started from the first value without care
        // would stay NaN to the end.
        const float nanFirst[] = {std::numeric_limits<float>::quiet_NaN(), 5, 1, 9};
        f.AddChannel(200);
        f.AddChannel(201);
        for (int i = 0; i < 3; ++i)
            f.AddChannelValue(200, timeOf(i), swings[i]);
        for (int i = 0; i < 4; ++i)
            f.AddChannelValue(201, timeOf(i), nanFirst[i]);
        // One byte over the limit here and exactly on it in the next line; the letters are ASCII,
        // so characters and UTF-8 bytes count the same. Both names are set after the values, so
        // the descriptions must not be written out before CloseFile.
        f.GetChannel(200)->SetName(QString(65536, QLatin1Char('x')));
        f.GetChannel(201)->SetName(QString(65535, QLatin1Char('y')));
        f.CloseFile();
        // Must follow CloseFile, since the archive does not exist under its path before that.
        dump = std::make_unique<QJsonObject>(pyDump(path));
    }
    static void TearDownTestSuite()
    {
        dump.reset();
        dir.reset();
    }
    // An entry that is not in the dump gives an empty array, for which pairValue answers
    // "<missing>".
    static QJsonArray pairs(const QString& entry) { return (*dump)[QStringLiteral("pairs")][entry].toArray(); }

    static inline std::unique_ptr<QTemporaryDir> dir;
    static inline QString path;
    static inline std::unique_ptr<QJsonObject> dump;
};

TEST_F(DataFileWritten, ZipIsCleanEveryEntryDeflatedWithExactNames)
{
    // Python's testzip names the first entry that fails its check and gives None, here null, when
    // there is none.
    EXPECT_TRUE((*dump)[QStringLiteral("testzip")].isNull());
    QStringList names;
    for (const auto& e : (*dump)[QStringLiteral("entries")].toArray()) {
        names << e[QStringLiteral("name")].toString();
        EXPECT_TRUE(e[QStringLiteral("deflated")].toBool()) << names.last().toStdString();
    }
    // Channel 2 got no values and so has no ChData entry, yet its index and description are still
    // written. Channel 1 has two data entries for its 10001 values.
    QStringList expected = {
        QStringLiteral("File"),
        data(0, 0), info(0), desc(0),
        data(1, 0), data(1, 1), info(1), desc(1),
        info(2), desc(2),
        data(3, 0), info(3), desc(3),
        data(4, 0), info(4), desc(4),
    };
    // Full blocks go into the archive as they fill, so only the set of names is fixed.
    names.sort();
    expected.sort();
    EXPECT_EQ(names.join(QLatin1Char(' ')).toStdString(), expected.join(QLatin1Char(' ')).toStdString());
    EXPECT_EQ(data(0, 0), QStringLiteral("CHANNELS\\CHANNEL_0\\ChData_0"));
    for (const auto& ok : (*dump)[QStringLiteral("trailer_ok")].toObject())
        EXPECT_TRUE(ok.toBool());
    for (const auto& ok : (*dump)[QStringLiteral("random_ok")].toObject())
        EXPECT_TRUE(ok.toBool());

    int code = -1;
    const QString out = QString::fromLocal8Bit(quvtest::runTool(QStringLiteral("unzip"), {QStringLiteral("-t"), path}, &code));
    // unzip warns about the backslashes (exit 1) but must find no damage.
    EXPECT_TRUE(out.contains(QStringLiteral("No errors detected"))) << out.toStdString();
    EXPECT_LE(code, 1);
}

TEST_F(DataFileWritten, PairsOfFileAndDescriptions)
{
    const QJsonArray file = pairs(QStringLiteral("File"));
    // The lists are compared with their order, so moving a pair in the writer breaks this even if
    // the contents stay the same.
    EXPECT_EQ(pairNames(file), (QStringList{"FileType", "FileRevision", "FileCreator"}));
    EXPECT_EQ(pairValue(file, "FileType"), QStringLiteral("QUVZip"));
    EXPECT_EQ(pairValue(file, "FileRevision"), QStringLiteral("0"));
    EXPECT_TRUE(QFileInfo(pairValue(file, "FileCreator")).isAbsolute());

    const QJsonArray d1 = pairs(desc(1));
    // The five texts come in the order in which the fixture set them, and the four totals follow
    // them.
    EXPECT_EQ(pairNames(d1), (QStringList{"ChDescName", "ChDescUnit", "ChDescQuvName", "ChDescQuvModel",
                                          "ChDescQuvSN", "ChDescAmount", "ChDescTmin", "ChDescTmax",
                                          "ChDescBlocks"}));
    EXPECT_EQ(pairValue(d1, "ChDescName"), QStringLiteral("Temp 1"));
    EXPECT_EQ(pairValue(d1, "ChDescUnit"), QStringLiteral("°C"));
    EXPECT_EQ(pairValue(d1, "ChDescAmount"), QStringLiteral("10001"));
    EXPECT_EQ(pairValue(d1, "ChDescTmin"), QString::number(timeOf(0)));
    // Values are numbered from 0, so the last of the 10001 values has index 10000 and the time
    // 700000019530000000.
    EXPECT_EQ(pairValue(d1, "ChDescTmax"), QString::number(timeOf(10000)));
    EXPECT_EQ(pairValue(d1, "ChDescBlocks"), QStringLiteral("2"));
    EXPECT_EQ(pairValue(pairs(desc(0)), "ChDescBlocks"), QStringLiteral("1"));

    // For a channel without values the totals are written as "0" rather than left out; a missing
    // pair would show as "<missing>" and fail.
    const QJsonArray empty = pairs(desc(2));
    for (const char* total : {"ChDescAmount", "ChDescTmin", "ChDescTmax", "ChDescBlocks"})
        EXPECT_EQ(pairValue(empty, total), QStringLiteral("0")) << total;
    EXPECT_TRUE((*dump)[QStringLiteral("index")][info(2)].toArray().isEmpty());

    // A text over 65,535 UTF-8 bytes is stored empty; one of exactly 65,535 is kept.
    EXPECT_EQ(pairValue(pairs(desc(3)), "ChDescName"), QString());
    EXPECT_EQ(pairValue(pairs(desc(4)), "ChDescName").size(), 65535);
    for (const auto& whole : (*dump)[QStringLiteral("pairs_whole")].toObject())
        EXPECT_TRUE(whole.toBool());
}

TEST_F(DataFileWritten, IndexRecordsMatchTheBlocks)
{
    // n is the channel's position and k the block within it. valueNo is the number of the block's
    // first value counted over the whole channel; first and last are arguments for timeOf.
    struct Case { int n; int k; qint64 valueNo; qint64 values; int first; int last; double ymin; double ymax; };
    // The third case is the one value that spilled over: it follows 10000 others, so valueNo is
    // 10000, and 10000 % 7 is 4, which makes both its minimum and maximum 4 - 3 = 1.
    const Case cases[] = {
        {0, 0, 0, 10000, 0, 9999, -3, 3},
        {1, 0, 0, 10000, 0, 9999, -3, 3},
        {1, 1, 10000, 1, 10000, 10000, 10000 % 7 - 3, 10000 % 7 - 3},
        {3, 0, 0, 3, 0, 2, 1, 9},
        {4, 0, 0, 4, 0, 3, 1, 9},  // a leading NaN does not poison the range
    };
    EXPECT_EQ((*dump)[QStringLiteral("index_rest")].toInt(), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n * 10 + c.k);
        // rec is what the index says about a block and block is what the data entry really holds.
        // Checking both against the same expected numbers ties the index to the data.
        const QJsonObject rec = (*dump)[QStringLiteral("index")][info(c.n)][c.k].toObject();
        const QJsonObject block = (*dump)[QStringLiteral("blocks")][data(c.n, c.k)].toObject();
        EXPECT_EQ(rec["ValueNo"].toInteger(), c.valueNo);
        EXPECT_EQ(rec["Values"].toInteger(), c.values);
        EXPECT_EQ(rec["BlockNo"].toInteger(), c.k);
        // A value takes 12 bytes, an 8-byte time and a 4-byte float, so a full block has 120000
        // and the single spilled value 12.
        EXPECT_EQ(rec["BlockSize"].toInteger(), 12 * c.values);
        EXPECT_EQ(block["bytes"].toInteger(), 12 * c.values);
        // Read with toInteger because doubles near 7e17 lie 128 apart, and a time off by less than
        // that could pass unnoticed.
        EXPECT_EQ(rec["Tmin"].toInteger(), timeOf(c.first));
        EXPECT_EQ(rec["Tmax"].toInteger(), timeOf(c.last));
        EXPECT_EQ(block["first"][0].toInteger(), timeOf(c.first));
        EXPECT_EQ(block["last"][0].toInteger(), timeOf(c.last));
        EXPECT_EQ(rec["Ymin"].toDouble(), c.ymin);
        EXPECT_EQ(rec["Ymax"].toDouble(), c.ymax);
        EXPECT_EQ(rec["cs"].toInteger(), block["check"].toInteger());
        EXPECT_EQ(rec["reserve"].toInteger(), 0);
    }
    // A third record would go unseen by the cases above, which pick records by position.
    EXPECT_EQ((*dump)[QStringLiteral("index")][info(1)].toArray().size(), 2);
}

TEST(DataFileWriter, RefusesDuplicateAndUnknownChannels)
{
    QTemporaryDir dir;
    TQuvZipWriteFile f;
    f.OpenFile(dir.filePath(QStringLiteral("dup.qrec")));
    TQuvZipChannel* first = f.AddChannel(7);
    ASSERT_NE(first, nullptr);
    // A repeated ID gives null and leaves the existing channel in place: the count stays 1 and the
    // first pointer remains the one found.
    EXPECT_EQ(f.AddChannel(7), nullptr);
    EXPECT_EQ(f.Channels().size(), 1u);
    EXPECT_EQ(f.GetChannel(7), first);
    // A value for an unknown ID is refused and does not create the channel, otherwise
    // AddChannel(8) below would return null as a duplicate.
    EXPECT_FALSE(f.AddChannelValue(8, 0, 1.0f));
    EXPECT_TRUE(f.AddChannelValue(7, 0, 1.0f));
    ASSERT_NE(f.AddChannel(8), nullptr);
    // The folder number is the position among the added channels: ID 8 is the second one and
    // becomes CHANNEL_1.
    EXPECT_EQ(f.GetChannel(8)->Prefix(), QStringLiteral("CHANNELS\\CHANNEL_1\\"));
}

TEST(DataFileWriter, NothingAppearsUntilClosedAndAbandonedWriteLeavesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("abandoned.qrec"));
    {
        TQuvZipWriteFile f;
        f.OpenFile(path);
        f.AddChannel(0);
        // 25000 values are two full blocks and half of a third, so packed blocks and a pending one
        // both exist when the writer is dropped.
        for (int i = 0; i < 25000; ++i)
            f.AddChannelValue(0, timeOf(i), 1.0f);
        EXPECT_TRUE(filesIn(dir.path()).isEmpty());
        // Freed without CloseFile, as when the logger is pulled mid-readout.
    }
    EXPECT_TRUE(filesIn(dir.path()).isEmpty());
}

TEST(DataFileWriter, FailedWriteKeepsTheOldFileAndLeavesNoTemporary)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kept.qrec"));
    {
        TQuvZipWriteFile f;
        f.OpenFile(path);
        // A first, complete write puts a good file in place; its bytes are the reference for what
        // must survive the failed second write.
        f.AddChannel(0);
        f.AddChannelValue(0, 1, 2.0f);
        f.CloseFile();
    }
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    const QByteArray before = old.readAll();
    old.close();

    // A file-size limit stands in for a full disk: the big archive cannot be written out.
    TQuvZipWriteFile f;
    f.OpenFile(path);
    f.AddChannel(0);
    // The times and values change all the way through, so deflate cannot squeeze the 2.4 MB of
    // records below the 64 KiB limit set further down. The cast keeps the product out of int range
    // trouble.
    for (int i = 0; i < 200000; ++i)
        f.AddChannelValue(0, std::int64_t(i) * 7919 * 1'953'000, float(i) * 0.37f);
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default this signal ends the process. Once it is ignored, a write past the limit fails
    // with an error code that the writer can turn into an exception.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. A process without privileges could not raise a lowered hard
    // limit again, and the tests that run after this one would be stuck with it.
    struct rlimit small = saved;
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The outcome is kept in a flag and asserted after the limit is back, so that the process is
    // not left restricted while the checks below run.
    bool threw = false;
    try {
        f.CloseFile();
    } catch (const EQuv& e) {
        threw = true;
        EXPECT_TRUE(e.message().contains(path)) << e.what();
    }
    // The limit goes back before the signal handler: in the other order, a large write between the
    // two calls could end the process.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_TRUE(threw);

    // The listing includes hidden files, so this single name also shows that no temporary stayed
    // beside the old file.
    EXPECT_EQ(filesIn(dir.path()), QStringList{QStringLiteral("kept.qrec")});
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), before);
}

TEST(DataFileWriter, UncreatableFileRaises)
{
    QTemporaryDir dir;
    TQuvZipWriteFile f;
    f.OpenFile(dir.filePath(QStringLiteral("no/such/folder/x.qrec")));
    f.AddChannel(0);
    f.AddChannelValue(0, 0, 0);
    // The missing folder has to be reported here at the latest, as an EQuv and not as a silently
    // lost readout.
    EXPECT_THROW(f.CloseFile(), EQuv);
    EXPECT_TRUE(filesIn(dir.path()).isEmpty());
}

// ---- reading

class DataFileRead : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a folder
    // that could not be created.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString file(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    // Channel 0 with `values` values (time i * 1000, value i).
    QString writeOwn(int values)
    {
        const QString path = file("own.qrec");
        TQuvZipWriteFile f;
        f.OpenFile(path);
        f.AddChannel(0)->SetName(QStringLiteral("Pressure"));
        // Whole numbers up to 2^24 are exact in a float, so tests may compare these values with ==
        // against their index.
        for (int i = 0; i < values; ++i)
            f.AddChannelValue(0, std::int64_t(i) * 1000, float(i));
        f.CloseFile();
        return path;
    }

    // Belongs to the fixture object, which GoogleTest builds anew for each test, so files of the
    // same name in different tests do not meet.
    QTemporaryDir dir;
};

TEST_F(DataFileRead, ValuesInOrderWithNewBlockFlags)
{
    TQuvZipReadFile r;
    ASSERT_TRUE(r.OpenFile(writeOwn(10005)));
    r.ReadChannels();
    ASSERT_EQ(r.Channels().size(), 1u);
    TQuvZipChannel* ch = r.GetChannel(0);
    EXPECT_EQ(ch->GetName(), QStringLiteral("Pressure"));
    EXPECT_EQ(ch->GetUnit(), QString());
    EXPECT_EQ(ch->GetBlockCount(), 2);
    std::int64_t amount, tmin, tmax;
    ASSERT_TRUE(r.GetRangeInfo(amount, tmin, tmax));
    EXPECT_EQ(amount, 10005);
    EXPECT_EQ(tmin, 0);
    // The last of 10005 values has index 10004, hence 10004 * 1000.
    EXPECT_EQ(tmax, 10004000);

    ASSERT_TRUE(r.BeginReadout());
    std::int64_t t;
    float v;
    bool newBlock;
    std::vector<int> newBlockAt;
    int count = 0;
    while (ch->GetNextValue(t, v, newBlock)) {
        // ASSERT rather than EXPECT: one misplaced value would otherwise repeat the failure for
        // thousands of values after it.
        ASSERT_EQ(t, std::int64_t(count) * 1000);
        ASSERT_EQ(v, float(count));
        if (newBlock)
            newBlockAt.push_back(count + 1);
        ++count;
    }
    EXPECT_EQ(count, 10005);
    // Positions are counted from 1 here: the flag comes with the first value and with number
    // 10001, the first one of the second block, and nowhere else.
    EXPECT_EQ(newBlockAt, (std::vector<int>{1, 10001}));

    int records = 0;
    TQuvZipChannelDataInfo rec;
    // The index has a readout of its own with its own start call. It gives one record per block,
    // so 10005 values make two records.
    ASSERT_TRUE(ch->BeginReadoutDataInfo());
    while (ch->GetNextDataInfo(rec))
        ++records;
    EXPECT_EQ(records, 2);
}

TEST_F(DataFileRead, RecordsAtOnceTakeUpWhereValuesAndSeeksLeaveOff)
{
    TQuvZipReadFile r;
    ASSERT_TRUE(r.OpenFile(writeOwn(25000)));
    r.ReadChannels();
    TQuvZipChannel* ch = r.GetChannel(0);
    // The times of the records, read as little-endian bytes.
    auto times = [](std::span<const char> records) {
        std::vector<std::int64_t> t;
        // Steps over whole 12-byte records and skips the 4 value bytes at the end of each. An
        // incomplete tail would be dropped silently, which is why the size is checked separately
        // below.
        for (size_t at = 0; at + 12 <= records.size(); at += 12) {
            std::uint64_t bits = 0;
            // Goes from the highest byte down so that byte 0 ends up lowest: the bytes E8 03
            // followed by zeros give 0x03E8, which is 1000. The cast to an unsigned byte keeps a
            // negative char from filling the upper bits with ones.
            for (int i = 7; i >= 0; --i)
                bits = bits << 8 | std::uint8_t(records[at + size_t(i)]);
            t.push_back(std::int64_t(bits));
        }
        return t;
    };
    // Expected times for the values from up to but not including to, matching the spacing used by
    // writeOwn.
    auto run = [](std::int64_t from, std::int64_t to) {
        std::vector<std::int64_t> t;
        for (std::int64_t i = from; i < to; ++i)
            t.push_back(i * 1000);
        return t;
    };
    std::int64_t t;
    float v;
    bool newBlock;
    std::span<const char> records;

    r.BeginReadout();
    // Takes values 0 to 2 one by one, so that the records that follow must begin at value 3 and
    // end with the same block.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(ch->GetNextValue(t, v, newBlock));
    ASSERT_TRUE(ch->GetNextRecords(records));
    EXPECT_EQ(records.size() % 12, 0u);
    EXPECT_EQ(times(records), run(3, 10000));
    ASSERT_TRUE(ch->GetNextRecords(records));
    EXPECT_EQ(times(records), run(10000, 20000));
    // A single value opens the third block after a block taken as a whole. The records below then
    // start at 20001, so both ways of reading share one position.
    ASSERT_TRUE(ch->GetNextValue(t, v, newBlock));
    EXPECT_EQ(t, 20000000);
    EXPECT_TRUE(newBlock);
    ASSERT_TRUE(ch->GetNextRecords(records));
    EXPECT_EQ(times(records), run(20001, 25000));
    EXPECT_FALSE(ch->GetNextRecords(records));
    EXPECT_FALSE(ch->GetNextValue(t, v, newBlock));

    // After a seek: the block the seek loaded, whole; the next value then starts a block.
    r.BeginReadout();
    ASSERT_TRUE(ch->SeekReadout(15000 * 1000));
    ASSERT_TRUE(ch->GetNextRecords(records));
    // The time lies in the middle of block 1, but the seek positions on blocks, not on values: the
    // records start at value 10000, not 15000.
    EXPECT_EQ(times(records), run(10000, 20000));
    ASSERT_TRUE(ch->GetNextValue(t, v, newBlock));
    EXPECT_EQ(t, 20000000);
    EXPECT_TRUE(newBlock);
    r.BeginReadout();
    // The last value is at 24999000, so no block ends at or after this time. The readout is then
    // at its end and does not fall back to the first block.
    EXPECT_FALSE(ch->SeekReadout(30000 * 1000));
    EXPECT_FALSE(ch->GetNextRecords(records));
}

TEST_F(DataFileRead, SetReadoutTimeFindsTheBlockOrNothing)
{
    TQuvZipReadFile r;
    ASSERT_TRUE(r.OpenFile(writeOwn(45000)));
    r.ReadChannels();
    TQuvZipChannel* ch = r.GetChannel(0);
    r.BeginReadout();

    // Inside block 3: four records read; values from block 3's first on, each once.
    EXPECT_EQ(ch->SetReadoutTime(std::int64_t(30500) * 1000), 4);
    std::int64_t t;
    float v;
    bool newBlock;
    // Starts at the first value of the block, 30000, not at the 30500 asked for; skipping the
    // values before the time is left to the caller.
    int expected = 30000;
    while (ch->GetNextValue(t, v, newBlock))
        ASSERT_EQ(t, std::int64_t(expected++) * 1000);
    EXPECT_EQ(expected, 45000);

    // Between blocks 1 and 2: every record is read and nothing is loaded.
    r.BeginReadout();
    // Block 1 ends at 19999000 and block 2 starts at 20000000, so 19999500 is in neither. All five
    // records of the 45000 values are read in vain.
    EXPECT_EQ(ch->SetReadoutTime(std::int64_t(19999) * 1000 + 500), 5);
    // With no block loaded the readout still begins at the first value. SeekReadout differs: after
    // a failed seek nothing more can be read.
    ASSERT_TRUE(ch->GetNextValue(t, v, newBlock));
    EXPECT_EQ(t, 0);
    EXPECT_TRUE(newBlock);
}

TEST_F(DataFileRead, SeekReadoutStartsAtTheFirstBlockEndingAtOrAfterTheTime)
{
    // Blocks of a Python-made file with gaps between them: [10, 20], [100, 110], [200, 200].
    const QString path = file("gaps.qrec");
    pyMake(path, R"({"channels": [{"n": 0, "desc": [["ChDescName", "A"]],
        "blocks": [[[10, 1], [20, 2]], [[100, 3], [110, 4]], [[200, 5]]]}]})");
    TQuvZipReadFile r;
    ASSERT_TRUE(r.OpenFile(path));
    r.ReadChannels();
    TQuvZipChannel* ch = r.GetChannel(0);
    // times are the values expected from the seek to the end of the channel, and blocks is how
    // many of them must carry the new-block flag.
    struct Case { const char* name; std::int64_t time; std::vector<std::int64_t> times; int blocks; };
    // The rule is the first block whose last time is not before the one asked for. Time 50 passes
    // over [10, 20] and starts at 100; 110 is still covered by the block that ends there; 201 lies
    // behind the last end, 200.
    const Case cases[] = {
        {"before all blocks", -5, {10, 20, 100, 110, 200}, 3},
        {"inside a block", 15, {10, 20, 100, 110, 200}, 3},
        {"in a gap", 50, {100, 110, 200}, 2},
        {"at a block's end", 110, {100, 110, 200}, 2},
        {"after all blocks", 201, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        r.BeginReadout();
        EXPECT_EQ(ch->SeekReadout(c.time), !c.times.empty());
        std::vector<std::int64_t> got;
        std::vector<bool> fresh;
        std::int64_t t;
        float v;
        bool newBlock;
        while (ch->GetNextValue(t, v, newBlock)) {
            got.push_back(t);
            fresh.push_back(newBlock);
        }
        EXPECT_EQ(got, c.times);
        // Every block's first value says so, the one the seek loaded too.
        if (!got.empty())
            EXPECT_TRUE(fresh.front());
        EXPECT_EQ(std::count(fresh.begin(), fresh.end(), true), c.blocks);
    }
}

TEST_F(DataFileRead, DamagedIndexIsAnErrorNotAnAllocation)
{
    // An index whose record names a block that does not exist, and one far larger than the
    // description's block count allows.
    const QString path = file("index.qrec");
    pyMake(path, R"({"channels": [{"n": 0, "desc": [["ChDescName", "A"], ["ChDescBlocks", "1"]],
        "blocks": [[[10, 1]]], "raw_index": "0000000000000000010000000000000007000000"}]})");
    TQuvZipReadFile r;
    ASSERT_TRUE(r.OpenFile(path));
    r.ReadChannels();
    TQuvZipChannel* ch = r.GetChannel(0);
    ASSERT_NE(ch, nullptr);
    r.BeginReadout();
    // Too short for one record: no block is found and nothing is read.
    EXPECT_FALSE(ch->SeekReadout(0));

    // 336 hex digits are 168 bytes, room for three records of 56 bytes, while the description
    // announces one block.
    const QString big = file("bigindex.qrec");
    pyMake(big, QStringLiteral(R"({"channels": [{"n": 0, "desc": [["ChDescName", "A"], ["ChDescBlocks", "1"]],
        "blocks": [[[10, 1]]], "raw_index": "%1"}]})")
                    .arg(QString(56 * 3 * 2, QLatin1Char('0')))
                    .toUtf8());
    TQuvZipReadFile rb;
    ASSERT_TRUE(rb.OpenFile(big));
    rb.ReadChannels();
    // The oversized index is rejected when its readout starts. ReadChannels above has to get
    // through without an exception, so the channel itself remains listed.
    EXPECT_THROW(rb.GetChannel(0)->BeginReadoutDataInfo(), EQuv);

    const QString wrong = file("wrongblock.qrec");
    // One index record, zero but for two fields. Numbers are little-endian, so setting the lowest
    // byte is enough to store 9 and 50.
    QByteArray record(56, '\0');
    record[16] = 9;  // BlockNo 9
    record[32] = 50; // Tmax 50
    pyMake(wrong, QStringLiteral(R"({"channels": [{"n": 0, "desc": [["ChDescName", "A"]],
        "blocks": [[[10, 1]]], "raw_index": "%1"}]})")
                      .arg(QString::fromLatin1(record.toHex()))
                      .toUtf8());
    TQuvZipReadFile rw;
    ASSERT_TRUE(rw.OpenFile(wrong));
    rw.ReadChannels();
    rw.BeginReadout();
    // Tmax 50 is not before time 0, so the seek picks this record and then asks for block 9, which
    // the file does not have.
    EXPECT_THROW(rw.GetChannel(0)->SeekReadout(0), EQuv);
}

TEST_F(DataFileRead, ForeignFilesFromPython)
{
    // Entry names in another letter case are found all the same.
    for (const char* lower : {"false", "true"}) {
        SCOPED_TRACE(lower);
        const QString path = file(lower);
        pyMake(path, QByteArray(R"({"lower": )") + lower + R"(, "channels": [
            {"n": 0, "desc": [["ChDescName", "A"], ["ChDescAmount", "2"], ["ChDescTmin", "-5"], ["ChDescTmax", "9"]],
             "blocks": [[[-5, 1.5], [9, 2.5]]]},
            {"n": 1, "desc": [["ChDescName", "no data"]]},
            {"n": 2, "desc": [["chdescname", "C"], ["ChDescAmount", "1"], ["ChDescTmin", "20"], ["ChDescTmax", "20"]],
             "blocks": [[[20, 7.0]]]}
        ]})");
        TQuvZipReadFile r;
        ASSERT_TRUE(r.OpenFile(path));
        r.ReadChannels();
        // The channel without data is left out of the list, and the others keep their IDs: the
        // second place in the list holds ID 2.
        ASSERT_EQ(r.Channels().size(), 2u);
        EXPECT_EQ(r.Channels()[0]->ID, 0u);
        EXPECT_EQ(r.Channels()[1]->ID, 2u);
        EXPECT_EQ(r.GetChannel(2)->GetName(), QStringLiteral("C"));
        std::int64_t amount, tmin, tmax;
        ASSERT_TRUE(r.GetRangeInfo(amount, tmin, tmax));
        // The range spans both channels: the amounts add up, 2 + 1, with the lowest start, -5, and
        // the highest end, 20.
        EXPECT_EQ(amount, 3);
        EXPECT_EQ(tmin, -5);
        EXPECT_EQ(tmax, 20);
        r.BeginReadout();
        std::int64_t t;
        float v;
        bool nb;
        // Channel 2 is read without touching channel 0 first, so each channel has a read position
        // of its own.
        ASSERT_TRUE(r.GetChannel(2)->GetNextValue(t, v, nb));
        EXPECT_EQ(t, 20);
        EXPECT_EQ(v, 7.0f);
        EXPECT_FALSE(r.GetChannel(2)->GetNextValue(t, v, nb));
    }
}

TEST_F(DataFileRead, RejectedAndDamagedFiles)
{
    struct Case { const char* name; const char* spec; bool opens; };
    const Case cases[] = {
        {"revision 1", R"({"file": [["FileType", "QUVZip"], ["FileRevision", "1"]]})", false},
        {"other type", R"({"file": [["FileType", "Other"], ["FileRevision", "0"]]})", false},
        {"damaged trailer", R"({"damage_file": true})", false},
        {"no channels", R"({})", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = file(c.name);
        pyMake(path, c.spec);
        TQuvZipReadFile r;
        // A readable archive with the wrong content makes OpenFile return false, whereas something
        // that is no archive, or no file, raises EQuv, as the end of this test shows.
        EXPECT_EQ(r.OpenFile(path), c.opens);
        if (c.opens) {
            r.ReadChannels();
            // Preset to 1 so that the sum below shows that a failed GetRangeInfo still overwrites
            // its results with zero.
            std::int64_t amount = 1, tmin = 1, tmax = 1;
            EXPECT_FALSE(r.GetRangeInfo(amount, tmin, tmax));
            EXPECT_EQ(amount + tmin + tmax, 0);
            EXPECT_FALSE(r.BeginReadout());
        }
    }

    QFile junk(file("junk.qrec"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("this is no archive");
    junk.close();
    TQuvZipReadFile r;
    EXPECT_THROW(r.OpenFile(junk.fileName()), EQuv);
    EXPECT_THROW(r.OpenFile(file("missing.qrec")), EQuv);
}

TEST_F(DataFileRead, OversizedBlockAndTruncatedDescription)
{
    // A block one record over the limit is damage, not a reason to allocate; a description
    // cut inside its second text keeps the first pair only.
    const QString path = file("big.qrec");
    // Each text follows its length as two little-endian bytes. "A" and "B" form a whole pair; the
    // third text claims 5 bytes but only 3 are there.
    const QByteArray cut = QByteArray::fromHex("0100") + "A" + QByteArray::fromHex("0100") + "B"
                         + QByteArray::fromHex("0500") + "ChD";
    // Two hex digits make a byte, so the block has 120012 bytes, which is 10001 records of 12.
    pyMake(path, QStringLiteral(R"({"channels": [{"n": 0, "raw_desc": "%1", "raw_block": "%2"}]})")
                     .arg(QString::fromLatin1(cut.toHex()), QString(120012 * 2, QLatin1Char('0')))
                     .toUtf8());
    TQuvZipReadFile r;
    ASSERT_TRUE(r.OpenFile(path));
    r.ReadChannels();
    TQuvZipChannel* ch = r.GetChannel(0);
    ASSERT_NE(ch, nullptr);
    EXPECT_EQ(ch->Description().PairCount(), 1);
    EXPECT_EQ(ch->Description().GetValue(QStringLiteral("a")), QStringLiteral("B"));
    r.BeginReadout();
    std::int64_t t;
    float v;
    bool nb;
    // The size is refused when the first value is asked for; BeginReadout does not yet raise it.
    EXPECT_THROW(ch->GetNextValue(t, v, nb), EQuv);
}

TEST_F(DataFileRead, WhatAFileUnfoldsToIsBoundAsAWhole)
{
    // Every entry within its own cap, all of them together far beyond the file: 200 descriptions
    // of 1 MiB zeros (some 300 KB on disk), and 64 block indexes of 1 MiB zeros.
    const struct {
        const char* name;
        const char* spec;
    } cases[] = {
        {"descriptions", R"({"channels": [{"n": 0, "copies": 200, "zero_desc": 1048568, "blocks": [[[10, 1]]]}]})"},
        {"indexes", R"({"channels": [{"n": 0, "copies": 64, "desc": [["ChDescName", "A"], ["ChDescBlocks", "20000"]],
                                      "zero_index": 1048568, "blocks": [[[10, 1]]]}]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = file("hostile.qrec");
        pyMake(path, c.spec);
        TQuvZipReadFile r;
        ASSERT_TRUE(r.OpenFile(path));
        // Both steps are inside the try because descriptions and indexes are read by different
        // calls, and either may be the one that goes over the bound.
        try {
            r.ReadChannels();
            for (const auto& channel : r.Channels())
                channel->BeginReadoutDataInfo();
            ADD_FAILURE() << "read whole";
        } catch (const EQuv& e) {
            // The message must name the file and mention memory, so an EQuv raised for some other
            // damage does not pass for this bound.
            EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("memory"))) << e.message().toStdString();
        }
    }
}
