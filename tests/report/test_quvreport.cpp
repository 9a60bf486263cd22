// ctest-label: report sim
// The quvreport tool against simulated loggers of both families over a pseudo-terminal: the
// program's probe identifies the logger, its family's controller reads the configuration, the
// report is written as a PDF, and pdftotext and pdfinfo read it back in both languages.

#include "ReportTestSupport.h"

#include "comm/SerialTestSupport.h"
#include "sim/SimQUVN4.h"
#include "sim/SimQUVT2.h"
#include "sim/SimWire.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Fixed-width text filled up with blanks and without a terminating zero. For N = 6, "C" becomes C
// and five blanks, "Temp15" fits exactly, and a longer text is cut after six characters.
template <std::size_t N>
std::array<std::uint8_t, N> padded(const std::string& text)
{
    std::array<std::uint8_t, N> a;
    a.fill(' ');
    std::copy_n(text.begin(), std::min(N, text.size()), a.begin());
    return a;
}

// A logger with n channels of one task, named and scaled on every level.
struct SimRig {
    // Declared before t2, which is built on a reference to the logger; members are destroyed in
    // reverse order, so the logger goes last.
    std::unique_ptr<quvsim::SimLogger> logger = quvtest::startSim(persona());
    std::unique_ptr<quvsim::SimQUVT2> t2;

    // Static because the initializer of logger calls it before the constructor body runs.
    static quvsim::Persona persona()
    {
        quvsim::Persona p;
        p.serial = 4711;
        return p;
    }

    // If the simulator cannot start, the constructor returns early and ok() yields false; the
    // tests assert ok() before they use the port.
    explicit SimRig(int n)
    {
        if (!logger)
            return;
        t2 = std::make_unique<quvsim::SimQUVT2>(*logger);
        // The store is filled under the logger's mutex, so code taking the same mutex never meets
        // a half-filled configuration.
        std::lock_guard<std::recursive_mutex> lock(logger->mutex());
        for (int ch = 0; ch < n; ++ch) {
            quvsim::T2Channel c;
            for (auto& level : c.level) {
                // Two-digit channel numbers just fit the six characters; from channel 100 on the
                // last digit would be cut and names would repeat.
                level.name = padded<6>("Temp" + std::to_string(ch));
                level.unit = padded<6>("C");
                level.gain = quvsim::floatBits(0.5f);
                level.format = 1;
            }
            t2->store.channels.push_back(c);
        }
        quvsim::T2Task task;
        task.id = 1;
        // The count is a single byte, so n must stay below 256; the test uses 16.
        task.channelCount = static_cast<std::uint8_t>(n);
        task.name = padded<8>("Climate");
        t2->store.tasks = {task};
        t2->store.quvName = padded<24>("Lab [2]");
    }
    bool ok() const { return logger && t2; }
    QString port() const { return QString::fromStdString(logger->slavePath()); }
};

// A second-family logger on firmware 2.50 with three channels, a Wi-Fi module (else BLE), a
// transfer schedule and secrets that no report may print.
struct SimRigN4 {
    // Public and static so that the test can search the report for the same string that the module
    // holds.
    static constexpr const char* kKey = "Sim-Wlan-Secret9";
    std::unique_ptr<quvsim::SimLogger> logger;
    std::unique_ptr<quvsim::SimQUVN4> n4;

    explicit SimRigN4(bool wlan)
    {
        quvsim::Persona p;
        p.classId = 0x6617;
        p.version = 0x0232;
        p.versionPc = 0x0218;
        p.serial = 8150;
        // The persona is completed before the start, since the simulator receives its identity
        // here.
        logger = quvtest::startSim(p);
        if (!logger)
            return;
        n4 = std::make_unique<quvsim::SimQUVN4>(*logger);
        std::lock_guard<std::recursive_mutex> lock(logger->mutex());
        // 2 selects the WLAN module and 1 the BLE module; the tests expect the model names QUVN4W
        // and QUVN4B accordingly.
        n4->keType = wlan ? 2 : 1;
        n4->store.quvName = padded<24>("Cold store [B]");
        const char* names[] = {"Temp", "Humid", "Door"};
        n4->store.channels.assign(3, {});
        for (std::size_t ch = 0; ch < 3; ++ch) {
            for (auto& level : n4->store.channels[ch].level) {
                level.name = padded<6>(names[ch]);
                level.unit = padded<6>("C");
                level.format = 1;
            }
            n4->store.channels[ch].recMask = 1;
        }
        quvsim::T2Task task;
        task.id = 1;
        task.channelCount = 3;
        task.name = padded<8>("Cooling");
        n4->store.tasks = {task};
        // The axis values are stored as float bit patterns. The report is expected to show -10.0,
        // 20.0 and 5.0000: the upper end lies six steps of 5 above the lower one.
        n4->n4.graphics[0].ymin = quvsim::floatBits(-10);
        n4->n4.graphics[0].ystep = quvsim::floatBits(5);
        n4->n4.graphics[0].yfmt = 1;
        n4->n4.wlanCfg = 0x0014;  // by schedule, power saving
        // Weekday bits starting with Sunday: 0x41 is expected as "Sunday, Saturday", and 0x3E for
        // BLE covers Monday to Friday.
        n4->n4.wlanWeekdays = 0x41;
        // The high byte is the hour: 0x0800 to 0x0C00 reads 8:00 to 12:00 in the report, and
        // 0x0700 to 0x1300 reads 7:00 to 19:00.
        n4->n4.wlanFrom = 0x0800;
        n4->n4.wlanTo = 0x0C00;
        n4->n4.bleCfg = 0x0004;
        n4->n4.bleWeekdays = 0x3E;
        n4->n4.bleFrom = 0x0700;
        n4->n4.bleTo = 0x1300;
        // Network name and key are stored with a terminating zero. The key needs the extra
        // push_back because assign copies just its characters.
        n4->wlanModule.ssid = {'C', 'o', 'l', 'd', 'N', 'e', 't', 0};
        const std::string key = kKey;
        n4->wlanModule.key.assign(key.begin(), key.end());
        n4->wlanModule.key.push_back(0);
        n4->wlanModule.host = "upload.example.invalid";
        n4->wlanModule.quietMs = 60;
    }
    bool ok() const { return logger && n4; }
    QString port() const { return QString::fromStdString(logger->slavePath()); }
};

// The test run has to supply the build directory through this environment variable; without it the
// path does not lead to the built tool.
QString tool()
{
    return qEnvironmentVariable("QUV_TEST_BINARY_DIR") + "/tests/quvreport";
}

TEST(QuvReport, WritesTheReportOfASimulatedLoggerInBothLanguages)
{
    // Sixteen channels make Temp15 the last name, so finding it shows that the channel list was
    // printed to its end.
    SimRig sim(16);
    ASSERT_TRUE(sim.ok());
    QTemporaryDir dir;
    struct Case {
        const char* lang;
        const char* device;
        const char* calibration;
        const char* info;
    };
    const Case cases[] = {{"en", "Device configuration", "Calibration", "Device information"},
                          {"de", "Gerätekonfiguration", "Justierung", "Geräteinformationen"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.lang);
        const QString out = dir.filePath(QStringLiteral("report-%1.pdf").arg(k.lang));
        int code = -1;
        quvtest::runTool(tool(), {sim.port(), out, "--lang", k.lang}, &code);
        // Without a successful run there is no PDF to read, so the test stops here instead of
        // adding follow-up failures.
        ASSERT_EQ(code, 0);
        EXPECT_TRUE(quvtest::pdfInfo(out).contains("A4"));
        EXPECT_GE(quvtest::pdfPages(out), 5);
        const QString text = quvtest::pdfText(out);
        // The expected words are UTF-8 literals with umlauts in the German case, hence the
        // explicit conversion.
        EXPECT_TRUE(text.contains(QString::fromUtf8(k.device))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(k.calibration)));
        EXPECT_TRUE(quvtest::pdfText(out, 2).contains(QString::fromUtf8(k.info)));
        EXPECT_TRUE(text.contains("Lab [2]"));
        EXPECT_TRUE(text.contains("Temp15"));
        EXPECT_TRUE(text.contains("4711"));
    }
}

TEST(QuvReport, WritesTheReportOfASimulatedSecondFamilyLogger)
{
    QTemporaryDir dir;
    struct Case {
        bool wlan;
        const char* lang;
        QStringList present, absent;
    };
    // The absent texts matter as much as the present ones: the simulator stores the network name
    // in both cases, so a BLE report has to leave it out on purpose.
    const Case cases[] = {
        {true, "en",
         {"QUVN4W", "Cold store [B]", "Display settings: Graph 1", "-10.0", "20.0", "5.0000", "Wi-Fi data transfer",
          "Sunday, Saturday", "from: 8:00 to: 12:00", "ColdNet", "upload.example.invalid"},
         {"BLE info"}},
        {false, "de",
         {"QUVN4B", "Displayeinstellungen: Grafik 1", "BLE-Info", "Montag, Dienstag", "von 7:00 bis 19:00"},
         {"WLAN-Datenübertragung", "ColdNet"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.lang);
        // The module type is fixed in the constructor, so each case needs its own simulator.
        SimRigN4 sim(k.wlan);
        ASSERT_TRUE(sim.ok());
        const QString out = dir.filePath(QStringLiteral("n4-%1.pdf").arg(k.lang));
        int code = -1;
        quvtest::runTool(tool(), {sim.port(), out, "--lang", k.lang}, &code);
        ASSERT_EQ(code, 0);
        const QString text = quvtest::pdfText(out);
        for (const QString& p : k.present)
            EXPECT_TRUE(text.contains(p)) << p.toStdString() << "\n" << text.toStdString();
        for (const QString& a : k.absent)
            EXPECT_FALSE(text.contains(a)) << a.toStdString();
        // Accepts the label in either language, and any run of white space, because pdftotext pads
        // columns in layout mode.
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("(Serial number|Seriennummer)\\s+8150"))))
            << "the serial number the logger answers";
        EXPECT_FALSE(text.contains(SimRigN4::kKey));
        EXPECT_FALSE(text.contains("9517")) << "the simulator's BLE password";
    }
}

TEST(QuvReport, FailsWithATextWhenNoLoggerAnswers)
{
    QTemporaryDir dir;
    int code = 0;
    QProcess p;
    // Starts the process directly because runTool returns standard output only, and the message
    // checked here goes to standard error.
    p.start(tool(), {"/dev/null-no-port", dir.filePath("x.pdf")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_NE(p.exitCode(), 0);
    EXPECT_TRUE(p.readAllStandardError().startsWith("quvreport: "));
    // A failed run must not leave a file behind under the requested name.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("x.pdf")));
    // Too few arguments give exit code 2.
    quvtest::runTool(tool(), {"only-one"}, &code);
    EXPECT_EQ(code, 2);
}

} // namespace
