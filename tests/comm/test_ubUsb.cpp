// ctest-label: discovery
#include "support/EventLoop.h"
#include "comm/ubQuvPorts.h"
#include "comm/ubUsb.h"
#include "platform/SerialPortSource.h"
#include "sim/SimLogger.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <memory>
#include <stdexcept>

namespace quv {
namespace {

using namespace std::chrono_literals;

// A port list the test changes at will; a prefetch reads it on a worker thread.
class FakePortSource : public PortSource {
public:
    // Returns a copy made under the lock, so a reader on another thread keeps a consistent list
    // while the test goes on changing the original.
    QList<PortInfo> ports() const override
    {
        const std::lock_guard lock(mutex_);
        ++reads;
        return ports_;
    }
    void add(const QString& name, const QString& path, bool adapter)
    {
        const std::lock_guard lock(mutex_);
        ports_.append(PortInfo{name, path, adapter});
    }
    void remove(const QString& name)
    {
        const std::lock_guard lock(mutex_);
        ports_.removeIf([&](const PortInfo& p) { return p.name == name; });
    }

    // Atomic because the test polls it without taking the lock, and mutable because ports() is
    // const.
    mutable std::atomic<int> reads{0};

private:
    mutable std::mutex mutex_;
    QList<PortInfo> ports_;
};

// One callback call as it was received. The thread is checked inside the callback, since it could
// not be found out later from the stored values.
struct Notice {
    bool arrival;
    QObject* sender;
    QString path;
    QString port;
    bool onGuiThread;
};


// Every test starts with one adapter port, ttyUSB0, in the list. It is added before a notifier
// exists, so it counts as known and not as an arrival.
class UsbNotifierTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        source = std::make_shared<FakePortSource>();
        source->add(QStringLiteral("ttyUSB0"), QStringLiteral("/dev/ttyUSB0"), true);
    }

    void makeNotifier() { record(std::make_unique<TUsbNotifier>(std::make_unique<PollingPortWatcher>(source, 10ms))); }

    // Takes over the notifier and routes both of its callbacks into notices, in the order they are
    // called. It is kept apart from makeNotifier so that a test can pass in a notifier built
    // another way.
    void record(std::unique_ptr<TUsbNotifier> made)
    {
        notifier = std::move(made);
        // The outer lambda fixes the arrival flag and returns the real callback, so that both
        // directions share one body.
        auto record = [this](bool arrival) {
            return [this, arrival](QObject* sender, const QString& path, const QString& port) {
                notices.push_back({arrival, sender, path, port, QThread::currentThread() == qApp->thread()});
            };
        };
        notifier->FOnUsbArrival = record(true);
        notifier->FOnUsbRemoval = record(false);
    }

    // Shared with the watcher, so the test can change the list while it is being polled.
    std::shared_ptr<FakePortSource> source;
    std::unique_ptr<TUsbNotifier> notifier;
    std::vector<Notice> notices;
};

TEST_F(UsbNotifierTest, ReportsAdapterPortsThatComeAndGo)
{
    makeNotifier();
    // What was there at the start belongs to the start-up scan.
    QThread::msleep(30);
    // The 30 ms pause spans about three polls at 10 ms, and processing events then delivers
    // whatever they may have queued.
    QCoreApplication::processEvents();
    EXPECT_TRUE(notices.empty());

    source->add(QStringLiteral("ttyS0"), QStringLiteral("/dev/ttyS0"), false); // another driver: never reported
    source->add(QStringLiteral("ttyUSB1"), QStringLiteral("/dev/ttyUSB1"), true);
    // Each change waits for its notice before the next one is made. If ttyUSB0 were removed and
    // added again between two polls, the lists would look the same and neither change would be
    // seen.
    ASSERT_TRUE(quvtest::spinUntil([&] { return notices.size() == 1; }));
    source->remove(QStringLiteral("ttyUSB0"));
    source->remove(QStringLiteral("ttyS0"));
    ASSERT_TRUE(quvtest::spinUntil([&] { return notices.size() == 2; }));
    source->add(QStringLiteral("ttyUSB0"), QStringLiteral("/dev/ttyUSB0"), true);
    ASSERT_TRUE(quvtest::spinUntil([&] { return notices.size() == 3; }));
    // Leaves time for surplus notices, such as one for ttyS0, which would raise the count above 3.
    QThread::msleep(30);
    QCoreApplication::processEvents();

    ASSERT_EQ(notices.size(), 3u);
    struct Expected {
        bool arrival;
        const char* path;
        const char* port;
    };
    const Expected expected[] = {
        {true, "/dev/ttyUSB1", "ttyUSB1"},
        {false, "/dev/ttyUSB0", "ttyUSB0"},
        {true, "/dev/ttyUSB0", "ttyUSB0"},
    };
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(notices[i].arrival, expected[i].arrival);
        EXPECT_EQ(notices[i].path, QLatin1String(expected[i].path));
        EXPECT_EQ(notices[i].port, QLatin1String(expected[i].port));
        EXPECT_EQ(notices[i].sender, notifier.get());
        EXPECT_TRUE(notices[i].onGuiThread);
    }
}

// The known list holds every port and not just adapters: ttyS0 brings no notice, yet it is one of
// the 3 entries after the poll.
TEST_F(UsbNotifierTest, KnownPortsAreTheListOfTheLastLook)
{
    makeNotifier();
    const QList<PortInfo> start{PortInfo{QStringLiteral("ttyUSB0"), QStringLiteral("/dev/ttyUSB0"), true}};
    EXPECT_EQ(notifier->knownPorts(), start);

    // After a poll the known list is that poll's: the one later changes are measured against.
    source->add(QStringLiteral("ttyUSB1"), QStringLiteral("/dev/ttyUSB1"), true);
    source->add(QStringLiteral("ttyS0"), QStringLiteral("/dev/ttyS0"), false);
    ASSERT_TRUE(quvtest::spinUntil([&] { return notices.size() == 1; }));
    EXPECT_EQ(notifier->knownPorts(), source->ports());
    EXPECT_EQ(notifier->knownPorts().size(), 3);
}

TEST_F(UsbNotifierTest, ProgramsNotifierStartsFromThePrefetchedListAndReportsWhatCameAfter)
{
    QuvPortList().setPortSource(source);
    QuvPortList().prefetchPorts();
    // The port must be added only after the prefetch has read the list, or it could already be
    // part of it and would never be reported. The counter rises while ports() holds the lock, so
    // the add below waits until that read has made its copy.
    ASSERT_TRUE(quvtest::spinUntil([&] { return source->reads == 1; }));
    source->add(QStringLiteral("ttyUSB1"), QStringLiteral("/dev/ttyUSB1"), true);

    record(std::make_unique<TUsbNotifier>());
    const QList<PortInfo> atPrefetch{PortInfo{QStringLiteral("ttyUSB0"), QStringLiteral("/dev/ttyUSB0"), true}};
    EXPECT_EQ(notifier->knownPorts(), atPrefetch);
    // Still one read, so the notifier took the prefetched list and did not ask the source again
    // while it was being built.
    EXPECT_EQ(source->reads, 1);
    // The port plugged in after the read is not lost: the first look reports it.
    ASSERT_TRUE(quvtest::spinUntil([&] { return notices.size() == 1; }));
    EXPECT_TRUE(notices.front().arrival);
    EXPECT_EQ(notices.front().port, QStringLiteral("ttyUSB1"));
}

// An exception from a receiver must not leave the notifier or end the polling. The proof is the
// second call: the callback throws for ttyUSB1 and is still called for ttyUSB2.
TEST_F(UsbNotifierTest, FailingCallbackDoesNotStopLaterNotices)
{
    makeNotifier();
    int calls = 0;
    notifier->FOnUsbArrival = [&](QObject*, const QString&, const QString&) {
        // Counted before the throw, so that failing calls are seen as well.
        ++calls;
        throw std::runtime_error("receiver failed");
    };
    notifier->FOnUsbRemoval = nullptr; // unset callbacks are skipped
    source->add(QStringLiteral("ttyUSB1"), QStringLiteral("/dev/ttyUSB1"), true);
    ASSERT_TRUE(quvtest::spinUntil([&] { return calls == 1; }));
    // This removal meets the unset callback, so it also checks that a skipped notice does not hold
    // up the arrival after it.
    source->remove(QStringLiteral("ttyUSB1"));
    source->add(QStringLiteral("ttyUSB2"), QStringLiteral("/dev/ttyUSB2"), true);
    ASSERT_TRUE(quvtest::spinUntil([&] { return calls == 2; }));
}

// Only a listed adapter port gives a name. A port of another driver, an unlisted path and an empty
// path all give an empty string, so a caller cannot tell these cases apart.
TEST_F(UsbNotifierTest, PortNameOfDevicePath)
{
    source->add(QStringLiteral("ttyS0"), QStringLiteral("/dev/ttyS0"), false);
    EXPECT_EQ(GetFtdiComPortName(*source, QStringLiteral("/dev/ttyUSB0")), QStringLiteral("ttyUSB0"));
    EXPECT_EQ(GetFtdiComPortName(*source, QStringLiteral("/dev/ttyS0")), QString());
    EXPECT_EQ(GetFtdiComPortName(*source, QStringLiteral("/dev/ttyUSB9")), QString());
    EXPECT_EQ(GetFtdiComPortName(*source, QString()), QString());
}

// --- the system's port source ---

TEST(SerialPortSource, ExtraPortListIsSplitAtTheSystemSeparator)
{
#ifdef Q_OS_WIN
    // Four pieces become two: the empty one is dropped, "COM9 " loses its blank, and the second
    // COM7 is a duplicate once trimmed. The first appearance decides the order.
    const QString list = QStringLiteral("COM7;;COM9 ; COM7");
    const QStringList expected = {QStringLiteral("COM7"), QStringLiteral("COM9")};
#else
    // Blanks are cut only at the ends of an entry, so the one inside "/tmp/quv port" stays.
    const QString list = QStringLiteral("/dev/pts/3::/tmp/quv port : /dev/pts/3");
    const QStringList expected = {QStringLiteral("/dev/pts/3"), QStringLiteral("/tmp/quv port")};
#endif
    EXPECT_EQ(splitExtraPorts(list), expected);
    EXPECT_TRUE(splitExtraPorts(QString()).isEmpty());
}

TEST(SerialPortSource, ExtraPortsCountAsAdapterPortsWhileTheyExist)
{
    // The simulator supplies a port path that really exists while it runs. It has to be started
    // before its path is asked for.
    quvsim::SimLogger sim;
    ASSERT_TRUE(sim.start());
    const QString present = QString::fromStdString(sim.slavePath());
    const QString missing = QStringLiteral("/dev/quv-no-such-port");
    const SerialPortSource source({present, missing});
    const QList<PortInfo> ports = source.ports();
    const auto found = std::find_if(ports.begin(), ports.end(), [&](const PortInfo& p) { return p.path == present; });
    ASSERT_NE(found, ports.end());
    // Being named in the extra list is enough to count as an adapter, whatever driver is behind
    // the port. The missing path is left out of the result altogether.
    EXPECT_TRUE(found->adapter);
    EXPECT_TRUE(std::none_of(ports.begin(), ports.end(), [&](const PortInfo& p) { return p.path == missing; }));
    // Without the extra list nothing on this machine is an adapter port unless it really is one.
    for (const PortInfo& p : SerialPortSource().ports())
        EXPECT_NE(p.path, present);
}

// Builds a small copy of the system's device tree in a temporary folder, so the result does not
// depend on the hardware present. The driver name is the last part of the target of the port's
// device/driver link, here ftdi_sio.
TEST(SerialPortSource, DriverNameComesFromTheTtyClassFolder)
{
    QTemporaryDir sys;
    ASSERT_TRUE(sys.isValid());
    const QDir root(sys.path());
    ASSERT_TRUE(root.mkpath(QStringLiteral("bus/usb-serial/drivers/ftdi_sio")));
    ASSERT_TRUE(root.mkpath(QStringLiteral("class/tty/ttyUSB0/device")));
    ASSERT_TRUE(root.mkpath(QStringLiteral("class/tty/ttyS0/device")));
    // The link is made last because the folder that holds it must exist first.
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("bus/usb-serial/drivers/ftdi_sio")),
                            root.filePath(QStringLiteral("class/tty/ttyUSB0/device/driver"))));
    const QString ttyClass = root.filePath(QStringLiteral("class/tty"));
    EXPECT_EQ(ttyDriverName(QStringLiteral("ttyUSB0"), ttyClass), QStringLiteral("ftdi_sio"));
    // A port folder without a driver link, a port without a folder and a name containing a path
    // step each give an empty string, not an error.
    EXPECT_EQ(ttyDriverName(QStringLiteral("ttyS0"), ttyClass), QString());
    EXPECT_EQ(ttyDriverName(QStringLiteral("ttyACM0"), ttyClass), QString());
    EXPECT_EQ(ttyDriverName(QStringLiteral("../ttyUSB0"), ttyClass), QString());
}

} // namespace
} // namespace quv
