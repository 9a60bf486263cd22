// ctest-label: readout control control-t2 sim
// The readout road of a first-family logger end to end: the controller runs orderRecordsList and
// orderRecordsReadout on its worker thread against the simulated logger over a pseudo-terminal;
// every value of every data file is checked with Python's zipfile against the memory scenario.

#include "ControlTestSupport.h"
#include "LoggerRig.h"
#include "readout_support.h"
#include "tools/quvreadout_controller.h"

#include "core/ubExceptions.h"
#include "core/ucQuvReg.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quv;
using quvtest::Message;
using quvtest::padded;
using quvtest::RecordingWindow;

namespace {

// The simulated logger reports this number, the port carries it to the controller, and the data
// files must repeat it. The file name check spells it out as SN31337_, so a change here must be
// made there too.
constexpr std::uint32_t kSerial = 31337;
// Scale and offset go both into the simulated logger and into the expected values. Files are
// compared bit by bit, and 0.5 and 1.25 are exact in binary, so the constants bring no rounding of
// their own.
constexpr float kGain = 0.5f;
constexpr float kOfs = 1.25f;

// Three channels of one task, scaled alike on every level.
void describeLogger(quvsim::SimQUVT2& t2)
{
    // The names must differ from each other: expectFileHolds finds the live channel of a file
    // channel by its name alone.
    const char* names[] = {"Temp", "Hum", "Press"};
    const char* units[] = {"C", "%rH", "hPa"};
    t2.store.channels.assign(3, {});
    for (int ch = 0; ch < 3; ++ch) {
        // With the same text and scale on each level, the expected values do not depend on which
        // level a reading goes through.
        for (auto& level : t2.store.channels[static_cast<std::size_t>(ch)].level) {
            level.name = padded<6>(names[ch]);
            level.unit = padded<6>(units[ch]);
            level.gain = quvsim::floatBits(kGain);
            level.ofs = quvsim::floatBits(kOfs);
        }
    }
    // One task over all three channels. RecordingStartedAndStoppedFromTheProgram copies it as the
    // pattern for its own two tasks.
    quvsim::T2Task task;
    task.id = 1;
    task.channelCount = 3;
    task.name = padded<8>("Climate");
    t2.store.tasks = {task};
}

// Member order matters. The log is declared first because the hooks and both windows write into
// it, and it is destroyed last; the controller is declared after the simulator, so it goes away
// before the logger it talks to. savedFolder takes the registry folder before the constructor body
// replaces it.
struct ReadoutRig {
    std::vector<Message> log;
    quvtest::HookScope hooks{log};
    quvtest::SimT2 sim;
    TControllerOwner<quvtest::ReadoutControllerQUVT2> controller;
    RecordingWindow respond{'R', log, true};
    RecordingWindow tile{'T', log};
    QTemporaryDir dir;
    QString savedFolder = RegistryConfig.sRegFileDir;

    explicit ReadoutRig(const quvsim::MemScenario& scenario) : sim(scenario, persona())
    {
        // Without a simulator the controller stays null, so each test asserts sim.ok() before it
        // uses the rig.
        if (!sim.ok())
            return;
        {
            // The simulator answers on its own thread, so its state is changed only under its
            // lock, which is released before the controller is created.
            std::lock_guard<std::recursive_mutex> lock(sim.logger->mutex());
            describeLogger(*sim.t2);
        }
        // Without its closing separator, as the registry may hold it.
        RegistryConfig.sRegFileDir = dir.path();
        controller = TBaseController::create<quvtest::ReadoutControllerQUVT2>(false);
        TQuvPort port;
        port.comport = QString::fromStdString(sim.logger->slavePath());
        port.id_class = MCLASS_QUVT2;
        port.id_ver_pc = MakeID(6, 0);
        port.id_sn = kSerial;
        controller->setQuvPort(port);
        respond.controller = controller.get();
        controller->GUI()->setDatalogger(&tile);
        quvtest::useShortTimings(*controller);
    }
    // RegistryConfig is shared by the whole test program; the next test must not find a path into
    // this rig's deleted temporary folder.
    ~ReadoutRig() { RegistryConfig.sRegFileDir = savedFolder; }

    static quvsim::Persona persona()
    {
        quvsim::Persona p;
        p.serial = kSerial;
        // The top rate index the logger offers. The readout must ask for exactly this index, 5,
        // before its first page.
        p.maxBaudIndex = 5;
        return p;
    }

    // Runs one order to its end and returns the completion the respond window got. Both logs are
    // emptied first, so later counts cover this order only; hooks.handedOver is not emptied and
    // grows by an entry with each readout that hands over files.
    Message run(TOrder order, int timeoutMs = 60000)
    {
        log.clear();
        sim.logger->clearLog();
        controller->startOrder(order, respond.handle());
        quvtest::spinUntil([this] { return !controller->isOrderBusy(); }, timeoutMs);
        for (const Message& m : log)
            if (m.window == 'R' && m.message == WM_QUV_ORDER_DONE)
                return m;
        // Reached also when the wait times out. The failure does not stop the test, which goes on
        // with an empty message.
        ADD_FAILURE() << "no completion for " << OrderText(order).toStdString();
        return {};
    }
    void expectSuccess(TOrder order)
    {
        const Message done = run(order);
        EXPECT_EQ(done.kind, kOrderSucceeded) << OrderText(order).toStdString() << " code " << done.value;
    }
    // Reads the logger, lists its records and selects those given.
    void prepare(const std::vector<int>& selected)
    {
        // The indices count in the record list, which exists only after the second order. Marks
        // are only set here; a record marked earlier stays marked.
        expectSuccess(orderReadInitialInfo);
        expectSuccess(orderRecordsList);
        for (int i : selected)
            controller->Records().GetItem(i)->bSelected = true;
    }
    // The result is returned by value, so a function that returns a reference into the logger's
    // state still gives the caller a copy made under the lock.
    template <class Fn>
    auto withLogger(Fn fn)
    {
        std::lock_guard<std::recursive_mutex> lock(sim.logger->mutex());
        return fn(*sim.t2);
    }
    QStringList filesOnDisk() const
    {
        // Hidden files are listed too, so a leftover temporary file would raise the count.
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }
    std::vector<quvsim::LogEntry> baudRequests() const
    {
        std::vector<quvsim::LogEntry> out;
        // Command 2/32 asks for another rate. Its byte 2 holds the rate index: 5 for this logger's
        // top rate, 0 for 9600.
        for (const auto& e : sim.logger->commands())
            if (e.code() == 2 && e.sub() == 32)
                out.push_back(e);
        return out;
    }
    // Every file channel holds exactly the record's values of the live channel of its name.
    void expectFileHolds(const QString& path, const quvsim::MemRecord& record)
    {
        // The assertions below leave only this helper, not the test that called it.
        const quvtest::FileContents f = quvtest::readWithPython(path);
        ASSERT_TRUE(f.ok) << f.error.toStdString();
        EXPECT_TRUE(f.testzipClean);
        const TQUV& live = *controller->QUV();
        std::set<int> seen;
        for (const auto& fc : f.channels) {
            int ch = -1;
            for (int i = 0; i < live.Channels().Count(); ++i)
                if (live.Channels()[i].getName() == fc.desc.at(QStringLiteral("ChDescName")))
                    ch = i;
            // Must hold before the lines below use ch as an index; it is still -1 when no live
            // channel has the file's name.
            ASSERT_GE(ch, 0) << fc.desc.at(QStringLiteral("ChDescName")).toStdString();
            EXPECT_EQ(fc.desc.at(QStringLiteral("ChDescUnit")), live.Channels()[ch].GetUnit());
            EXPECT_EQ(fc.desc.at(QStringLiteral("ChDescQuvSN")), QString::number(kSerial));
            seen.insert(ch);
            const auto expected = quvtest::expectedValues(record, ch, kGain, kOfs);
            ASSERT_EQ(fc.values.size(), expected.size()) << "channel " << ch;
            for (std::size_t i = 0; i < expected.size(); ++i) {
                // Bits are compared instead of floats, so there is no tolerance and equal NaN
                // patterns match. The break reports the first difference only; the other channels
                // are still checked.
                if (fc.values[i].time != expected[i].time || fc.values[i].bits != expected[i].bits) {
                    ADD_FAILURE() << "channel " << ch << " value " << i;
                    break;
                }
            }
        }
        // The reverse check: a channel with values in the record must be in the file, and a
        // channel without any must be absent.
        for (int ch = 0; ch < live.Channels().Count(); ++ch)
            EXPECT_EQ(seen.count(ch), quvtest::expectedValues(record, ch, kGain, kOfs).empty() ? 0u : 1u) << ch;
    }
};

} // namespace

TEST(ReadoutT2, RecordListOfARecordingLoggerEndsAtItsCurrentPage)
{
    quvsim::MemScenario s = quvsim::memoryTwoRecordings(false);
    ReadoutRig rig(s);
    ASSERT_TRUE(rig.sim.ok());
    // Set before the first order, so the initial reading and the record list both meet a logger
    // that is recording.
    rig.withLogger([](quvsim::SimQUVT2& t2) { t2.recCtrl = 0x01; });  // recording
    rig.expectSuccess(orderReadInitialInfo);
    rig.expectSuccess(orderRecordsList);
    ASSERT_EQ(rig.controller->Records().Count(), 2);
    EXPECT_EQ(rig.controller->Records().GetItem(0)->getFirstPage(), s.records[0].firstPage);
    EXPECT_EQ(rig.controller->Records().GetItem(1)->getStartPage(), s.records[1].startPage);
    EXPECT_TRUE(rig.controller->RecordSelected());
}

TEST(ReadoutT2, SelectedRecordsBecomeExactDataFilesAtTheTopRate)
{
    const quvsim::MemScenario s = quvsim::memoryTwoRecordings();
    ReadoutRig rig(s);
    ASSERT_TRUE(rig.sim.ok());
    // Marks both records; the mark on record 1 is still there for the second readout below.
    rig.prepare({0, 1});
    rig.expectSuccess(orderRecordsReadout);

    ASSERT_EQ(rig.hooks.handedOver.size(), 1u);
    const QStringList files = rig.hooks.handedOver[0];
    ASSERT_EQ(files.size(), 2);
    // The rig's folder has no closing separator, so this fails if the readout simply joins folder
    // and file name.
    EXPECT_TRUE(files[0].startsWith(rig.dir.path() + QStringLiteral("/SN31337_")));
    rig.expectFileHolds(files[0], s.records[0]);  // in list order: newest first
    rig.expectFileHolds(files[1], s.records[1]);
    EXPECT_EQ(rig.filesOnDisk().size(), 2);

    // Up to the logger's top rate before the first page, back to 9600 at the end.
    const auto baud = rig.baudRequests();
    ASSERT_EQ(baud.size(), 2u);
    EXPECT_EQ(baud[0].bytes[2], 5);
    EXPECT_EQ(baud[1].bytes[2], 0);
    // Command 11 fetches a page. Each one must have been sent at the top rate and answered, so no
    // page was read before the change of rate or after the return.
    for (const auto& e : rig.sim.logger->commands()) {
        if (e.code() == 11) {
            EXPECT_EQ(e.loggerRate, 5);
            EXPECT_TRUE(e.answered);
        }
    }
    // The requests show only what was asked; this shows that the logger really went back.
    EXPECT_EQ(rig.sim.logger->loggerRate(), 0);

    // A second readout hands over only its own file.
    rig.controller->Records().GetItem(0)->bSelected = false;
    // Record 1 alone is still selected, so the second entry of handedOver holds one file although
    // the folder also has those of the first readout.
    rig.expectSuccess(orderRecordsReadout);
    ASSERT_EQ(rig.hooks.handedOver.size(), 2u);
    ASSERT_EQ(rig.hooks.handedOver[1].size(), 1);
    EXPECT_TRUE(rig.hooks.handedOver[1][0].endsWith(QStringLiteral("_1.qrec")));
    rig.expectFileHolds(rig.hooks.handedOver[1][0], s.records[1]);
}

TEST(ReadoutT2, RefusalsComeBeforeTheRateChanges)
{
    struct Case {
        const char* name;
        bool recording;
        bool select;
        TQuvExceptionCode code;
    };
    const Case cases[] = {
        {"nothing selected", false, false, tecRECORD_EMPTY_SELECTION},
        {"logger recording", true, true, tecRECORD_RUNNING},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReadoutRig rig(quvsim::memoryNoWrap(false));
        ASSERT_TRUE(rig.sim.ok());
        rig.prepare(c.select ? std::vector<int>{0} : std::vector<int>{});
        // Set after prepare, so the list is read from an idle logger and the recording is first
        // met by the readout. That case selects a record, which keeps the empty selection from
        // being the reason for the refusal.
        rig.withLogger([&](quvsim::SimQUVT2& t2) { t2.recCtrl = c.recording ? 0x02 : 0x00; });
        const Message done = rig.run(orderRecordsReadout);
        EXPECT_EQ(done.kind, kOrderFailed);
        EXPECT_EQ(done.value, c.code);
        EXPECT_TRUE(rig.baudRequests().empty());
        EXPECT_EQ(quvtest::countCommands(rig.sim.logger->commands(), 11), 0);
        EXPECT_TRUE(rig.filesOnDisk().isEmpty());
    }
}

TEST(ReadoutT2, LoggerPulledOutKeepsEarlierFilesAndLeavesNoPartialOne)
{
    const quvsim::MemScenario s = quvsim::memoryTwoRecordings();
    ReadoutRig rig(s);
    ASSERT_TRUE(rig.sim.ok());
    rig.prepare({0, 1});
    // The cut at 65 falls inside the second record: the first is complete after 50 pages, and its
    // file must survive the failure and still be handed over.
    rig.sim.pages->setDisconnectAfterPages(65);  // the first record has 50 pages
    const Message done = rig.run(orderRecordsReadout);
    EXPECT_EQ(done.kind, kOrderFailed);
    EXPECT_EQ(done.value, tecPORT_ERROR);
    ASSERT_EQ(rig.filesOnDisk().size(), 1) << rig.filesOnDisk().join(' ').toStdString();
    ASSERT_EQ(rig.hooks.handedOver.size(), 1u);
    ASSERT_EQ(rig.hooks.handedOver[0].size(), 1);
    rig.expectFileHolds(rig.hooks.handedOver[0][0], s.records[0]);
    EXPECT_FALSE(rig.controller->Transfer()->isPortOpen());
}

TEST(ReadoutT2, CancelledReadoutAsksTheLoggerBackTo9600)
{
    const quvsim::MemScenario s = quvsim::memoryTwoRecordings();
    ReadoutRig rig(s);
    ASSERT_TRUE(rig.sim.ok());
    rig.prepare({0, 1});
    // Paced slowly enough that the cancel meets the second record even when a loaded machine
    // stalls this thread for a second.
    rig.sim.pages->setPacedBitRate(400000);
    // The steps of run() are written out here because run() returns only when the order has ended,
    // too late for a cancel.
    rig.log.clear();
    rig.sim.logger->clearLog();
    rig.controller->startOrder(orderRecordsReadout, rig.respond.handle());
    // The first record takes 50 pages, so at 55 its file is complete and the second has begun.
    // That is why one file is expected below.
    quvtest::spinUntil([&] { return rig.sim.pages->fullPagesServed() >= 55; }, 30000);
    rig.controller->cancelOrder();
    quvtest::spinUntil([&] { return !rig.controller->isOrderBusy(); }, 30000);
    Message done{};
    for (const Message& m : rig.log)
        if (m.window == 'R' && m.message == WM_QUV_ORDER_DONE)
            done = m;
    EXPECT_EQ(done.kind, kOrderFailed);
    EXPECT_EQ(done.value, tecCANCEL);
    EXPECT_EQ(rig.filesOnDisk().size(), 1);
    const auto baud = rig.baudRequests();
    ASSERT_FALSE(baud.empty());
    // Only the last request counts here: whatever rates were asked for before, the final one must
    // be index 0.
    EXPECT_EQ(baud.back().bytes[2], 0);
    EXPECT_EQ(rig.sim.logger->loggerRate(), 0);
}

TEST(ReadoutT2, DamagedPagesAreCountedInTheDebugOutput)
{
    const quvsim::MemScenario s = quvsim::memoryDamagedExtHeader();
    ReadoutRig rig(s);
    ASSERT_TRUE(rig.sim.ok());
    rig.prepare({0});
    // Takes away what the preparing orders left, so the one entry expected below comes from the
    // readout.
    rig.controller->takeDebug();
    rig.expectSuccess(orderRecordsReadout);
    const QStringList debug = rig.controller->takeDebug();
    ASSERT_EQ(debug.size(), 1);
    EXPECT_TRUE(debug[0].contains(QStringLiteral("2 page(s)"))) << debug[0].toStdString();
    ASSERT_EQ(rig.hooks.handedOver.size(), 1u);
    // The damaged pages are reported, yet the order succeeds and the file must match the
    // scenario's values exactly.
    rig.expectFileHolds(rig.hooks.handedOver[0][0], s.records[0]);
}

// The road a user takes: start a recording from the program, let the logger record, stop it,
// list and read it out. The logger records two tasks at their own intervals (one channel left
// out) on its slow curves, on the pages after the two recordings already there; the file holds
// every value the simulator wrote, read back with Python.
TEST(ReadoutT2, RecordingStartedAndStoppedFromTheProgramIsReadOutValueByValue)
{
    ReadoutRig rig(quvsim::memoryTwoRecordings(false));
    ASSERT_TRUE(rig.sim.ok());
    // The test and the logger share this clock, so 40 minutes of recording pass in one call
    // without waiting.
    auto clock = std::make_shared<quvsim::SimClock>();
    rig.withLogger([&](quvsim::SimQUVT2& t2) {
        t2.setClock(clock);
        t2.curve = true;
        t2.rtcNow = quvtest::secondsSince2000(QDateTime::currentDateTimeUtc());
        t2.store.channels[0].recMask = 1;
        t2.store.channels[2].recMask = 1;
        // Both tasks are copied before the store's list is replaced. The rate counts 1/512 s: 1024
        // is 2 s, and 3 * 512 + 100 = 1636 is about 3.2 s, which does not fall on whole seconds.
        quvsim::T2Task fast = t2.store.tasks[0], slow = fast;
        fast.channelCount = 2;
        fast.rate = 1024; // steps in whole seconds, and time jumps where the other task's fall between
        slow.id = 2;
        slow.channelBase = 2;
        slow.channelCount = 1;
        slow.rate = 3 * 512 + 100;
        t2.store.tasks = {fast, slow};
    });
    rig.expectSuccess(orderReadInitialInfo);
    rig.expectSuccess(orderStart);
    EXPECT_TRUE(rig.controller->QUV()->getRecordActive());
    // Has to lie between start and stop, since the recording's length is the clock time between
    // them.
    clock->advance(std::chrono::minutes(40));
    rig.expectSuccess(orderStop);
    EXPECT_FALSE(rig.controller->QUV()->getRecordActive());

    rig.expectSuccess(orderRecordsList);
    // The simulator's thread keeps its recordings: copied under its lock.
    const auto recordings = rig.withLogger([](quvsim::SimQUVT2& t2) { return t2.recordings(); });
    ASSERT_EQ(recordings.size(), 1u);
    const quvsim::SimRecording& made = recordings[0];
    EXPECT_EQ(made.startPage, 100u);
    EXPECT_GT(made.pageCount, 5u);
    ASSERT_EQ(rig.controller->Records().Count(), 3);
    const TBaseRecordInfo& newest = *rig.controller->Records().GetItem(0);
    EXPECT_EQ(newest.getStartPage(), made.startPage);
    // First and last page both belong to the record, hence the + 1; likewise the current page is
    // start + count - 1, so 10 pages from page 100 would end at 109.
    EXPECT_EQ(newest.getLastPage() - newest.getFirstPage() + 1, made.pageCount);
    EXPECT_EQ(rig.controller->QUV()->REC_PAGE, made.startPage + made.pageCount - 1);

    rig.controller->Records().GetItem(0)->bSelected = true;
    rig.expectSuccess(orderRecordsReadout);
    ASSERT_EQ(rig.hooks.handedOver.size(), 1u);
    ASSERT_EQ(rig.hooks.handedOver[0].size(), 1);
    // Only the samples are filled in; they are what the file is compared with.
    quvsim::MemRecord expected;
    expected.samples = made.samples;
    // From the start to 40 minutes on, both ends included, at each task's interval.
    EXPECT_EQ(quvtest::expectedValues(expected, 0, kGain, kOfs).size(), 40u * 60 / 2 + 1);
    // Channel 1 has no recording mask, so expectFileHolds will insist that the file does not
    // contain it.
    EXPECT_EQ(quvtest::expectedValues(expected, 1, kGain, kOfs).size(), 0u);
    // Whole intervals only: 1228800 / 1636 gives 751, plus the value at the start makes 752. The 2
    // s task gives 1200 + 1 = 1201.
    EXPECT_EQ(quvtest::expectedValues(expected, 2, kGain, kOfs).size(), 40u * 60 * 512 / (3 * 512 + 100) + 1);
    rig.expectFileHolds(rig.hooks.handedOver[0][0], expected);
}

TEST(ReadoutTool, ReplaysAMemoryImageServedByQuvsim)
{
    const quvsim::MemScenario s = quvsim::memoryTwoRecordings();
    QTemporaryDir dir;
    // The tool gets only a memory image, so serial number, last page and channel count come as
    // arguments, and values are expected unscaled, with gain 1 and offset 0.
    const quvtest::ToolRun run =
        quvtest::runReadoutTool(s.pages, dir, {"--sn", "555", "--last-page", "99", "--channels", "3"});
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QStringList& files = run.files;

    ASSERT_EQ(files.size(), 2);
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(QFileInfo(files[k]).fileName().startsWith(QStringLiteral("SN555_")));
        const quvtest::FileContents f = quvtest::readWithPython(files[k]);
        ASSERT_TRUE(f.ok) << f.error.toStdString();
        for (const auto& fc : f.channels) {
            // The channel number is what follows the first two characters of the name.
            const int ch = fc.desc.at(QStringLiteral("ChDescName")).trimmed().mid(2).toInt();
            const auto expected = quvtest::expectedValues(s.records[static_cast<std::size_t>(k)], ch, 1.0f, 0.0f);
            // Has to come before std::equal, which reads as many file values as there are expected
            // ones and does not check where the file's end.
            ASSERT_EQ(fc.values.size(), expected.size());
            EXPECT_TRUE(std::equal(expected.begin(), expected.end(), fc.values.begin(), [](const auto& a, const auto& b) {
                return a.time == b.time && a.bits == b.bits;
            }));
        }
    }
}

TEST(ReadoutTool, MissingPortFailsWithItsError)
{
    QTemporaryDir dir;
    QProcess tool;
    // The port path lies in a fresh temporary folder, so nothing can exist there.
    tool.start(qEnvironmentVariable("QUV_TEST_BINARY_DIR") + QStringLiteral("/tests/quvreadout"),
               {dir.filePath(QStringLiteral("no-such-port")), dir.filePath(QStringLiteral("out"))});
    // Also false when the tool could not be started, for example because the environment variable
    // is not set; the exit code below would then say nothing.
    ASSERT_TRUE(tool.waitForFinished(60000));
    EXPECT_NE(tool.exitCode(), 0);
    EXPECT_FALSE(tool.readAllStandardError().isEmpty());
    // The error belongs on the error stream alone; standard output stays empty when no file was
    // made.
    EXPECT_TRUE(tool.readAllStandardOutput().isEmpty());
}
