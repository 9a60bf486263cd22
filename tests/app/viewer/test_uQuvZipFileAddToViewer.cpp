// ctest-label: viewer
// The viewer's file loader: data files written by the independent Python tool are read by the
// loader (directly, on its pool thread and through the quvdump tool) with and without a time
// range; its notices, cancellation, failures and the time offset of a file across a
// daylight-saving change.
#include "support/EventLoop.h"
#include "support/ScopedTimeZone.h"
#include "tools/datafile_fixture.h"

#include "app/viewer/uQuvZipFileAddToViewer.h"
#include "app/viewer/uViewerSession.h"
#include "app/viewer/uViewerChart.h"
#include "core/ubQuvZipFile.h"
#include "core/ucQuvDateTime.h"
#include "core/utOrder.h"

#include <QDir>
#include <QTemporaryDir>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace quv;
using quvtest::pyMake;

namespace {

// Checks how data files get into the viewer's sensor lists, on the calling thread, on a pool
// thread and through the quvdump tool. A test writes a file into a temporary folder, builds a list
// whose sensors name the wanted channels, loads it and compares the points, the result and the
// notices. Direct loads collect notices through a hook, while pool loads post them to a Receiver,
// which needs the event loop to run. A session shared with the loader carries the cancel flag and
// the number that the posted notices bear. Further tests cover damaged files, a daylight-saving
// change and a window that is gone.
struct Notice {
    std::int32_t session;
    std::int32_t kind;
    std::int64_t value;
    // Lets a test compare a whole vector of notices at once, including their number and order.
    friend bool operator==(const Notice&, const Notice&) = default;
};

// A window that keeps the notices it receives.
class Receiver : public QObject {
public:
    // In order of arrival.
    std::vector<Notice> notices;
    bool event(QEvent* e) override
    {
        // The cast below is valid only for this message, so other events go to the base class
        // first.
        if (windowMessageOf(e) != WM_QUV_LOADER_NOTIFY)
            return QObject::event(e);
        const auto* r = static_cast<TLoaderNotifyEvent*>(e)->Record();
        // The fields are copied, because the record goes away with its event.
        notices.push_back({r->SessionID, r->Kind, r->Value});
        return true;
    }
    // The condition to wait for with spinUntil; it stays true once a finish notice has come.
    bool finished() const
    {
        for (const auto& n : notices)
            if (n.kind == lnkFileFinished)
                return true;
        return false;
    }
};

// Builds the list a load fills: the path becomes its name, and there is one sensor per wanted
// channel name, duplicates included.
std::unique_ptr<TViewerSensorList> listOf(const QString& path, const QStringList& names)
{
    auto list = std::make_unique<TViewerSensorList>(nullptr);
    list->Name = path;
    for (const QString& name : names) {
        auto sensor = std::make_unique<TQuvViewerSensor>();
        sensor->Name = name;
        // Taken before the sensor is added, so the IDs count up from 0 and match the positions.
        sensor->ChannelID = list->Count();
        list->add(std::move(sensor));
    }
    return list;
}

// Copies the times out, so that a test can compare them with a plain vector.
std::vector<std::int64_t> timesOf(const TQuvViewerSensor& s)
{
    std::vector<std::int64_t> t;
    for (std::int64_t i = 0; i < s.Points.size(); ++i)
        t.push_back(s.Points.time(i));
    return t;
}

// "T": blocks [10..30], [100..120], [200..210] with values = time / 10; "H": one block [15, 25].
const char* kTwoChannels = R"({"channels": [
  {"n": 0, "desc": [["ChDescName", "T"], ["ChDescUnit", "C"], ["ChDescAmount", "8"], ["ChDescTmin", "10"],
                    ["ChDescTmax", "210"], ["ChDescBlocks", "3"]],
   "blocks": [[[10, 1], [20, 2], [30, 3]], [[100, 10], [110, 11], [120, 12]], [[200, 20], [210, 21]]]},
  {"n": 1, "desc": [["ChDescName", "H"], ["ChDescAmount", "2"], ["ChDescTmin", "15"], ["ChDescTmax", "25"],
                    ["ChDescBlocks", "1"]],
   "blocks": [[[15, 50], [25, 60]]]}
]})";

class ViewerLoader : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString file(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    // Loads on the calling thread, so all notices are in the returned vector when it comes back;
    // the loader's own result goes to the optional pointer.
    std::vector<Notice> load(TViewerSensorList& list, std::int64_t from, std::int64_t to,
                             std::int64_t* result = nullptr)
    {
        std::vector<Notice> notices;
        // The stop hook is left empty, so these loads are not cancelled. The session number 0 is
        // just a filler, as the hook does not pass one.
        const TViewerLoadHooks hooks{{}, [&](TLoaderNotifyKind k, std::int64_t v) { notices.push_back({0, k, v}); }};
        const std::int64_t r = LoadFileIntoSensorList(list.Name, list, from, to, hooks);
        if (result)
            *result = r;
        return notices;
    }

    // The test environment has to set the variable, as the tool's path is built from it.
    static QString quvdump() { return qEnvironmentVariable("QUV_TEST_BINARY_DIR") + QStringLiteral("/tests/quvdump"); }

    QTemporaryDir dir;
};

} // namespace

TEST_F(ViewerLoader, RangesReadOnlyTheirBlocksAndValues)
{
    const QString path = file("two.qrec");
    pyMake(path, kTwoChannels);
    struct Case {
        const char* name;
        std::int64_t from, to;
        std::vector<std::int64_t> t, h;
        std::vector<std::int64_t> announced;  // T, H
        int blocksLoaded;
    };
    // The limits are inclusive, and -1 for both means the whole file. For 25 to 105, T's first
    // block gives 30, its second gives 100 and its third starts too late, while H gives 25: two
    // and one blocks announced, three loaded.
    const Case cases[] = {
        {"whole file", -1, -1, {10, 20, 30, 100, 110, 120, 200, 210}, {15, 25}, {3, 1}, 4},
        {"before all blocks", 0, 5, {}, {}, {0, 0}, 0},
        {"inside a gap", 50, 150, {100, 110, 120}, {}, {1, 0}, 1},
        {"across blocks", 25, 105, {30, 100}, {25}, {2, 1}, 3},
        {"after all blocks", 300, 400, {}, {}, {0, 0}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto list = listOf(path, {QStringLiteral("T"), QStringLiteral("H")});
        std::int64_t result = -1;
        const auto notices = load(*list, c.from, c.to, &result);
        // A range without any values still counts as read, not as failed.
        EXPECT_EQ(result, kLoaderFileRead);
        EXPECT_EQ(timesOf(*list->Sensor(0)), c.t);
        EXPECT_EQ(timesOf(*list->Sensor(1)), c.h);
        std::vector<std::int64_t> announced;
        int loaded = 0;
        for (const auto& n : notices) {
            if (n.kind == lnkBlocksAnnounced)
                announced.push_back(n.value);
            // The comparison adds 1 for a loaded block and 0 for other notices.
            loaded += n.kind == lnkBlockLoaded;
        }
        EXPECT_EQ(announced, c.announced);
        EXPECT_EQ(loaded, c.blocksLoaded);
        // The first value must belong to the first time kept: from 25 on that is time 30 with
        // value 3. An empty range has no first point to check.
        if (!c.t.empty())
            EXPECT_EQ(list->Sensor(0)->Points.value(0), float(c.t.front()) / 10);
    }

    // The tool prints the same through the same road.
    const QByteArray whole = quvtest::runTool(quvdump(), {path});
    // One line per channel: name, unit, number of values, first and last time, then the values 1
    // and 21 found at those ends. H has no unit, so its field stays empty.
    EXPECT_EQ(whole, "T\tC\t8\t10\t210\t1\t21\nH\t\t2\t15\t25\t50\t60\n");
    const QByteArray gap = quvtest::runTool(
        quvdump(), {path, QStringLiteral("--from"), QStringLiteral("50"), QStringLiteral("--to"), QStringLiteral("150"),
                    QStringLiteral("--samples")});
    // With --samples the tool prints one line per value, here the single block that lies within 50
    // to 150.
    EXPECT_EQ(gap, "T\t100\t10\nT\t110\t11\nT\t120\t12\n");
}

TEST_F(ViewerLoader, TwoChannelsOfOneNameFeedTheLastSensorOfThatName)
{
    const QString path = file("same.qrec");
    pyMake(path, R"({"channels": [
      {"n": 0, "desc": [["ChDescName", "T"], ["ChDescAmount", "2"], ["ChDescTmin", "10"], ["ChDescTmax", "30"],
                        ["ChDescBlocks", "1"]], "blocks": [[[10, 1], [30, 3]]]},
      {"n": 1, "desc": [["ChDescName", "T"], ["ChDescAmount", "1"], ["ChDescTmin", "20"], ["ChDescTmax", "20"],
                        ["ChDescBlocks", "1"]], "blocks": [[[20, 2]]]},
      {"n": 2, "desc": [["ChDescName", "N"], ["ChDescTmin", "5"], ["ChDescTmax", "5"], ["ChDescBlocks", "1"]],
       "blocks": [[[5, 9]]]}
    ]})");
    auto list = listOf(path, {QStringLiteral("T"), QStringLiteral("T"), QStringLiteral("N")});
    const auto notices = load(*list, -1, -1);
    // The first sensor of the name stays empty although two channels bear it.
    EXPECT_TRUE(list->Sensor(0)->Points.empty());
    // Both channels in time order in the last "T".
    EXPECT_EQ(timesOf(*list->Sensor(1)), (std::vector<std::int64_t>{10, 20, 30}));
    // "N" has no value count: announced, never read.
    EXPECT_TRUE(list->Sensor(2)->Points.empty());
    const int announced = std::count_if(notices.begin(), notices.end(),
                                        [](const Notice& n) { return n.kind == lnkBlocksAnnounced; });
    // Five in all: each of the two "T" channels counts for both "T" sensors, which makes four, and
    // "N" adds one.
    EXPECT_EQ(announced, 2 * 2 + 1);
}

TEST_F(ViewerLoader, BadFilesFailWithTheirReasonAndKeepNothingElse)
{
    const QString truncated = file("truncated.qrec");
    pyMake(truncated, kTwoChannels);
    QFile f(truncated);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Cutting the file in half takes away its tail.
    f.resize(f.size() / 2);
    f.close();
    const QString foreign = file("foreign.qrec");
    pyMake(foreign, R"({"file": [["FileType", "Other"], ["FileRevision", "0"]]})");
    const QString damagedIndex = file("index.qrec");
    // One index record that names block 9, which the file does not have.
    QByteArray record(kQuvZipDataInfoSize, '\0');
    record[16] = 9;
    record[32] = 50;
    pyMake(damagedIndex, QStringLiteral(R"({"channels": [{"n": 0, "desc": [["ChDescName", "T"], ["ChDescAmount", "1"],
        ["ChDescTmin", "1"], ["ChDescTmax", "1"], ["ChDescBlocks", "1"]],
        "blocks": [[[1, 1]]], "raw_index": "%1"}]})")
                               .arg(QString::fromLatin1(record.toHex()))
                               .toUtf8());

    // Listed after the input files are written, so the comparison at the end shows only what the
    // loads and the tool added.
    const QStringList before = QDir(dir.path()).entryList(QDir::Files);
    // The last path is never created, so it stands for a file that does not exist.
    for (const QString& path : {truncated, foreign, damagedIndex, file("missing.qrec")}) {
        SCOPED_TRACE(path.toStdString());
        auto list = listOf(path, {QStringLiteral("T")});
        std::int64_t result = -1;
        // The file with the damaged index is read with the range 0 to 10, the others whole; the
        // tool gets the same range below.
        load(*list, damagedIndex == path ? 0 : -1, damagedIndex == path ? 10 : -1, &result);
        EXPECT_EQ(result, kLoaderFileFailed);
        // The failure is reported through the result and the list's fields, not by an exception.
        EXPECT_TRUE(list->LoadFailed);
        EXPECT_FALSE(list->LoadError.isEmpty());
        EXPECT_TRUE(list->Sensor(0)->Points.empty());
        // Starts at 0, so the check for a non-zero code cannot pass unless the tool's run changes
        // it.
        int code = 0;
        QByteArray errors;
        QStringList args{path};
        if (path == damagedIndex)
            args << QStringLiteral("--from") << QStringLiteral("0") << QStringLiteral("--to") << QStringLiteral("10");
        quvtest::runTool(quvdump(), args, &code, &errors);
        EXPECT_NE(code, 0);
        EXPECT_FALSE(errors.trimmed().isEmpty());
    }
    // Nothing was written beside the files.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), before);
}

TEST_F(ViewerLoader, ThreadPostsOneFinishNoticeAlsoForAFileItCannotOpen)
{
    Receiver receiver;
    QThreadPool pool;
    // The number 7 must come back in the notice.
    auto session = std::make_shared<TViewerOperationSession>(7);
    auto list = listOf(file("missing.qrec"), {QStringLiteral("T")});
    // The loader gets a bare pointer to the list, so the list has to live until the pool is done.
    TQuvZipFileAddToViewer::Create(pool, windowHandle(&receiver), list->Name, list.get(), session, -1, -1);
    ASSERT_TRUE(quvtest::spinUntil([&] { return receiver.finished(); }));
    pool.waitForDone();
    // Gives a second notice time to arrive; the comparison below allows exactly one.
    quvtest::spinFor(20);
    EXPECT_EQ(receiver.notices, (std::vector<Notice>{{7, lnkFileFinished, kLoaderFileFailed}}));
    EXPECT_TRUE(list->Sensor(0)->Points.empty());
}

TEST_F(ViewerLoader, CancelStopsAtTheNextTestAndStillReports)
{
    const QString path = file("big.qrec");
    {
        // The writer is confined to this block, so it is closed and gone before the file is read.
        TQuvZipWriteFile w;
        w.OpenFile(path);
        w.AddChannel(0)->SetName(QStringLiteral("T"));
        // Enough values for well over three blocks; time and value are both the running number.
        for (int i = 0; i < 100000; ++i)
            w.AddChannelValue(0, i, float(i));
        w.CloseFile();
    }
    // Cancelled while reading: the stop test ends the read within the block that asked.
    auto session = std::make_shared<TViewerOperationSession>(1);
    auto list = listOf(path, {QStringLiteral("T")});
    int blocks = 0;
    const TViewerLoadHooks hooks{[&] { return session->IsCancelled(); },
                                 [&](TLoaderNotifyKind k, std::int64_t) {
                                     // Cancels from within the notice of the third block, while
                                     // the load is still going on.
                                     if (k == lnkBlockLoaded && ++blocks == 3)
                                         session->Cancel();
                                 }};
    // A cancelled load ends as read, not as failed, and keeps the points it has.
    EXPECT_EQ(LoadFileIntoSensorList(path, *list, -1, -1, hooks), kLoaderFileRead);
    // Two full blocks and one value of the third: the notice comes before the block's values are
    // added, and the stop test takes effect after the first of them. With blocks of 1000 values
    // that would be 2001 points.
    EXPECT_EQ(list->Sensor(0)->Points.size(), 2 * kQuvZipBlockValues + 1);

    // Cancelled before it starts: the loader on its thread posts only its finish notice.
    Receiver receiver;
    QThreadPool pool;
    auto cancelled = std::make_shared<TViewerOperationSession>(2);
    cancelled->Cancel();
    // A second cancel changes nothing.
    cancelled->Cancel();
    EXPECT_TRUE(cancelled->IsCancelled());
    auto second = listOf(path, {QStringLiteral("T")});
    TQuvZipFileAddToViewer::Create(pool, windowHandle(&receiver), path, second.get(), cancelled, -1, -1);
    ASSERT_TRUE(quvtest::spinUntil([&] { return receiver.finished(); }));
    pool.waitForDone();
    // No block is announced or loaded, yet the finish notice still comes, so a window waiting for
    // it does not wait forever.
    EXPECT_EQ(receiver.notices, (std::vector<Notice>{{2, lnkFileFinished, kLoaderFileRead}}));
    EXPECT_TRUE(second->Sensor(0)->Points.empty());
}

TEST(ViewerSession, CancelFlagAndNoticesToAGoneWindow)
{
    TViewerOperationSession session(3);
    EXPECT_EQ(session.GetSessionID(), 3);
    EXPECT_FALSE(session.IsCancelled());
    session.Cancel();
    session.Cancel();
    EXPECT_TRUE(session.IsCancelled());

    // Pending notices of a window that goes, and notices to a handle that names no window any
    // more: the records go with the events (the sanitizer build checks for leaks).
    auto receiver = std::make_unique<Receiver>();
    // Kept beyond the receiver's life, to post to a window that no longer exists.
    const WindowHandle handle = windowHandle(receiver.get());
    // The event loop does not run before the receiver is deleted, so this notice and the next are
    // still pending then.
    EXPECT_TRUE(PostLoaderNotice(handle, 1, lnkBlockLoaded, 0));
    EXPECT_TRUE(PostLoaderNotice(handle, 1, lnkFileFinished, 0));
    receiver.reset();
    // Posting to a window that is gone returns false instead of failing.
    EXPECT_FALSE(PostLoaderNotice(handle, 1, lnkFileFinished, 0));
    quvtest::spinFor(20);
}

TEST_F(ViewerLoader, AFileAcrossADaylightSavingChangeShowsEachPointInItsOwnLocalTime)
{
    // Stays in force until the test ends, as the local times below depend on it.
    quvtest::ScopedTimeZone berlin("Europe/Berlin");
    // 00:30 UTC (01:30 CET) and 02:30 UTC (04:30 CEST) on the day summer time begins.
    const auto ns = [](int h, int m) {
        return QDateTimeToNs2000(QDateTime(QDate(2025, 3, 30), QTime(h, m), Qt::UTC));
    };
    const QString path = file("dst.qrec");
    pyMake(path, QStringLiteral(R"({"channels": [{"n": 0, "desc": [["ChDescName", "T"], ["ChDescAmount", "2"],
        ["ChDescTmin", "%1"], ["ChDescTmax", "%2"], ["ChDescBlocks", "1"]], "blocks": [[[%1, 1], [%2, 2]]]}]})")
                     .arg(ns(0, 30))
                     .arg(ns(2, 30))
                     .toUtf8());
    auto list = listOf(path, {QStringLiteral("T")});
    // Whole file; the points keep their stored times, and the conversion to local time happens in
    // the lambda below.
    load(*list, -1, -1);
    // Each point in the local time in force at its instant: 01:30 CET and 04:30 CEST.
    const auto wall = [&](std::int64_t i) { return TimeOf(ChartWallTime(list->ChartX(list->Sensor(0)->Points.time(i)))); };
    // The points are stored two hours apart but show three hours apart. One offset for the whole
    // file, say CET, would put the second at 03:30.
    EXPECT_EQ(wall(0), QTime(1, 30));
    EXPECT_EQ(wall(1), QTime(4, 30));
    // TimeOfChartX has to undo ChartX exactly, also after the change.
    EXPECT_EQ(list->TimeOfChartX(list->ChartX(ns(2, 30))), ns(2, 30));
}

TEST_F(ViewerLoader, MutatedFilesEndAsReadOrFailedNeverWorse)
{
    // Bytes flipped, runs zeroed and tails cut at many places of a small file; the sanitizer
    // build checks every load for a crash, a leak or an unbounded allocation.
    const QString seed = file("seed.qrec");
    pyMake(seed, kTwoChannels);
    QFile f(seed);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray original = f.readAll();
    f.close();
    // A fixed start value gives the same mutations on each run, so a failing round can be
    // repeated.
    std::uint32_t state = 12345;
    // Unsigned arithmetic wraps around by definition; the lambda updates the state it refers to
    // and returns it.
    const auto next = [&state] { return state = state * 1664525u + 1013904223u; };
    int failed = 0;
    // A hundred rounds of each kind of damage.
    for (int round = 0; round < 300; ++round) {
        QByteArray bytes = original;
        switch (round % 3) {
        case 0:
            // Up to four bytes change, as places may repeat and a new byte may equal the old one.
            for (int k = 0; k < 4; ++k)
                bytes[qsizetype(next() % bytes.size())] = char(next());
            break;
        case 1: {
            const qsizetype at = qsizetype(next() % bytes.size());
            // Replaces up to 16 bytes by 16 bytes of 0xff. Near the end fewer are taken out than
            // put in: with 5 left, the file grows by 11.
            bytes.replace(at, std::min<qsizetype>(16, bytes.size() - at), QByteArray(16, '\xff'));
            break;
        }
        default:
            // The new length lies between 0 and one byte less than the original, so an empty file
            // is possible.
            bytes.truncate(qsizetype(next() % bytes.size()));
        }
        const QString path = file("mutated.qrec");
        QFile out(path);
        // The same path is used in each round, so Truncate has to drop what the last round wrote.
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
        out.close();
        auto list = listOf(path, {QStringLiteral("T"), QStringLiteral("H")});
        // Odd rounds load the range 15 to 150, even ones the whole file. As the damage repeats
        // every three rounds, each kind meets both.
        const std::int64_t result = LoadFileIntoSensorList(path, *list, round % 2 ? 15 : -1, round % 2 ? 150 : -1, {});
        ASSERT_TRUE(result == kLoaderFileRead || result == kLoaderFileFailed);
        failed += result == kLoaderFileFailed;
        // The undamaged file holds 8 values of T and 2 of H, so no sensor may end up with more
        // than 10 points.
        for (const auto& s : list->Sensors)
            ASSERT_LE(s->Points.size(), 10);
    }
    // Makes sure the mutations do reach the loader's failure path.
    EXPECT_GT(failed, 0);
}
