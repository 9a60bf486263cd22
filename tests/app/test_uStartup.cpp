// ctest-label: shell
#include "support/HermeticHome.h"

#include "app/uMain.h"
#include "app/uStartup.h"
#include "core/uLangText.h"
#include "core/ucQuvReg.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

using namespace quv;

namespace {

// Records the install-state step's calls and answers from a script.
class RecordingInstallOps : public TInstallStateOps {
public:
    // What checkInstallState answers. The fields down to answerYes are the script, set before the
    // run; the last two hold what the run did.
    int state = 0;
    int iniLanguage = -1;
    int storedLanguage = -1;   // what the registry's "Language" reads
    int configLanguage = -1;   // iRegLanguage after reading the configuration
    bool answerYes = true;
    // The configuration's language in memory. Reading the configuration sets it to configLanguage,
    // loading the defaults sets it back to -1, and setRegistryLanguage overwrites it.
    int regLanguage = -1;
    QStringList calls;

    int checkInstallState() override { calls << "check"; return state; }
    int installIniLanguage() override { return iniLanguage; }
    int setLanguage(int i) override { calls << QString("lang %1").arg(i); return i; }
    // A negative storedLanguage stands for a missing entry, so the caller's fallback is returned.
    // The query leaves no trace in calls, nor do the other plain reads.
    int readRegistryLanguage(int fallback) override { return storedLanguage >= 0 ? storedLanguage : fallback; }
    bool askUsePreviousSettings() override { calls << "ask"; return answerYes; }
    void readRegistryConfig() override { calls << "read"; regLanguage = configLanguage; }
    void initDefaultRegistryConfig() override { calls << "defaults"; regLanguage = -1; }
    int registryLanguage() override { return regLanguage; }
    void setRegistryLanguage(int l) override { calls << QString("reg %1").arg(l); regLanguage = l; }
    // Both flags are recorded as digits, so "write 1 0" means the first was true and the second
    // false.
    void writeInstallState(bool i, bool c) override { calls << QString("write %1 %2").arg(i).arg(c); }
};

// Logs each startup action by a short name. The questions useInternet and controllerListEmpty
// answer from fields and are not logged, so the expected lists hold actions only. The defaults
// describe a first holder with internet and no known logger.
class RecordingStartup : public TStartupOps {
public:
    TSingleInstance::Outcome instance = TSingleInstance::Acquired;
    bool internet = true;
    bool noControllers = true;
    QStringList steps;

    TSingleInstance::Outcome acquireSingleInstance() override { steps << "lock"; return instance; }
    void initialiseApplication() override { steps << "init"; }
    void settleInstallState() override { steps << "install"; }
    void showSplash() override { steps << "splash"; }
    void createForms() override { steps << "forms"; }
    bool useInternet() override { return internet; }
    void fetchImportantMessage() override { steps << "important"; }
    void createGUIApplication() override { steps << "views"; }
    void fetchWelcomeData() override { steps << "welcome data"; }
    void pauseForEarlyMessages() override { steps << "pause"; }
    bool controllerListEmpty() override { return noControllers; }
    void activateWelcomeView() override { steps << "welcome"; }
    void activateDataloggersView() override { steps << "dataloggers"; }
    void clearViewChangedByUser() override { steps << "clear"; }
    void freeSplash() override { steps << "free splash"; }
    void showMainWindow() override { steps << "show"; }
    // The unusual value 5 lets a test see that the loop's result is passed on as the result of
    // RunStartup.
    int runMessageLoop() override { steps << "loop"; return 5; }
    void releaseSingleInstance() override { steps << "unlock"; }
};

} // namespace

TEST(InstallState, LanguageAndConfigurationByState)
{
    struct Case {
        const char* name;
        int state;
        int iniLanguage;
        int storedLanguage;
        bool answerYes;
        QStringList calls;
        int finalRegLanguage;
    };
    // Each row lists the exact calls. With an install language of 1 and a stored language of 0, a
    // new version first sets 1, then 0, so the question appears in the language used before.
    // Keeping the settings ends with language 0 and "write 1 0"; taking the defaults puts 1 back
    // and ends with "write 1 1". An ordinary start ignores the install language and writes
    // nothing.
    const Case cases[] = {
        {"first run with install language German", isFirstRun, 1, -1, true,
         {"check", "defaults", "reg 1", "write 1 1", "lang 1"}, 1},
        {"new version, keep previous settings", isNewInstallation, 1, 0, true,
         {"check", "lang 1", "lang 0", "ask", "read", "lang 0", "write 1 0"}, 0},
        {"new version, take the defaults", isNewInstallation, 1, 0, false,
         {"check", "lang 1", "lang 0", "ask", "defaults", "reg 1", "lang 1", "write 1 1"}, 1},
        {"ordinary start", isOrdinaryStart, 1, 0, true, {"check", "read", "lang 0"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingInstallOps ops;
        ops.state = c.state;
        ops.iniLanguage = c.iniLanguage;
        ops.storedLanguage = c.storedLanguage;
        // The stored language and the one in the configuration are two readings of the same
        // registry entry, so they get the same value.
        ops.configLanguage = c.storedLanguage;
        ops.answerYes = c.answerYes;
        SettleInstallState(ops);
        EXPECT_EQ(ops.calls, c.calls) << ops.calls.join(", ").toStdString();
        EXPECT_EQ(ops.regLanguage, c.finalRegLanguage);
    }
}

TEST(InstallState, FirstRunWritesLanguageVersionAndInstallationNumber)
{
    ASSERT_TRUE(quvtest::kHermetic);
    {
        // The scope closes this settings object before the run, so the cleared state is written
        // out first.
        QSettings s(QSettings::NativeFormat, QSettings::UserScope, "Quvanta", "Quvora");
        s.clear();
    }
    QTemporaryDir dir;
    QFile ini(dir.filePath("quvora_install.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Settings]\r\nInstallation=7\r\nLanguage=1\r\n");
    ini.close();

    // Only the state check is replaced, to fix the path and the version. The other steps run with
    // their own implementation and write to the real settings store, which is why the hermetic
    // check comes first.
    struct RealOps : TInstallStateOps {
        QString path;
        int checkInstallState() override { return CheckInstallState(path, "1.02.03"); }
    } ops;
    ops.path = ini.fileName();
    SettleInstallState(ops);

    QSettings s(QSettings::NativeFormat, QSettings::UserScope, "Quvanta", "Quvora");
    EXPECT_EQ(s.value("Language").toInt(), 1);
    EXPECT_EQ(s.value("Version").toString(), "1.02.03");
    EXPECT_EQ(s.value("Installation").toInt(), 7);
    // The same version is now stored, so a second check sees an ordinary start.
    EXPECT_EQ(CheckInstallState(ops.path, "1.02.03"), isOrdinaryStart);
    // The interface language is global to the process, and the run has set it to 1. It goes back
    // to 0 for the tests that follow.
    SetLanguage(0);
}

TEST(Startup, StepsRunInTheirOrder)
{
    RecordingStartup ops;
    // Without a second argument the message loop is run. Its 5 comes back only after "unlock", so
    // the lock is held for as long as the program runs.
    EXPECT_EQ(RunStartup(ops), 5);
    const QStringList expected{"lock", "init", "install", "splash", "forms", "important", "views",
                               "welcome data", "pause", "welcome", "clear", "free splash", "show", "loop", "unlock"};
    EXPECT_EQ(ops.steps, expected) << ops.steps.join(", ").toStdString();
}

TEST(Startup, KnownLoggerOpensTheDataloggersViewAndNoInternetMeansNoRequest)
{
    RecordingStartup ops;
    ops.internet = false;
    ops.noControllers = false;
    // The second argument leaves out the message loop. Without internet both requests are dropped,
    // and a non-empty controller list chooses the dataloggers view in place of the welcome view.
    RunStartup(ops, false);
    EXPECT_FALSE(ops.steps.contains("important"));
    EXPECT_FALSE(ops.steps.contains("welcome data"));
    EXPECT_TRUE(ops.steps.contains("dataloggers"));
    EXPECT_FALSE(ops.steps.contains("welcome"));
    EXPECT_FALSE(ops.steps.contains("loop"));
}

TEST(Startup, ThePauseHandlesNoEventBeforeItsEndAndLeavesEveryViewBuilt)
{
    ASSERT_TRUE(quvtest::kHermetic);
    TQuvoraStartup startup;
    // The real steps run here, in the order they need: the forms come first because the views are
    // created for the main window.
    startup.createForms();
    startup.createGUIApplication();
    QObject receiver;
    QElapsedTimer clock;
    qint64 handledAt = -1;
    // Due at once, but it can run only when events are handled. Had the pause turned the event
    // loop while waiting, the time noted would be below 200 ms. Were the event not handled at all,
    // handledAt would stay at -1 and fail too.
    QTimer::singleShot(0, &receiver, [&] { handledAt = clock.elapsed(); });
    clock.start();
    startup.pauseForEarlyMessages();
    EXPECT_GE(handledAt, 200) << "an answer that arrives early is handled once the pause is over";
    EXPECT_NE(startup.MainForm()->findChild<QWidget*>("ViewViewer"), nullptr);
    EXPECT_FALSE(startup.MainForm()->isVisible());
}

TEST(Startup, SecondInstanceEndsBeforeAnything)
{
    RecordingStartup ops;
    ops.instance = TSingleInstance::AlreadyRunning;
    EXPECT_EQ(RunStartup(ops), 0);
    // There is no "unlock" in the list: an instance that did not get the lock must not release it,
    // since another one holds it.
    EXPECT_EQ(ops.steps, QStringList{"lock"});
}

TEST(SingleInstance, OneHolderAndStaleLocksRecovered)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Quvora-SingleInstance.lock");
    TSingleInstance first(path);
    // Two objects on one path stand for two program starts. The second is refused until the first
    // releases, then succeeds with the same object.
    TSingleInstance second(path);
    EXPECT_EQ(first.acquire(), TSingleInstance::Acquired);
    EXPECT_EQ(second.acquire(), TSingleInstance::AlreadyRunning);
    first.release();
    EXPECT_EQ(second.acquire(), TSingleInstance::Acquired);
    second.release();

    // A lock left by a process that is gone.
    QFile stale(path);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    // Three lines: process number, program name and host name. The host must be this machine,
    // because a process number says nothing about a process on another one.
    stale.write("999999\nquvora\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    stale.close();
    TSingleInstance third(path);
    EXPECT_EQ(third.acquire(), TSingleInstance::Acquired);
    EXPECT_TRUE(TSingleInstance::DefaultPath().startsWith(quvtest::hermeticHome().path()));
}

TEST(Shutdown, RegistryFirstViewsThenSettingsEvenWhenViewsFail)
{
    QStringList order;
    TShutdownSteps steps;
    steps.writeRegistryConfig = [&] { order << "registry"; };
    // Notes its step before it throws, so the list shows that it ran. The exception must not leave
    // RunShutdown, and the settings must still be freed after it.
    steps.freeGUIApplication = [&] {
        order << "views";
        throw std::runtime_error("a view failed");
    };
    steps.freeAppSettings = [&] { order << "settings"; };
    RunShutdown(steps);
    EXPECT_EQ(order, (QStringList{"registry", "views", "settings"}));
}

TEST(Startup, SecondProgramStartEndsSilently)
{
    const QString program = qEnvironmentVariable("QUV_TEST_BINARY_DIR") + "/quvora";
    if (!QFileInfo(program).isExecutable())
        GTEST_SKIP() << "the program is not built";
    // The whole environment is passed on, so both programs see the same home and runtime folder as
    // this test and compete for the same lock. The offscreen platform lets them run without a
    // display.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess first;
    first.setProcessEnvironment(env);
    first.start(program);
    ASSERT_TRUE(first.waitForStarted());
    // Wait until the first instance holds its lock.
    const QString lock = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // Waits up to 100 * 50 ms = 5 seconds. Starting the second program earlier could let it take
    // the lock first.
    for (int i = 0; i < 100 && !QFile::exists(TSingleInstance::DefaultPath()); ++i)
        QThread::msleep(50);
    ASSERT_TRUE(QFile::exists(TSingleInstance::DefaultPath())) << lock.toStdString();

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(program);
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running) << "the first instance keeps running";
    // Asks the program to end, and kills it if it is still there after 5 seconds, so that it does
    // not outlive the test and keep the lock.
    first.terminate();
    first.waitForFinished(5000);
    if (first.state() != QProcess::NotRunning)
        first.kill();
}
