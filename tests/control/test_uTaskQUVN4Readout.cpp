// ctest-label: readout control control-n4 sim
// The readout road of a second-family logger end to end: the controller runs orderRecordsList
// and orderRecordsReadout on its worker thread against the simulated logger over a
// pseudo-terminal. The memory is encoded by the simulator from the page format (time steps of
// both forms, float values, a plug-in sensor named in a start page); every value of every data
// file is read back with Python's zipfile and struct and compared with the simulator's list.

#include "N4LoggerRig.h"
#include "readout_support.h"

#include "control/ubRecordInfo.h"
#include "core/ubExceptions.h"
#include "core/ucQuvReg.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>

using namespace quv;
using quvtest::Message;

namespace {

// The channel names the rig's logger gives, as the live copy announces them.
const QString kName0 = QStringLiteral("Temp");
const QString kName1 = QStringLiteral("Flow Flex12345678");

struct ReadoutRigN4 {
    quvsim::MemScenario scenario = quvsim::memoryTwoRecordingsN4();
    quvtest::N4Rig rig;
    std::unique_ptr<quvsim::MemoryPageServer> pages;
    QTemporaryDir dir;
    QString savedFolder = RegistryConfig.sRegFileDir;

    ReadoutRigN4()
    {
        rig.withLogger([this](quvsim::SimQUVN4& n4) { quvsim::installMemory(n4, scenario); });
        pages = std::make_unique<quvsim::MemoryPageServer>(*rig.sim, *rig.n4);
        // Without its closing separator, as the registry may hold it.
        RegistryConfig.sRegFileDir = dir.path();
    }
    ~ReadoutRigN4() { RegistryConfig.sRegFileDir = savedFolder; }

    TRecordInfoList& records() { return dynamic_cast<TRecordInfoList&>(*rig.controller->RecordInfoList()); }
    // Reads the logger, lists its records and selects them all.
    void prepare()
    {
        rig.expectSuccess(orderReadInitialInfo);
        rig.expectSuccess(orderRecordsList);
        for (int i = 0; i < records().Count(); ++i)
            records().GetItem(i)->bSelected = true;
    }
    // Starts the readout; the completion once the worker has ended.
    Message readoutUntil(const std::function<bool()>& midway, const std::function<void()>& then)
    {
        rig.log.clear();
        rig.sim->clearLog();
        rig.controller->startOrder(orderRecordsReadout, rig.respond.handle());
        quvtest::spinUntil(midway, 30000);
        then();
        quvtest::spinUntil([this] { return !rig.controller->isOrderBusy(); }, 60000);
        for (const Message& m : rig.log)
            if (m.window == 'R' && m.message == WM_QUV_ORDER_DONE)
                return m;
        ADD_FAILURE() << "no completion for the readout";
        return {};
    }
    QStringList filesOnDisk() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System); }
    std::vector<int> baudIndexes() const
    {
        std::vector<int> out;
        for (const auto& e : rig.sim->commands())
            if (e.code() == 2 && e.sub() == 32)
                out.push_back(e.bytes[2]);
        return out;
    }

    // The file holds, channel by channel, exactly the record's values under the names given.
    void expectFileHolds(const QString& path, const quvsim::MemRecord& record,
                         const std::vector<std::pair<QString, QString>>& names)
    {
        const quvtest::FileContents f = quvtest::readWithPython(path);
        ASSERT_TRUE(f.ok) << f.error.toStdString();
        EXPECT_TRUE(f.testzipClean);
        ASSERT_EQ(f.channels.size(), names.size());
        for (std::size_t k = 0; k < f.channels.size(); ++k) {
            SCOPED_TRACE(k);
            // The channels appear in the order of their first values: channel 0 leads every round.
            const quvtest::FileChannel& fc = f.channels[k];
            EXPECT_EQ(fc.desc.at(QStringLiteral("ChDescName")), names[k].first);
            EXPECT_EQ(fc.desc.at(QStringLiteral("ChDescUnit")), names[k].second);
            EXPECT_EQ(fc.desc.at(QStringLiteral("ChDescQuvSN")), QString::number(quvtest::kSerialN4));
            std::vector<quvtest::FileValue> expected;
            for (const auto& s : record.samples)
                if (s.channel == static_cast<int>(k))
                    expected.push_back({s.timeNs, s.bits});
            ASSERT_EQ(fc.values.size(), expected.size());
            for (std::size_t i = 0; i < expected.size(); ++i) {
                if (fc.values[i].time != expected[i].time || fc.values[i].bits != expected[i].bits) {
                    ADD_FAILURE() << "value " << i << ": " << fc.values[i].time << " " << fc.values[i].bits
                                  << ", expected " << expected[i].time << " " << expected[i].bits;
                    break;
                }
            }
        }
    }
    void expectNewerRecord(const QString& path)
    {
        expectFileHolds(path, scenario.records[0],
                        {{kName0, QStringLiteral("C")}, {QStringLiteral("Pt100 Flex777"), QStringLiteral("°C")}});
    }
    void expectOlderRecord(const QString& path)
    {
        expectFileHolds(path, scenario.records[1], {{kName0, QStringLiteral("C")}, {kName1, QStringLiteral("l/min")}});
    }
};

} // namespace

TEST(ReadoutN4, RecordListRefreshesTheLoggerBeforeTheScan)
{
    ReadoutRigN4 r;
    r.rig.expectSuccess(orderReadInitialInfo);
    r.rig.withLogger([](quvsim::SimQUVN4& n4) {
        n4.store.quvName = quvtest::padded<24>("Cellar");
        n4.store.channels[0].measValue = quvtest::floatBits(-3.5f);
    });
    r.rig.expectSuccess(orderRecordsList);

    EXPECT_EQ(r.rig.live().QUVNAME, QStringLiteral("Cellar"));
    EXPECT_EQ(r.rig.live().Channels()[0].fValue, -3.5f);
    // Name, live values and the tasks' start all come before the recording state and the pages.
    const auto& log = r.rig.sim->commands();
    const auto firstOf = [&](int code, int sub) {
        for (std::size_t i = 0; i < log.size(); ++i)
            if (log[i].code() == code && (sub < 0 || log[i].sub() == sub))
                return static_cast<int>(i);
        return -1;
    };
    const int page = firstOf(11, -1);
    ASSERT_GE(page, 0);
    for (const auto& [code, sub] : {std::pair{3, 13}, std::pair{1, 48}, std::pair{2, 6}, std::pair{1, 32}}) {
        const int at = firstOf(code, sub);
        EXPECT_GE(at, 0) << code << "/" << sub;
        EXPECT_LT(at, page) << code << "/" << sub;
    }

    ASSERT_EQ(r.records().Count(), 2);
    for (int i = 0; i < 2; ++i) {
        const quvsim::MemRecord& want = r.scenario.records[static_cast<std::size_t>(i)];
        const TBaseRecordInfo& got = *r.records().GetItem(i);
        EXPECT_EQ(got.getFirstPage(), want.firstPage) << i;
        EXPECT_EQ(got.getLastPage(), want.lastPage) << i;
        EXPECT_EQ(got.getStartPage(), want.startPage) << i;
        EXPECT_EQ(got.getStartTime(), want.firstTimeNs) << i;
    }
}

TEST(ReadoutN4, TwoRecordsBecomeTwoExactFilesEachWithItsOwnSensorNames)
{
    ReadoutRigN4 r;
    r.prepare();
    r.rig.expectSuccess(orderRecordsReadout);

    ASSERT_EQ(r.rig.hooks.handedOver.size(), 1u);
    const QStringList files = r.rig.hooks.handedOver[0];
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(r.filesOnDisk().size(), 2);
    EXPECT_TRUE(QFileInfo(files[0]).fileName().startsWith(QStringLiteral("SN8150_20260116_")))
        << files[0].toStdString();
    // In list order, newest first; the sensor of the newer recording names only its file.
    r.expectNewerRecord(files[0]);
    r.expectOlderRecord(files[1]);
    EXPECT_EQ(r.rig.live().Channels()[1].getName(), kName1);

    // Each page asked for once and answered, each recording's pages in order.
    std::vector<int> pages;
    for (const auto& e : r.rig.sim->commands()) {
        if (e.code() == 11 && (e.bytes[5] | (e.bytes[6] << 8)) == quvsim::kMemPageSize) {
            EXPECT_TRUE(e.answered);
            pages.push_back(e.bytes[3] | (e.bytes[4] << 8));
        }
    }
    ASSERT_EQ(pages.size(), r.scenario.records[0].pageCount() + r.scenario.records[1].pageCount());
    int crossings = 0;
    for (std::size_t i = 1; i < pages.size(); ++i)
        crossings += pages[i] != pages[i - 1] + 1;
    EXPECT_EQ(crossings, 1);
    std::sort(pages.begin(), pages.end());
    EXPECT_EQ(std::adjacent_find(pages.begin(), pages.end()), pages.end());

    // Up to the logger's top rate before the first page, back to 9600 at the end.
    EXPECT_EQ(r.baudIndexes(), (std::vector<int>{4, 0}));
    for (const auto& e : r.rig.sim->commands()) {
        if (e.code() == 11) {
            EXPECT_EQ(e.loggerRate, 4);
        }
    }
    EXPECT_EQ(r.rig.sim->loggerRate(), 0);
}

// The logger's page answers go bad in the second record; the link keeps asking until the user
// cancels, which fails the order like any error of the record loop.
TEST(ReadoutN4, FailedReadoutKeepsTheFinishedFileAndAsksTheLoggerBackTo9600)
{
    ReadoutRigN4 r;
    r.prepare();
    // Paced so that the answers go bad while the second record is read, even on a loaded machine.
    r.pages->setPacedBitRate(200000);
    const Message done = r.readoutUntil([&] { return r.pages->fullPagesServed() >= 55; },
                                        [&] {
                                            r.rig.sim->injectFault(quvsim::Fault::WrongCrc, 100000, 11);
                                            const int asked = r.rig.requests(11);
                                            quvtest::spinUntil([&] { return r.rig.requests(11) >= asked + 3; },
                                                               30000);
                                            r.rig.controller->cancelOrder();
                                        });
    r.rig.sim->clearFaults();
    EXPECT_EQ(done.kind, kOrderFailed);
    EXPECT_EQ(done.value, tecCANCEL);

    ASSERT_EQ(r.filesOnDisk().size(), 1) << r.filesOnDisk().join(' ').toStdString();
    ASSERT_EQ(r.rig.hooks.handedOver.size(), 1u);
    ASSERT_EQ(r.rig.hooks.handedOver[0].size(), 1);
    r.expectNewerRecord(r.rig.hooks.handedOver[0][0]);
    const std::vector<int> baud = r.baudIndexes();
    ASSERT_FALSE(baud.empty());
    EXPECT_EQ(baud.front(), 4);
    EXPECT_EQ(baud.back(), 0);
    EXPECT_EQ(r.rig.sim->loggerRate(), 0);
}

TEST(ReadoutN4, LoggerPulledOutKeepsEarlierFilesAndLeavesNoPartialOne)
{
    ReadoutRigN4 r;
    r.prepare();
    r.pages->setDisconnectAfterPages(65); // the newer record has 50 pages
    const Message done = r.readoutUntil([] { return true; }, [] {});
    EXPECT_EQ(done.kind, kOrderFailed);
    EXPECT_EQ(done.value, tecPORT_ERROR);
    ASSERT_EQ(r.filesOnDisk().size(), 1) << r.filesOnDisk().join(' ').toStdString();
    ASSERT_EQ(r.rig.hooks.handedOver.size(), 1u);
    ASSERT_EQ(r.rig.hooks.handedOver[0].size(), 1);
    r.expectNewerRecord(r.rig.hooks.handedOver[0][0]);
    EXPECT_FALSE(r.rig.controller->Transfer()->isPortOpen());
}

// The first file is committed while the second record is read; its failure (the data folder is
// gone) still fails the readout, and nothing half-written stays behind.
TEST(ReadoutN4, FailedCommitOfAFinishedFileFailsTheReadout)
{
    ReadoutRigN4 r;
    r.prepare();
    r.pages->setPacedBitRate(200000);
    const Message done = r.readoutUntil([&] { return r.pages->fullPagesServed() >= 10; },
                                        [&] { ASSERT_TRUE(QDir(r.dir.path()).removeRecursively()); });
    EXPECT_EQ(done.kind, kOrderFailed);
    EXPECT_NE(done.value, tecPORT_ERROR);
    EXPECT_NE(done.value, tecCANCEL);
    EXPECT_FALSE(QDir(r.dir.path()).exists());
    for (const QStringList& files : r.rig.hooks.handedOver)
        EXPECT_TRUE(files.isEmpty()) << files.join(' ').toStdString();
    const std::vector<int> baud = r.baudIndexes();
    ASSERT_FALSE(baud.empty());
    EXPECT_EQ(baud.back(), 0);
    EXPECT_EQ(r.rig.sim->loggerRate(), 0);
}

// This family's recording state refuses the readout before the rate changes; the rest of the
// refusals are the road both families share.
TEST(ReadoutN4, RecordingLoggerIsRefusedBeforeTheRateChanges)
{
    ReadoutRigN4 r;
    r.prepare();
    r.rig.withLogger([](quvsim::SimQUVN4& n4) { n4.recCtrl = 0x02; });
    const Message done = r.rig.run(orderRecordsReadout);
    EXPECT_EQ(done.kind, kOrderFailed);
    EXPECT_EQ(done.value, tecRECORD_RUNNING);
    EXPECT_TRUE(r.baudIndexes().empty());
    EXPECT_EQ(r.rig.requests(11), 0);
    EXPECT_TRUE(r.filesOnDisk().isEmpty());
}

// Start, record, stop, list and read out, as a user does: two tasks at intervals long enough for
// time steps of both forms, on the pages after the recordings already there; the file holds
// every value the simulator wrote, as the pages keep it (the upper three bytes of the single).
TEST(ReadoutN4, RecordingStartedAndStoppedFromTheProgramIsReadOutValueByValue)
{
    ReadoutRigN4 r;
    auto clock = std::make_shared<quvsim::SimClock>();
    r.rig.withLogger([&](quvsim::SimQUVN4& n4) {
        n4.setClock(clock);
        n4.curve = true;
        quvsim::T2Task first = n4.store.tasks[0], second = first;
        first.channelCount = 1;
        first.rate = 4500;
        second.id = 2;
        second.channelBase = 1;
        second.channelCount = 1;
        second.rate = 5120; // five seconds
        n4.store.tasks = {first, second};
    });
    r.rig.expectSuccess(orderReadInitialInfo);
    r.rig.expectSuccess(orderStart);
    EXPECT_TRUE(r.rig.live().getRecordActive());
    // The live values follow the curve the recording writes.
    clock->advance(std::chrono::seconds(75));
    r.rig.expectSuccess(orderReadInitialInfo);
    const float live = r.rig.live().Channels()[1].fValue;
    clock->advance(std::chrono::minutes(60) - std::chrono::seconds(75));
    r.rig.expectSuccess(orderStop);
    EXPECT_FALSE(r.rig.live().getRecordActive());

    // The simulator's thread keeps its recordings: copied under its lock.
    const auto recordings = r.rig.withLogger([](quvsim::SimQUVN4& n4) { return n4.recordings(); });
    ASSERT_EQ(recordings.size(), 1u);
    const quvsim::SimRecording& made = recordings[0];
    EXPECT_EQ(made.startPage, 80u);
    EXPECT_GT(made.pageCount, 5u);
    quvsim::MemRecord expected;
    expected.samples = made.samples;
    const auto count = [&](int ch) {
        return std::count_if(made.samples.begin(), made.samples.end(), [ch](const auto& s) { return s.channel == ch; });
    };
    EXPECT_EQ(count(0), 3600 * 1024 / 4500 + 1);
    EXPECT_EQ(count(1), 3600 * 1024 / 5120 + 1);
    const auto at75 = std::find_if(made.samples.begin(), made.samples.end(), [&](const auto& s) {
        return s.channel == 1 && s.timeNs - made.samples.front().timeNs == 75'000'000'000LL;
    });
    ASSERT_NE(at75, made.samples.end());
    EXPECT_NEAR(live, std::bit_cast<float>(at75->bits), 1e-3f);

    r.rig.expectSuccess(orderRecordsList);
    EXPECT_NE(r.rig.live().Channels()[1].fValue, live) << "an hour on, the live value has moved";
    ASSERT_EQ(r.records().Count(), 3);
    EXPECT_EQ(r.records().GetItem(0)->getStartPage(), made.startPage);
    EXPECT_EQ(r.records().GetItem(0)->getLastPage() - r.records().GetItem(0)->getFirstPage() + 1, made.pageCount);
    r.records().GetItem(0)->bSelected = true;
    r.rig.expectSuccess(orderRecordsReadout);
    ASSERT_EQ(r.rig.hooks.handedOver.size(), 1u);
    ASSERT_EQ(r.rig.hooks.handedOver[0].size(), 1);
    r.expectFileHolds(r.rig.hooks.handedOver[0][0], expected, {{kName0, QStringLiteral("C")}, {kName1, QStringLiteral("l/min")}});
}

TEST(ReadoutToolN4, ReadsASecondFamilyLoggerServedByQuvsim)
{
    const quvsim::MemScenario s = quvsim::memoryTwoRecordingsN4();
    QTemporaryDir dir;
    const quvtest::ToolRun run = quvtest::runReadoutTool(
        s.pages, dir, {"--class", "0x6617", "--version", "0x0218", "--sn", "556", "--last-page", "79", "--channels", "2"});
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QStringList& files = run.files;

    ASSERT_EQ(files.size(), 2);
    const QString names[2][2] = {{"CH0", "Pt100 Flex777"}, {"CH0", "CH1"}};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(QFileInfo(files[k]).fileName().startsWith(QStringLiteral("SN556_")));
        const quvtest::FileContents f = quvtest::readWithPython(files[k]);
        ASSERT_TRUE(f.ok) << f.error.toStdString();
        ASSERT_EQ(f.channels.size(), 2u);
        for (int ch = 0; ch < 2; ++ch) {
            EXPECT_EQ(f.channels[ch].desc.at(QStringLiteral("ChDescName")), names[k][ch]);
            std::vector<quvtest::FileValue> expected;
            for (const auto& v : s.records[static_cast<std::size_t>(k)].samples)
                if (v.channel == ch)
                    expected.push_back({v.timeNs, v.bits});
            ASSERT_EQ(f.channels[ch].values.size(), expected.size());
            EXPECT_TRUE(std::equal(expected.begin(), expected.end(), f.channels[ch].values.begin(),
                                   [](const auto& a, const auto& b) { return a.time == b.time && a.bits == b.bits; }));
        }
    }
}
