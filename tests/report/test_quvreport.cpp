// ctest-label: report sim
// The quvreport tool against the simulated first-family logger over a pseudo-terminal: the
// program's controller reads the configuration, the report is written as a PDF, and pdftotext
// and pdfinfo read it back in both languages.

#include "ReportTestSupport.h"

#include "comm/SerialTestSupport.h"
#include "sim/SimQUVT2.h"
#include "sim/SimWire.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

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
    std::unique_ptr<quvsim::SimLogger> logger = quvtest::startSim(persona());
    std::unique_ptr<quvsim::SimQUVT2> t2;

    static quvsim::Persona persona()
    {
        quvsim::Persona p;
        p.serial = 4711;
        return p;
    }

    explicit SimRig(int n)
    {
        if (!logger)
            return;
        t2 = std::make_unique<quvsim::SimQUVT2>(*logger);
        std::lock_guard<std::recursive_mutex> lock(logger->mutex());
        for (int ch = 0; ch < n; ++ch) {
            quvsim::T2Channel c;
            for (auto& level : c.level) {
                level.name = padded<6>("Temp" + std::to_string(ch));
                level.unit = padded<6>("C");
                level.gain = quvsim::floatBits(0.5f);
                level.format = 1;
            }
            t2->store.channels.push_back(c);
        }
        quvsim::T2Task task;
        task.id = 1;
        task.channelCount = static_cast<std::uint8_t>(n);
        task.name = padded<8>("Climate");
        t2->store.tasks = {task};
        t2->store.quvName = padded<24>("Lab [2]");
    }
    bool ok() const { return logger && t2; }
    QString port() const { return QString::fromStdString(logger->slavePath()); }
};

QString tool()
{
    return qEnvironmentVariable("QUV_TEST_BINARY_DIR") + "/tests/quvreport";
}

TEST(QuvReport, WritesTheReportOfASimulatedLoggerInBothLanguages)
{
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
        ASSERT_EQ(code, 0);
        EXPECT_TRUE(quvtest::pdfInfo(out).contains("A4"));
        EXPECT_GE(quvtest::pdfPages(out), 5);
        const QString text = quvtest::pdfText(out);
        EXPECT_TRUE(text.contains(QString::fromUtf8(k.device))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(k.calibration)));
        EXPECT_TRUE(quvtest::pdfText(out, 2).contains(QString::fromUtf8(k.info)));
        EXPECT_TRUE(text.contains("Lab [2]"));
        EXPECT_TRUE(text.contains("Temp15"));
        EXPECT_TRUE(text.contains("4711"));
    }
}

TEST(QuvReport, FailsWithATextWhenNoLoggerAnswers)
{
    QTemporaryDir dir;
    int code = 0;
    QProcess p;
    p.start(tool(), {"/dev/null-no-port", dir.filePath("x.pdf")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_NE(p.exitCode(), 0);
    EXPECT_TRUE(p.readAllStandardError().startsWith("quvreport: "));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("x.pdf")));
    quvtest::runTool(tool(), {"only-one"}, &code);
    EXPECT_EQ(code, 2);
}

} // namespace
