#pragma once
// The program's only top-level window: the ribbon whose main tab receives the shown view's
// toolbars, the panel that hosts the views, the application menu (settings, help, external
// tools, notice) and the status bar.

#include "gui/ubGUIApplication.h"
#include "core/ubApplicationSettings.h"

#include <QMainWindow>
#include <QString>
#include <functional>
#include <future>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QListWidget;
class QLocalServer;
class QPlainTextEdit;
class QStackedWidget;
class QTranslator;
class QTreeWidget;

namespace quv {

class TGUIApplication;
class TRibbonBar;

struct TExternalToolItem {
    QString FilePath;
    QString DisplayName;
    QString Category;
};

// The executables directly in the folder (category "General"), then those directly in each
// subfolder (category = its name). Deeper folders are not searched.
std::vector<TExternalToolItem> ScanExternalTools(const QString& folder);
// Starts the tool with the parameters; an error box and false when it is missing or fails.
bool LaunchExternalTool(const QString& path, const QStringList& parameters);
// Name of the current time zone (daylight name while daylight saving time is in force) and
// its present offset from UTC: "Central European Summer Time (+02:00:00)".
QString TimeZoneText(const QDateTime& now);
// Where a window without stored placement opens: maximised up to a 1920-pixel-wide screen.
bool OpensMaximised(int primaryScreenWidth);

// The steps of the main window's destruction, in their order; the settings are freed also
// when freeing the views failed.
struct TShutdownSteps {
    std::function<void()> writeRegistryConfig;
    std::function<void()> freeGUIApplication;
    std::function<void()> freeAppSettings;
};
void RunShutdown(const TShutdownSteps& steps);

class TMainForm : public QMainWindow, public TMainWindowParts {
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // TMainWindowParts
    QWidget* MainWindow() override { return this; }
    TRibbonBar* MainTab() override { return dxRibbon; }
    QWidget* MainPanel() override { return pnlMain; }
    QStatusBar* StatusBar() override;
    void showHelpPage() override;

    void setGUIApplication(std::unique_ptr<TGUIApplication> app);
    TGUIApplication* GUIApp() const { return FGUIApplication.get(); }

    void setAppSizeAndPosition();
    // While the window is still hidden: what its first show and paint would do first (styles,
    // fonts, pictures), so that showing it is quick. Runs no events.
    void prepareFirstShow();
    void FillLanguageCombo();
    void FillExternalToolsList(const QString& folder);

    void openBackstage(int page);
    void closeBackstage();
    bool isBackstageOpen() const;

    // Pages of the application menu.
    enum BackstagePage { bsTabApplicationSettings = 0, bsTabFAQ, bsTabExternalTools, bsTabImportantMessage };

    // The application menu's pages are built when first needed (opened, or one of these asked
    // for): they show what they would have shown had they been built with the window.
    QComboBox* icbAppLang();
    QTreeWidget* lvExternalTools();
    QPlainTextEdit* memImportantMessages();
    QListWidget* backstagePages = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildRibbon();
    void buildBackstage();
    void buildBackstagePages();
    QWidget* buildSettingsPage();
    QWidget* buildHelpPage();
    QWidget* buildToolsPage();
    QWidget* buildNoticePage();
    void listenForRegisteredMessage();
    void setProgramIcon();
    void showExternalTools();
    void applyLocaliser(int language);
    std::optional<TWindowPlacement> currentPlacement() const;

    TRibbonBar* dxRibbon = nullptr;
    QWidget* pnlMain = nullptr;
    QStackedWidget* FRoot = nullptr;
    QStackedWidget* FBackstagePages = nullptr;
    QComboBox* FAppLang = nullptr;
    QTreeWidget* FExternalToolsView = nullptr;
    QPlainTextEdit* FImportantMessages = nullptr;
    QLabel* lblUsersTimeZoneValue = nullptr;
    // What the pages show, taken when the window is built (and the notice when it is shown). The
    // zone's name is slow to look up: a worker names it while the start-up goes on.
    std::shared_future<QString> FTimeZoneText;
    std::vector<TExternalToolItem> FExternalTools;
    QString FNotice;
    QLocalServer* FMessageServer = nullptr;
    std::unique_ptr<QTranslator> cxLocalizer1;
    std::unique_ptr<TGUIApplication> FGUIApplication;
    bool FShown = false;
};

// The monitor layout now, as the settings file names its window section.
QString CurrentMonitorSignature();

} // namespace quv
