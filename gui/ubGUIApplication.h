#pragma once
// The view manager: shows one view at a time in the main window's view panel, offers a "Views"
// group with one toggle button per view, and on every switch moves the shown view's toolbars
// into the ribbon's main tab. It also gives the views small shared services: the status bar, a
// loading overlay, a "not yet implemented" notice and the help page.

#include "gui/uQUVView.h"

#include <QObject>
#include <QPointer>
#include <QIcon>
#include <memory>
#include <vector>

class QAction;
class QActionGroup;
class QLabel;
class QStatusBar;

namespace quv {

class TBaseViewDataloggers;
class TFrameLoadingOverlay;
class TRibbonBar;
class TRibbonGroup;

// What the view manager uses of the main window.
class TMainWindowParts {
public:
    virtual ~TMainWindowParts() = default;
    virtual QWidget* MainWindow() = 0;
    virtual TRibbonBar* MainTab() = 0;
    virtual QWidget* MainPanel() = 0;
    virtual QStatusBar* StatusBar() = 0;
    // Opens the application menu on its Help page.
    virtual void showHelpPage() = 0;
};

struct TSwitcherListItem {
    TQUVView* View = nullptr;
    QAction* ToolbarBtn = nullptr;
    QString Caption;
    QIcon PNG;
};

class TBaseGUIApplication : public QObject {
public:
    // Constructs the manager, creates the views (initializeViews) and the switcher.
    template <class T>
    static std::unique_ptr<T> create(TMainWindowParts& mainWindow)
    {
        std::unique_ptr<T> app(new T(mainWindow));
        app->initialize();
        return app;
    }
    ~TBaseGUIApplication() override;

    TQUVView* addView(TQUVViewRef aViewRef, const QString& aViewSwitcherCaption, const QString& aPNG);
    void activateView(TQUVView* aView);
    void activatePreviousView();
    void activateViewRibbonButton(QAction* sender);

    // A new panel at the end of the status bar.
    QWidget* addStatusBar();
    TFrameLoadingOverlay* SpawnLoadingOverlay(QWidget* AParent);
    void DespawnLoadingOverlay(TFrameLoadingOverlay*& AOverlay);
    void moveRibbonToolGroup(const QString& aBarCaption, int aPos);
    // Shows the text in the main window's status bar: aIdx 0 the main field (order outcomes),
    // 1 the second field (window notes that must not hide an outcome).
    void showStatus(int aIdx, const QString& aText);
    void showWorkInProgressDialog();
    void viewFAQ();

    bool ViewChangedByUser() const { return FViewChangedByUser; }
    void setViewChangedByUser(bool value) { FViewChangedByUser = value; }
    TQUVView* CurrentView() const { return FCurrentView; }
    // The view of the connected loggers, where tiles and setup views return to; none here.
    virtual TBaseViewDataloggers* BaseDataloggersView() const { return nullptr; }
    TQUVView* PreviousView() const { return FPreviousView; }
    const std::vector<TSwitcherListItem>& SwitcherList() const { return FViewSwitcherList; }
    TRibbonGroup* ViewSwitcherToolbar() const;
    QString ViewsCaption() const;

    QWidget* MainWindow() const { return FMain.MainWindow(); }
    TRibbonBar* MainTab() const { return FMain.MainTab(); }
    QWidget* MainPanel() const { return FMain.MainPanel(); }
    QStatusBar* StatusBar() const { return FMain.StatusBar(); }

protected:
    explicit TBaseGUIApplication(TMainWindowParts& mainWindow);
    virtual void initializeViews() = 0;

private:
    void initialize();
    void BuildViewSwitcher();
    void updateViewOf(TQUVView* view, TUpdateView kind);
    static QIcon loadPicture(const QString& name);

    TMainWindowParts& FMain;
    std::vector<TQUVView*> FViews; // owned: deleted with the manager
    std::vector<TSwitcherListItem> FViewSwitcherList;
    QActionGroup* FSwitcherGroup = nullptr;
    bool FHasSwitcher = false;
    // Setup views are freed by the data loggers view when their logger is gone: the manager only
    // watches them.
    QPointer<TQUVView> FCurrentView;
    QPointer<TQUVView> FPreviousView;
    bool FViewChangedByUser = false;
    QPointer<QLabel> FSecondStatusField;
};

// The running view manager, or none.
TBaseGUIApplication* GUIApplication();

} // namespace quv
