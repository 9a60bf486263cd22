// ctest-label: discovery
#include "support/EventLoop.h"
#include "comm/ubQuvPorts.h"
#include "comm/ubRegisteredQUV.h"
#include "comm/ucQuvConstants.h"
#include "sim/SimLogger.h"
#include "sim/persona_discovery.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace quv {
namespace {

using namespace std::chrono_literals;
using quvsim::Fault;
using quvsim::LogEntry;
using quvsim::Persona;
using quvsim::SimLogger;

// A port list the test changes at will (GUI thread only).
class FakePortSource : public PortSource {
public:
    QList<PortInfo> ports() const override
    {
        ++reads;
        return ports_;
    }
    void add(const QString& name, bool adapter = true) { ports_.append(PortInfo{name, name, adapter}); }
    void remove(const QString& name)
    {
        ports_.removeIf([&](const PortInfo& p) { return p.name == name; });
    }

    mutable int reads = 0; // the system's list is slow to read: every read counts

private:
    QList<PortInfo> ports_;
};

// The data loggers view's part: receives WM_QUV_PORT_PROBED and hands the port back.
class ProbeReceiver : public QObject {
public:
    std::vector<std::uint64_t> probed; // lParams in arrival order

    bool event(QEvent* e) override
    {
        if (windowMessageOf(e) != WM_QUV_PORT_PROBED)
            return QObject::event(e);
        const auto* message = static_cast<WindowMessageEvent*>(e);
        EXPECT_EQ(message->wParam(), 0);
        probed.push_back(message->lParam());
        return true;
    }
};


std::unique_ptr<SimLogger> startSim(Persona persona, const std::function<void(SimLogger&)>& setUp = {})
{
    auto sim = std::make_unique<SimLogger>(persona);
    sim->addCommonCommands();
    if (setUp)
        setUp(*sim);
    if (!sim->start())
        return nullptr;
    return sim;
}

std::vector<LogEntry> commandsOf(const SimLogger& sim) { return sim.commands(); }

quvsim::Frame frame(std::initializer_list<std::uint8_t> first7)
{
    quvsim::Frame f{};
    std::copy(first7.begin(), first7.end(), f.begin());
    f[7] = quvsim::crc8Maxim(f.data(), 7);
    return f;
}

class QuvPortsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        source = std::make_shared<FakePortSource>();
        list = std::make_unique<TQuvPortList>(source);
        list->setProbeTiming(TQuvProbeTiming{20ms, 120ms});
        window = windowHandle(&receiver);
    }

    void TearDown() override { list.reset(); }

    // Waits for the probe message of the port, hands it back like the view does, and returns
    // whether a known logger answered.
    bool finishProbe(TQuvPort& port, std::size_t messagesBefore)
    {
        const bool arrived = quvtest::spinUntil([&] {
            return std::count(receiver.probed.begin() + static_cast<std::ptrdiff_t>(messagesBefore),
                              receiver.probed.end(), static_cast<std::uint64_t>(port.ID))
                   > 0;
        });
        EXPECT_TRUE(arrived) << port.comport.toStdString();
        TQuvPort* handed = nullptr;
        const bool ok = list->HandleProbeFinished(static_cast<std::uint64_t>(port.ID), handed);
        EXPECT_EQ(handed, &port);
        return ok;
    }

    TQuvPort& portNamed(const QString& name)
    {
        const int index = list->findComPort(name);
        EXPECT_GE(index, 0);
        return *list->getItem(index);
    }

    std::shared_ptr<FakePortSource> source;
    std::unique_ptr<TQuvPortList> list;
    ProbeReceiver receiver;
    WindowHandle window = 0;
};

TEST_F(QuvPortsTest, IdentifiesLoggersByClassVersionAndSerialNumber)
{
    // The registry as the two families fill it, with stand-in factories.
    static const auto first = [](bool) -> TControllerOwner<TBaseController> { return nullptr; };
    static const auto second = [](bool) -> TControllerOwner<TBaseController> { return nullptr; };
    TRegisteredQuvList registry;
    registry.addController(0x6601, 0x0600, 0x0606, +first);
    registry.addController(0x6617, 0x0200, 0x021C, +second);

    enum class Sn { Code1Sub3, Code6, None };
    struct Case {
        const char* name;
        Persona persona;
        TQuvPortError outcome;
        Sn snRequest;
        TBaseControllerRef controller;
        bool modelMatch;
    };
    const Case cases[] = {
        {"first family", {0x6601, 0x0603, 0x0105, 40001}, qpeOK, Sn::Code1Sub3, +first, true},
        {"first family, firmware 6.7", {0x6601, 0x0607, 0x0105, 40002}, qpeOK, Sn::Code1Sub3, nullptr, true},
        {"second family, firmware 2.28", {0x6617, 0x021C, 0x021A, 40003}, qpeOK, Sn::Code1Sub3, +second, true},
        {"known class, not registered", {0x6602, 0x0600, 0x0105, 40004}, qpeOK, Sn::Code1Sub3, nullptr, false},
        {"legacy class 0x6600", {0x6600, 0x0300, 0x0105, 40005}, qpeOK, Sn::Code6, nullptr, false},
        {"class 0x661C reads no serial number", {0x661C, 0x0100, 0x0105, 40006}, qpeOK, Sn::None, nullptr, false},
        {"class unknown to the probe", {0x1234, 0x0100, 0x0105, 40007}, qpeCLASS, Sn::None, nullptr, false},
    };
    // All at once: every probe runs on its own thread.
    std::vector<std::unique_ptr<SimLogger>> sims;
    for (const auto& c : cases) {
        sims.push_back(startSim(c.persona, quvsim::addLegacySerialNumber));
        ASSERT_TRUE(sims.back());
        source->add(QString::fromStdString(sims.back()->slavePath()));
    }
    // A serial number known before: class 0x661C keeps it.
    auto known = std::make_unique<TQuvPort>();
    known->comport = QString::fromStdString(sims[5]->slavePath());
    known->id_sn = 777;
    list->addQuvPort(std::move(known));

    const std::size_t before = receiver.probed.size();
    for (std::size_t i = 0; i < std::size(cases); ++i)
        ASSERT_EQ(list->ProbeComPort(window, QString::fromStdString(sims[i]->slavePath())), kProbeStarted);

    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        TQuvPort& port = portNamed(QString::fromStdString(sims[i]->slavePath()));
        EXPECT_EQ(finishProbe(port, before), c.outcome == qpeOK);
        EXPECT_EQ(port.error, c.outcome);
        EXPECT_EQ(port.id_class, c.persona.classId);
        EXPECT_EQ(port.thread_id.load(), 0u);
        if (c.outcome == qpeOK) {
            EXPECT_EQ(port.id_ver_pc, c.persona.version);
            EXPECT_EQ(port.id_version, 0);
            EXPECT_EQ(port.retry_counter, 0);
            EXPECT_EQ(port.id_sn, c.snRequest == Sn::None ? 777u : c.persona.serial);
            bool match = !c.modelMatch;
            EXPECT_EQ(registry.getController(port.id_class, port.id_ver_pc, match), c.controller);
            EXPECT_EQ(match, c.modelMatch);
        }

        // The exact frames on the wire: echo, class query, then the serial-number request.
        const auto& echo = firmware::kEchoTestBytes;
        std::vector<quvsim::Frame> expected = {
            frame({0x80, echo[0], echo[1], echo[2], echo[3], echo[4], echo[5]}),
            frame({0x81, 1, 0, 0, 0, 0, 1}),
        };
        if (c.outcome == qpeOK && c.snRequest == Sn::Code1Sub3)
            expected.push_back(frame({0x81, 3, 0, 0, 0, 0, 0}));
        if (c.outcome == qpeOK && c.snRequest == Sn::Code6)
            expected.push_back(frame({0x86, 0, 0, 16, 0, 0, 0}));
        std::vector<quvsim::Frame> sent;
        for (const auto& e : commandsOf(*sims[i]))
            sent.push_back(e.bytes);
        EXPECT_EQ(sent, expected);
    }
    // Ports that answered, known or not, are left alone by the retries.
    EXPECT_EQ(list->RetryComPorts(window), 0);
}

TEST_F(QuvPortsTest, FailedProbesEndWithAnErrorAndDoNotHoldUpOthers)
{
    struct Case {
        const char* name;
        std::function<void(SimLogger&)> fault;
        TQuvPortError outcome;
    };
    const Case cases[] = {
        {"silent device", [](SimLogger& s) { s.injectFault(Fault::Silent, 1000); }, qpeCOM},
        {"all-zero answers with a valid CRC", [](SimLogger& s) { s.injectFault(Fault::AllZero, 1000); }, qpeCOM},
        {"garbage answers", [](SimLogger& s) { s.injectFault(Fault::WrongCrc, 1000); }, qpeCOM},
        {"short answers", [](SimLogger& s) { s.injectFault(Fault::Short, 1000); }, qpeCOM},
        {"wrong echo", [](SimLogger& s) { s.injectFault(Fault::WrongEcho, 1000); }, qpeCOM},
        {"silent on the serial number",
         [](SimLogger& s) { s.setHandler(1, 3, [](const quvsim::Request&) -> quvsim::Answer { return std::nullopt; }); },
         qpeCOM},
        {"line dies at the class query", [](SimLogger& s) { s.injectFault(Fault::Disconnect, 1, 1); }, qpeCOM},
        {"answers on the third try", [](SimLogger& s) { s.injectFault(Fault::Silent, 2, 0); }, qpeOK},
        {"answers with a wrong code", [](SimLogger& s) { s.injectFault(Fault::WrongCode, 1000); }, qpeOK},
    };
    std::vector<std::unique_ptr<SimLogger>> sims;
    for (const auto& c : cases) {
        sims.push_back(startSim(Persona{}));
        ASSERT_TRUE(sims.back());
        c.fault(*sims.back());
        source->add(QString::fromStdString(sims.back()->slavePath()));
    }
    // A port that another program holds, and one that is gone.
    auto held = startSim(Persona{});
    ASSERT_TRUE(held);
    const int holder = ::open(held->slavePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    source->add(QString::fromStdString(held->slavePath()));
    source->add(QStringLiteral("/dev/quv-no-such-port"));

    const std::size_t before = receiver.probed.size();
    EXPECT_EQ(list->ScanComPorts(window), std::size(cases) + 2);

    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        TQuvPort& port = portNamed(QString::fromStdString(sims[i]->slavePath()));
        finishProbe(port, before);
        EXPECT_EQ(port.error, cases[i].outcome);
        EXPECT_EQ(port.retry_counter, cases[i].outcome == qpeOK ? 0 : 1);
    }
    {
        SCOPED_TRACE("held by another program");
        TQuvPort& port = portNamed(QString::fromStdString(held->slavePath()));
        finishProbe(port, before);
        EXPECT_EQ(port.error, qpePORT);
        EXPECT_TRUE(held->log().empty());
    }
    {
        SCOPED_TRACE("missing device");
        TQuvPort& port = portNamed(QStringLiteral("/dev/quv-no-such-port"));
        finishProbe(port, before);
        EXPECT_EQ(port.error, qpePORT);
    }
    ::close(holder);

    // A silent device gets three echo attempts, then the probe gives up.
    const auto silent = sims[0]->commands();
    EXPECT_EQ(silent.size(), 3u);
    EXPECT_TRUE(std::all_of(silent.begin(), silent.end(), [](const LogEntry& e) { return e.code() == 0; }));
    // The port is free again after every failed probe.
    const int reopened = ::open(sims[0]->slavePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(reopened, 0);
    EXPECT_EQ(::flock(reopened, LOCK_EX | LOCK_NB), 0);
    ::close(reopened);
}

TEST_F(QuvPortsTest, ProbeComPortAnswers)
{
    auto sim = startSim(Persona{});
    ASSERT_TRUE(sim);
    const QString adapter = QString::fromStdString(sim->slavePath());
    source->add(adapter);
    auto other = startSim(Persona{});
    ASSERT_TRUE(other);
    const QString builtIn = QString::fromStdString(other->slavePath());
    source->add(builtIn, false);

    // A port of another driver is listed but never probed.
    EXPECT_EQ(list->ProbeComPort(window, builtIn), kProbeNotAdapter);
    EXPECT_EQ(list->ProbeComPort(window, builtIn), kProbeNotAdapter);
    EXPECT_EQ(portNamed(builtIn).error, qpeUNKNOWN);
    EXPECT_EQ(portNamed(builtIn).retry_counter, 0);

    // A second arrival while the probe runs starts nothing.
    sim->injectFault(Fault::Late, 1, 0);
    sim->setLateMs(80);
    const std::size_t before = receiver.probed.size();
    EXPECT_EQ(list->ProbeComPort(window, adapter), kProbeStarted);
    TQuvPort& port = portNamed(adapter);
    EXPECT_NE(port.thread_id.load(), 0u);
    EXPECT_EQ(list->ProbeComPort(window, adapter), kProbeRunning);
    EXPECT_EQ(port.retry_counter, 1);
    EXPECT_TRUE(finishProbe(port, before));

    // Nobody left to hand the port back: the probe frees it itself.
    WindowHandle gone = 0;
    {
        ProbeReceiver shortLived;
        gone = windowHandle(&shortLived);
    }
    EXPECT_EQ(list->ProbeComPort(gone, adapter), kProbeStarted);
    EXPECT_TRUE(quvtest::spinUntil([&] { return port.thread_id.load() == 0; }));
    EXPECT_EQ(port.error, qpeOK);

    // Names are exact: another spelling is another port, with the next ID.
    EXPECT_EQ(list->findComPort(adapter.toUpper()), -1);
    EXPECT_EQ(list->Count(), 2);
    EXPECT_EQ(list->getItem(0)->ID, 1);
    EXPECT_EQ(list->getItem(1)->ID, 2);
    EXPECT_EQ(list->getItem(2), nullptr);
    EXPECT_TRUE(other->log().empty());

    // The scan meets only ports not yet listed.
    source->add(QStringLiteral("/dev/quv-third"), false);
    EXPECT_EQ(list->ScanComPorts(window), 1);
    EXPECT_EQ(list->ScanComPorts(window), 0);
    EXPECT_EQ(portNamed(QStringLiteral("/dev/quv-third")).ID, 3);

    // An unknown ID is no port.
    TQuvPort* handed = nullptr;
    EXPECT_FALSE(list->HandleProbeFinished(99, handed));
    EXPECT_EQ(handed, nullptr);
}

TEST_F(QuvPortsTest, ScansReadThePortListOnceAndPortsThatComeLaterAreFoundByTheNextScan)
{
    // Devices that are gone: each probe fails at once, so each is due for a retry.
    const QStringList gone{QStringLiteral("/dev/quv-gone-1"), QStringLiteral("/dev/quv-gone-2"),
                           QStringLiteral("/dev/quv-gone-3")};
    for (const QString& name : gone)
        source->add(name);
    source->add(QStringLiteral("/dev/quv-built-in"), false);
    auto finishAll = [&](std::size_t before, const QStringList& names) {
        for (const QString& name : names)
            finishProbe(portNamed(name), before);
    };

    std::size_t before = receiver.probed.size();
    EXPECT_EQ(list->ScanComPorts(window), 4);
    EXPECT_EQ(source->reads, 1);
    finishAll(before, gone);
    for (const QString& name : gone)
        EXPECT_EQ(portNamed(name).error, qpePORT) << name.toStdString();

    before = receiver.probed.size();
    EXPECT_EQ(list->RetryComPorts(window), 3);
    EXPECT_EQ(source->reads, 2);
    finishAll(before, gone);

    // A list read just before (the port watcher's) is scanned as it is, without a read.
    const QString plugged = QStringLiteral("/dev/quv-plugged");
    QList<PortInfo> readBefore = source->ports();
    const int reads = source->reads;
    readBefore.append(PortInfo{plugged, plugged, true});
    before = receiver.probed.size();
    EXPECT_EQ(list->ScanComPorts(window, readBefore), 1);
    EXPECT_EQ(source->reads, reads);
    finishAll(before, {plugged});
    EXPECT_EQ(portNamed(plugged).retry_counter, 1);

    // A port that appears after the list was read is found by the next scan.
    const QString later = QStringLiteral("/dev/quv-later");
    source->add(later);
    EXPECT_EQ(list->findComPort(later), -1);
    before = receiver.probed.size();
    EXPECT_EQ(list->ScanComPorts(window), 1);
    finishAll(before, {later});
    EXPECT_EQ(portNamed(later).retry_counter, 1);
    EXPECT_EQ(portNamed(QStringLiteral("/dev/quv-built-in")).retry_counter, 0);
}

TEST_F(QuvPortsTest, SilentPortIsRetriedTenTimesAndCountRestartsOnSuccess)
{
    list->setProbeTiming(TQuvProbeTiming{5ms, 60ms});
    auto sim = startSim(Persona{});
    ASSERT_TRUE(sim);
    sim->injectFault(Fault::Silent, 100000);
    const QString name = QString::fromStdString(sim->slavePath());
    source->add(name);

    // What the one-second timer of the view does, without the second.
    auto runRetries = [&](TQuvPort& port) {
        int probes = 0;
        for (;;) {
            const std::size_t before = receiver.probed.size();
            if (list->RetryComPorts(window) == 0)
                return probes;
            ++probes;
            finishProbe(port, before);
        }
    };

    std::size_t before = receiver.probed.size();
    EXPECT_EQ(list->ScanComPorts(window), 1);
    TQuvPort& port = portNamed(name);
    EXPECT_FALSE(finishProbe(port, before));
    EXPECT_EQ(port.error, qpeCOM);
    EXPECT_EQ(runRetries(port), 9);
    EXPECT_EQ(port.retry_counter, kMaxProbeRetries);
    EXPECT_EQ(list->RetryComPorts(window), 0);
    EXPECT_EQ(sim->commands().size(), 30u); // ten probes of three echo attempts

    // The logger wakes up; a new arrival probes it whatever its count.
    sim->clearFaults();
    before = receiver.probed.size();
    EXPECT_EQ(list->ProbeComPort(window, name), kProbeStarted);
    EXPECT_TRUE(finishProbe(port, before));
    EXPECT_EQ(port.retry_counter, 0);
    EXPECT_EQ(list->RetryComPorts(window), 0);

    // Silent again after a success: ten more probes.
    sim->injectFault(Fault::Silent, 100000);
    before = receiver.probed.size();
    EXPECT_EQ(list->ProbeComPort(window, name), kProbeStarted);
    EXPECT_FALSE(finishProbe(port, before));
    EXPECT_EQ(runRetries(port), 9);
    EXPECT_EQ(port.retry_counter, kMaxProbeRetries);
}

TEST_F(QuvPortsTest, PortThatGoesAndComesBackKeepsItsRecord)
{
    // A fixed device name, as an adapter keeps it across unplugging; behind it a new pty.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = dir.filePath(QStringLiteral("ttyQUV0"));
    auto sim = startSim(Persona{0x6601, 0x0600, 0x0105, 5150});
    ASSERT_TRUE(sim);
    ASSERT_TRUE(QFile::link(QString::fromStdString(sim->slavePath()), name));
    source->add(name);
    std::size_t before = receiver.probed.size();
    list->ScanComPorts(window);
    TQuvPort& port = portNamed(name);
    EXPECT_TRUE(finishProbe(port, before));
    EXPECT_EQ(port.id_sn, 5150u);

    // Pulled: a probe (an arrival reported before the device node is back) cannot open it.
    sim->stop();
    QFile::remove(name);
    before = receiver.probed.size();
    EXPECT_EQ(list->ProbeComPort(window, name), kProbeStarted);
    EXPECT_FALSE(finishProbe(port, before));
    EXPECT_EQ(port.error, qpePORT);

    // Back, another logger: the same record and ID, a fresh outcome.
    auto again = startSim(Persona{0x6617, 0x0201, 0x0105, 5151});
    ASSERT_TRUE(again);
    ASSERT_TRUE(QFile::link(QString::fromStdString(again->slavePath()), name));
    before = receiver.probed.size();
    EXPECT_EQ(list->ProbeComPort(window, name), kProbeStarted);
    EXPECT_TRUE(finishProbe(port, before));
    EXPECT_EQ(list->Count(), 1);
    EXPECT_EQ(port.ID, 1);
    EXPECT_EQ(port.id_class, 0x6617);
    EXPECT_EQ(port.id_ver_pc, 0x0201);
    EXPECT_EQ(port.id_sn, 5151u);
}

TEST_F(QuvPortsTest, DestroyingTheListStopsRunningProbes)
{
    list->setProbeTiming(TQuvProbeTiming{200ms, 500ms}); // production waits
    auto sim = startSim(Persona{});
    ASSERT_TRUE(sim);
    sim->injectFault(Fault::Silent, 1000);
    source->add(QString::fromStdString(sim->slavePath()));
    list->ScanComPorts(window);
    QThread::msleep(50);
    QElapsedTimer clock;
    clock.start();
    list.reset();
    // A full silent probe takes over two seconds; the stop ends it at the next attempt.
    EXPECT_LT(clock.elapsed(), 1500);
}

// A port list that any thread may read; it keeps the thread of each read.
class SharedPortSource : public PortSource {
public:
    QList<PortInfo> ports() const override
    {
        const std::lock_guard lock(mutex_);
        readers_.push_back(QThread::currentThread());
        return ports_;
    }
    void add(const QString& name)
    {
        const std::lock_guard lock(mutex_);
        ports_.append(PortInfo{name, name, true});
    }
    std::vector<QThread*> readers() const
    {
        const std::lock_guard lock(mutex_);
        return readers_;
    }

private:
    mutable std::mutex mutex_;
    QList<PortInfo> ports_;
    mutable std::vector<QThread*> readers_;
};

TEST(QuvPortListPrefetch, WorkerReadsTheListOnceForTheNextLook)
{
    auto source = std::make_shared<SharedPortSource>();
    source->add(QStringLiteral("/dev/quv-a"));
    TQuvPortList list(source);
    list.prefetchPorts();
    ASSERT_TRUE(quvtest::spinUntil([&] { return source->readers().size() == 1; }));
    EXPECT_NE(source->readers().front(), QThread::currentThread());

    // A port that comes after the worker's read is not in the prefetched list: the port
    // watcher, which starts from that list, reports it as arriving.
    source->add(QStringLiteral("/dev/quv-b"));
    const QList<PortInfo> atPrefetch{PortInfo{QStringLiteral("/dev/quv-a"), QStringLiteral("/dev/quv-a"), true}};
    EXPECT_EQ(list.presentPorts(), atPrefetch);
    EXPECT_EQ(source->readers().size(), 1u);

    // The prefetched list is taken once; the next look reads the list now, on its own thread.
    EXPECT_EQ(list.presentPorts().size(), 2);
    ASSERT_EQ(source->readers().size(), 2u);
    EXPECT_EQ(source->readers().back(), QThread::currentThread());
}

TEST(QuvPortListPrefetch, ListOfASourceReplacedSinceIsNotUsed)
{
    auto before = std::make_shared<SharedPortSource>();
    before->add(QStringLiteral("/dev/quv-old"));
    auto after = std::make_shared<SharedPortSource>();
    after->add(QStringLiteral("/dev/quv-new"));
    TQuvPortList list(before);
    list.prefetchPorts();
    list.setPortSource(after);
    const QList<PortInfo> present = list.presentPorts();
    ASSERT_EQ(present.size(), 1);
    EXPECT_EQ(present.front().name, QStringLiteral("/dev/quv-new"));
}

TEST(QuvPort, CopyFromTakesEveryField)
{
    TQuvPort source;
    source.ID = 7;
    source.comport = QStringLiteral("ttyUSB3");
    source.id_class = 0x6617;
    source.id_version = 0x0105;
    source.id_ver_pc = 0x021C;
    source.id_sn = 123456;
    source.error = qpeCLASS;
    source.retry_counter = 4;
    source.thread_id = 9;
    source.thread_time = 1234567;
    TQuvPort copy;
    copy.copyFrom(source);
    EXPECT_EQ(copy.ID, 7);
    EXPECT_EQ(copy.comport, QStringLiteral("ttyUSB3"));
    EXPECT_EQ(copy.id_class, 0x6617);
    EXPECT_EQ(copy.id_version, 0x0105);
    EXPECT_EQ(copy.id_ver_pc, 0x021C);
    EXPECT_EQ(copy.id_sn, 123456u);
    EXPECT_EQ(copy.error, qpeCLASS);
    EXPECT_EQ(copy.retry_counter, 4);
    EXPECT_EQ(copy.thread_id.load(), 9u);
    EXPECT_EQ(copy.thread_time, 1234567);
}

} // namespace
} // namespace quv
