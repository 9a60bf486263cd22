#pragma once
// The program's start-up and the single-instance lock.
//
// Start-up, in order: take the single-instance lock (a second instance ends silently); settle
// the install state and the interface language; show the splash; create the main window and
// the global dialogs; fetch the start-up message when internet use is allowed; create the views;
// let the welcome view fetch its web data (also only with internet use allowed); give early
// probe results 200 ms; open the welcome view when no logger is known, else the data loggers
// view; free the splash; place and show the main window; run the message loop.

#include <QLockFile>
#include <QString>
#include <future>
#include <memory>

namespace quv {

class TFormImportantMessage;
class TSetupDialogs;
class TfrmChannelCal;
class TfrmChannelCalQUVT2;
class TMainForm;
class TSplashScreen;
class TfrmInternDebug;

// "Quvora-SingleInstance", private to the user: in the user's runtime folder. A lock left by
// a crashed instance is recovered.
class TSingleInstance {
public:
    enum Outcome { Acquired, AlreadyRunning, Failed };
    explicit TSingleInstance(const QString& path = DefaultPath());
    Outcome acquire();
    void release();
    static QString DefaultPath();

private:
    QLockFile lock_;
};

// The install-state step with everything it touches behind virtuals, so that its order can be
// watched. The defaults call the real operations.
class TInstallStateOps {
public:
    virtual ~TInstallStateOps() = default;
    virtual int checkInstallState();
    virtual int installIniLanguage();
    virtual int setLanguage(int index);
    virtual int readRegistryLanguage(int fallback);
    virtual bool askUsePreviousSettings();
    virtual void readRegistryConfig();
    virtual void initDefaultRegistryConfig();
    virtual int registryLanguage();
    virtual void setRegistryLanguage(int language);
    virtual void writeInstallState(bool writeInstall, bool writeConfig);
};

// Settles the install state and the language before any window exists.
void SettleInstallState(TInstallStateOps& ops);

// The question after a new installation (Yes keeps the previous settings).
bool AskUsePreviousSettings();
// The controllers' save dialog of a configuration file, through the dialog service.
struct TConfigFileDialog;
QString ChooseConfigFile(const TConfigFileDialog& dialog);

// The steps of the start-up; RunStartup calls them in their order.
class TStartupOps {
public:
    virtual ~TStartupOps() = default;
    virtual TSingleInstance::Outcome acquireSingleInstance() = 0;
    virtual void initialiseApplication() = 0;
    virtual void settleInstallState() = 0;
    virtual void showSplash() = 0;
    virtual void createForms() = 0;
    virtual bool useInternet() = 0;
    virtual void fetchImportantMessage() = 0;
    virtual void createGUIApplication() = 0;
    virtual void fetchWelcomeData() = 0;
    virtual void pauseForEarlyMessages() = 0;
    virtual bool controllerListEmpty() = 0;
    virtual void activateWelcomeView() = 0;
    virtual void activateDataloggersView() = 0;
    virtual void clearViewChangedByUser() = 0;
    virtual void freeSplash() = 0;
    virtual void showMainWindow() = 0;
    virtual int runMessageLoop() = 0;
    virtual void releaseSingleInstance() = 0;
};

// Runs the start-up; with runLoop false it stops once the main window is shown (the caller
// then owns the running program). Returns the exit code: 0 also for a second instance.
int RunStartup(TStartupOps& ops, bool runLoop = true);

// The program's own start-up steps.
class TQuvoraStartup : public TStartupOps {
public:
    TQuvoraStartup();
    ~TQuvoraStartup() override;

    TSingleInstance::Outcome acquireSingleInstance() override;
    void initialiseApplication() override;
    void settleInstallState() override;
    void showSplash() override;
    void createForms() override;
    bool useInternet() override;
    void fetchImportantMessage() override;
    void createGUIApplication() override;
    void fetchWelcomeData() override;
    void pauseForEarlyMessages() override;
    // Within the pause, before any event runs: what showing the hidden window would do first.
    virtual void prepareWhilePausing();
    bool controllerListEmpty() override;
    void activateWelcomeView() override;
    void activateDataloggersView() override;
    void clearViewChangedByUser() override;
    void freeSplash() override;
    void showMainWindow() override;
    int runMessageLoop() override;
    void releaseSingleInstance() override;

    TMainForm* MainForm() const { return FMainForm.get(); }
    // Closes and destroys the main window (the shutdown), as the end of the program does.
    void finish();

private:
    TSingleInstance FInstance;
    std::unique_ptr<TSplashScreen> FSplash;
    std::unique_ptr<TMainForm> FMainForm;
    std::unique_ptr<TSetupDialogs> FSetupDialogs;  // over the main window
    std::unique_ptr<TfrmInternDebug> FInternDebug;
    std::unique_ptr<TFormImportantMessage> FImportantMessage;
    std::unique_ptr<TfrmChannelCalQUVT2> FChannelCalQUVT2;
    std::unique_ptr<TfrmChannelCal> FChannelCal;
    std::future<void> FFontsLoaded;
};

// The program's entry: builds the application object and runs the start-up.
int RunQuvora(int argc, char** argv);

} // namespace quv
