/*
 * Takes the program from process start to exit. RunStartup holds only the order of the steps and
 * calls them through TStartupOps; TQuvoraStartup carries them out and owns the windows they
 * create, so later steps rely on objects made by earlier ones. SettleInstallState is split from
 * its operations in the same way. Shutdown runs through finish(), called both at the end of the
 * message loop and by the destructor, and the instance lock is released after it.
 */
#include "app/uStartup.h"

#include "app/uGUIApplication.h"
#include "app/uMain.h"
#include "app/uQuvoraStyle.h"
#include "gui/uQuvDlgBox.h"
#include "app/uSplashScreen.h"
#include "app/datafiles/uViewDataFiles.h"
#include "app/loggers/uViewDataloggers.h"
#include "app/welcome/uViewWelcome.h"
#include "app/welcome/uWebMessageService.h"
#include "app/welcome/ufImportantMessage.h"
#include "setup/dialogs/uSetupDialogs.h"
#include "setup/dialogs/ufChannelCal.h"
#include "app/ufInternDebugView.h"
#include "control/uControlHooks.h"
#include "comm/ubQuvPorts.h"
#include "control/ubController.h"
#include "core/uApplicationSettings.h"
#include "core/ucFiles.h"
#include "core/uLangText.h"
#include "core/ucQuvDlg.h"
#include "core/ucQuvReg.h"

#include <QApplication>
#include <QDir>
#include <QDeadlineTimer>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>
#include <QThread>
#include <QtDebug>
#include <unistd.h>

namespace quv {

namespace {

// The first port probes' time to report before the first view is chosen.
constexpr qint64 kEarlyMessagesPauseMs = 200;

// The first text drawn in the program reads the font tables and picks the fallback fonts, which
// is slow: a worker draws the texts of the interface's fonts first, while the install state is
// settled, and the splash and the windows find what it read.
void LoadFonts()
{
    // A QImage may be painted outside the GUI thread. Its pixels are thrown away; only the font
    // loading they cause matters.
    QImage scratch(64, 16, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&scratch);
    const auto draw = [&painter](const QFont& font) {
        painter.setFont(font);
        painter.drawText(0, 12, QStringLiteral("Quvora 0.1"));
    };
    QFont font = QGuiApplication::font();
    for (const QFont::Weight weight : {QFont::Normal, QFont::DemiBold, QFont::Bold}) {
        font.setWeight(weight);
        draw(font);
    }
}

} // namespace

// ---- single instance ----

TSingleInstance::TSingleInstance(const QString& path) : lock_(path)
{
    // Only a lock whose process is gone counts as stale, however old it is.
    lock_.setStaleLockTime(0);
}

QString TSingleInstance::DefaultPath()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty())
        return runtime + QStringLiteral("/Quvora-SingleInstance.lock");
    // The temporary folder may be shared, so the user id keeps users apart: user 1000 gets
    // Quvora-SingleInstance-1000.lock.
    return QDir::tempPath() + QStringLiteral("/Quvora-SingleInstance-%1.lock").arg(::getuid());
}

TSingleInstance::Outcome TSingleInstance::acquire()
{
    if (lock_.tryLock(0))
        return Acquired;
    // LockFailedError means that another process holds the lock. Other errors, such as a folder
    // without write permission, become Failed, which RunStartup reports with exit code 1.
    return lock_.error() == QLockFile::LockFailedError ? AlreadyRunning : Failed;
}

void TSingleInstance::release()
{
    // The check lets this be called again after the lock is gone, as the destructor does after a
    // normal run.
    if (lock_.isLocked())
        lock_.unlock();
}

// ---- install state ----

int TInstallStateOps::checkInstallState() { return CheckInstallState(); }
int TInstallStateOps::installIniLanguage() { return InstallIniLanguage(); }
int TInstallStateOps::setLanguage(int index) { return SetLanguage(index); }
int TInstallStateOps::readRegistryLanguage(int fallback) { return ReadRegistryLanguage(fallback); }
bool TInstallStateOps::askUsePreviousSettings() { return AskUsePreviousSettings(); }
void TInstallStateOps::readRegistryConfig() { ReadRegistryConfig(); }
void TInstallStateOps::initDefaultRegistryConfig() { InitDefaultRegistryConfig(); }
int TInstallStateOps::registryLanguage() { return RegistryConfig.iRegLanguage; }
void TInstallStateOps::setRegistryLanguage(int language) { RegistryConfig.iRegLanguage = language; }
void TInstallStateOps::writeInstallState(bool writeInstall, bool writeConfig)
{
    WriteInstallState(writeInstall, writeConfig);
}

void SettleInstallState(TInstallStateOps& ops)
{
    const int state = ops.checkInstallState();
    const int L = ops.installIniLanguage();
    switch (state) {
    case isNewInstallation:
        // The question below needs a language before the stored settings are accepted. Say L is 2
        // and the registry holds 5: the question comes after the switch to 5, Yes stays with 5,
        // and No goes back to 2.
        ops.setLanguage(L);
        ops.setLanguage(ops.readRegistryLanguage(L));
        if (ops.askUsePreviousSettings()) {
            ops.readRegistryConfig();
            ops.setLanguage(ops.registryLanguage());
            // The configuration was just read and stays as stored, so only the install part is
            // written.
            ops.writeInstallState(true, false);
        } else {
            ops.initDefaultRegistryConfig();
            ops.setRegistryLanguage(L);
            ops.setLanguage(L);
            ops.writeInstallState(true, true);
        }
        return;
    case isFirstRun:
        ops.initDefaultRegistryConfig();
        // Set after the defaults, so that they cannot overwrite the installer's language, and
        // before the write, so that it is stored.
        ops.setRegistryLanguage(L);
        ops.writeInstallState(true, true);
        ops.setLanguage(ops.registryLanguage());
        return;
    default:
        ops.readRegistryConfig();
        ops.setLanguage(ops.registryLanguage());
        return;
    }
}

QString ChooseConfigFile(const TConfigFileDialog& dialog)
{
    QString chosen;
    // A filter text "Configuration" with the extension ".cfg" becomes "Configuration|*.cfg".
    const QString filter = dialog.filter + QStringLiteral("|*") + dialog.defaultExt;
    const QString inFile = IncludeTrailingPathDelimiter(dialog.initialDir) + dialog.proposedName;
    if (!QuvDlg().SaveFile(dialog.title, inFile, dialog.defaultExt, filter, false, chosen))
        return QString();
    return chosen;
}

bool AskUsePreviousSettings()
{
    // Only mrYes keeps the previous settings; another way of closing the box leads to the
    // defaults.
    return QuvDlg().ShowMsgBox(LoadLangText(ltQUVSoftwareHasBeenNewly), mtInformation, {mbYes, mbNo}, mbYes) == mrYes;
}

// ---- the order of the start-up ----

int RunStartup(TStartupOps& ops, bool runLoop)
{
    // Taken before anything else, so that a second instance leaves the settings alone and opens no
    // window.
    const TSingleInstance::Outcome instance = ops.acquireSingleInstance();
    if (instance == TSingleInstance::AlreadyRunning)
        return 0;
    if (instance == TSingleInstance::Failed)
        return 1;
    ops.initialiseApplication();
    ops.settleInstallState();
    ops.showSplash();
    ops.createForms();
    // Without internet use allowed the program makes no web request at all.
    const bool internet = ops.useInternet();
    // The answer is read once, so both fetches follow it. They are separate steps because the
    // message needs the dialog from createForms, while the welcome data needs the views.
    if (internet)
        ops.fetchImportantMessage();
    ops.createGUIApplication();
    if (internet)
        ops.fetchWelcomeData();
    ops.pauseForEarlyMessages();
    // Asked only after the pause, so that early probe answers can still count.
    if (ops.controllerListEmpty())
        ops.activateWelcomeView();
    else
        ops.activateDataloggersView();
    // The activation above was the program's choice and must not pass for the user's.
    ops.clearViewChangedByUser();
    ops.freeSplash();
    ops.showMainWindow();
    // The lock stays held and the windows stay alive here; TQuvoraStartup gives both up in its
    // destructor.
    if (!runLoop)
        return 0;
    const int code = ops.runMessageLoop();
    // runMessageLoop has already destroyed the windows, so a new instance cannot get the lock
    // during that shutdown.
    ops.releaseSingleInstance();
    return code;
}

// ---- the program's steps ----

TQuvoraStartup::TQuvoraStartup() = default;

// Covers the paths that skip the message loop or leave it by an exception. After a normal run both
// calls find nothing left to do.
TQuvoraStartup::~TQuvoraStartup()
{
    finish();
    releaseSingleInstance();
}

TSingleInstance::Outcome TQuvoraStartup::acquireSingleInstance()
{
    return FInstance.acquire();
}

void TQuvoraStartup::initialiseApplication()
{
    QApplication::setStyle(new QuvoraStyle);
    // The parent is looked up when it is asked for: null while the install question runs, the main
    // window once it exists.
    QuvDlg().setPresenter(std::make_unique<TMessageBoxPresenter>([this]() -> QWidget* { return FMainForm.get(); }));
    // The future must be kept: the destructor of a discarded one would wait here for the worker.
    FFontsLoaded = std::async(std::launch::async, &LoadFonts);
}

void TQuvoraStartup::settleInstallState()
{
    TInstallStateOps ops;
    SettleInstallState(ops);
}

void TQuvoraStartup::showSplash()
{
    FSplash = std::make_unique<TSplashScreen>();
    FSplash->show();
    BringWindowToFront(FSplash.get());
    // No message loop runs yet and createForms blocks the thread next, so the splash is painted
    // now and its pending window events are handled.
    FSplash->repaint();
    QCoreApplication::processEvents();
}

void TQuvoraStartup::createForms()
{
    // The system's port list is slow to read: a worker reads it while the windows are built, and
    // the data loggers view's port watcher starts from it.
    QuvPortList().prefetchPorts();
    FMainForm = std::make_unique<TMainForm>();
    FSetupDialogs = std::make_unique<TSetupDialogs>(FMainForm.get());
    FInternDebug = std::make_unique<TfrmInternDebug>();
    setInternDebug(FInternDebug.get());
    FImportantMessage = std::make_unique<TFormImportantMessage>();
    FChannelCalQUVT2 = std::make_unique<TfrmChannelCalQUVT2>();
    FChannelCal = std::make_unique<TfrmChannelCal>();
    RegisterChannelCalForms(FChannelCalQUVT2.get(), FChannelCal.get());
    // A hook that is already set is kept.
    if (!ControlHooks().chooseConfigFile)
        ControlHooks().chooseConfigFile = &ChooseConfigFile;
}

bool TQuvoraStartup::useInternet()
{
    // Without a settings object internet use counts as not allowed.
    return AppSettings && AppSettings->useInternet();
}

void TQuvoraStartup::fetchImportantMessage()
{
    ShowStartupMessage([this](const QString& message) { return FImportantMessage->showMessage(message); });
}

void TQuvoraStartup::createGUIApplication()
{
    FMainForm->setGUIApplication(TBaseGUIApplication::create<TGUIApplication>(*FMainForm));
    if (TViewDataFiles* files = FMainForm->GUIApp()->DataFilesView())
        files->prepareCacheAhead();
}

void TQuvoraStartup::fetchWelcomeData()
{
    if (TGUIApplication* app = FMainForm->GUIApp())
        app->WelcomeView()->fetchQUVXInternetData();
}

void TQuvoraStartup::pauseForEarlyMessages()
{
    // The clock starts before the preparation, so its time counts: after 150 ms of work about 50
    // ms are slept, after 230 ms none.
    const QDeadlineTimer pause(kEarlyMessagesPauseMs, Qt::PreciseTimer);
    // The preparation fills the wait. It runs no events: the probes' answers are handled once
    // the whole pause is over, as before.
    prepareWhilePausing();
    const qint64 leftNs = pause.remainingTimeNSecs();
    // Rounded up to whole microseconds, so that the sleep does not end before the deadline: 1500
    // ns become 2 microseconds.
    if (leftNs > 0)
        QThread::usleep(static_cast<unsigned long>((leftNs + 999) / 1000));
    QCoreApplication::processEvents();
}

void TQuvoraStartup::prepareWhilePausing()
{
    FMainForm->prepareFirstShow();
    // The dialogs' styles and the layouts asked for so far are the toolkit's own work, not
    // messages: done now, they are not left for the end of the pause.
    for (QWidget* window : QApplication::topLevelWidgets())
        window->ensurePolished();
    // A null receiver means all objects, but only layout requests are delivered; other posted
    // events stay queued.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // A future without a worker must not be waited on. Waiting here keeps the first show from
    // meeting half-loaded fonts.
    if (FFontsLoaded.valid())
        FFontsLoaded.wait();
}

bool TQuvoraStartup::controllerListEmpty()
{
    return ControllerList().Count() == 0;
}

void TQuvoraStartup::activateWelcomeView()
{
    TGUIApplication* app = FMainForm->GUIApp();
    app->activateView(app->WelcomeView());
}

void TQuvoraStartup::activateDataloggersView()
{
    TGUIApplication* app = FMainForm->GUIApp();
    app->activateView(app->DataloggersView());
}

void TQuvoraStartup::clearViewChangedByUser()
{
    FMainForm->GUIApp()->setViewChangedByUser(false);
}

void TQuvoraStartup::freeSplash()
{
    if (FSplash)
        FSplash->hide();
    FSplash.reset();
}

void TQuvoraStartup::showMainWindow()
{
    FMainForm->setAppSizeAndPosition();
    // The placement may have marked the hidden window as maximised, so the matching show call is
    // chosen from its state. The later show() in BringWindowToFront keeps that state, as
    // showNormal() would not.
    if (FMainForm->isMaximized())
        FMainForm->showMaximized();
    else
        FMainForm->show();
    BringWindowToFront(FMainForm.get());
}

int TQuvoraStartup::runMessageLoop()
{
    QApplication::setQuitOnLastWindowClosed(true);
    const int code = QApplication::exec();
    // Run here rather than left to the destructor, so that the windows are gone before RunStartup
    // releases the lock.
    finish();
    return code;
}

void TQuvoraStartup::releaseSingleInstance()
{
    FInstance.release();
}

void TQuvoraStartup::finish()
{
    // The main window doubles as the mark that there is something to shut down, which makes a
    // second call harmless.
    if (!FMainForm)
        return;
    // Closing first lets the window's close handling run while its views and dialogs still exist.
    if (FMainForm->isVisible())
        FMainForm->close();
    // The registered pointer is cleared before the form it points to is freed.
    setInternDebug(nullptr);
    // These dialogs were created over the main window, so they go before it.
    FSetupDialogs.reset();
    FMainForm.reset();
    FInternDebug.reset();
    FImportantMessage.reset();
    // The controllers go first: a measurement still running posts to the calibration dialogs.
    ControllerList().clear();
    // Unregistered once no controller is left to use the dialogs, and before they are freed.
    RegisterChannelCalForms(nullptr, nullptr);
    FChannelCalQUVT2.reset();
    FChannelCal.reset();
}

int RunQuvora(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quvora"));
    QApplication::setOrganizationName(QStringLiteral("Quvanta"));
    // Declared after app and outside the try block: its windows are destroyed while QApplication
    // still exists, also after an exception has been logged.
    TQuvoraStartup startup;
    try {
        return RunStartup(startup);
    } catch (const std::exception& error) {
        qCritical().noquote() << "Quvora ended after an error:" << error.what();
        return 1;
    }
}

} // namespace quv
