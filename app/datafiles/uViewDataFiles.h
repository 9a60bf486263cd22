#pragma once
// The data files view: the data files cache in a grid, one row per channel of each data file,
// grouped by a column of the user's choice, filtered ("New files", time filter, filter builder,
// search bar), and the selected channels opened in the viewer. It keeps the cache in step with
// the data folder (a preparation when the main window first shows and on the program-wide
// message) and imports the files a readout hands over.

#include "app/datafiles/uDataFilesCache.h"
#include "app/datafiles/uDataFilesModel.h"
#include "export/uQuvExport.h"
#include "gui/uQUVView.h"

#include <QSet>
#include <QStringList>
#include <functional>
#include <future>
#include <memory>

class QAction;
class QLineEdit;
class QTimer;

namespace quv {

class TDataFilesGrid;
class TDataFilesImportPool;
class TDataFilesPrepareThread;
class TFormFilterByTime;
class TFrameLoadingOverlay;
class TSelectedFiles;

class TViewDataFiles : public TQUVView {
public:
    TViewDataFiles(QWidget* AOwner, TBaseController* InController);
    ~TViewDataFiles() override;

    // Opens (or creates) the cache, builds the grid and starts the first preparation. False when
    // the cache cannot be opened: the view then stays empty.
    bool initializeDB();
    // Creates the cache file and its tables on a worker, so that initializeDB, which waits for
    // it, only opens them: started while the program is still building its windows.
    void prepareCacheAhead();
    // Starts a preparation unless one runs.
    void verifyQUVFilesExist();
    // How often a check was asked for (the program-wide message among others).
    int verifyRequests() const { return FVerifyRequests; }
    // Imports the files; with RecentFiles they also count as new since the start.
    void addNewQUVFileList(const QStringList& inFileList, bool RecentFiles);
    void addNewQUVFile(const QString& inFile, bool RecentFile);
    void showViewFilteredForSN(const QString& SN);
    void updateView(TUpdateView view) override;
    void disconnectDB();

    // Where the cache lives and which folder the preparation scans; set before initializeDB
    // (tests); by default the program's cache file and the configured data folder.
    void setCacheParams(const TCacheConnectionParams& params) { FCacheParams = params; }
    void setDataFolder(const QString& folder) { FDataFolder = folder; }

    // The hand-over of selected channels: the viewer, or the range wizard when a channel holds
    // very many values. Tests replace them.
    std::function<void(TSelectedFiles& files, bool withRange)> OpenInViewer;
    std::function<int(TSelectedFiles& files)> RunRangeWizard;

    // Commands (named as in the view's layout).
    QAction* btnDFSourceRecent = nullptr;
    QAction* btnDFFilterTime = nullptr;
    QAction* btnDFFilterBuilder = nullptr;
    QAction* btnDFSortNone = nullptr;
    QAction* btnDFSortRecordID = nullptr;
    QAction* btnDFSortSN = nullptr;
    QAction* btnDFSortLoggerName = nullptr;
    QAction* btnDFSortChannel = nullptr;
    QAction* btnDFSortChannelUnit = nullptr;
    QAction* btnDFSortDevice = nullptr;
    QAction* btnDFSearchVisible = nullptr;
    QAction* btnDFPurgeMissingFiles = nullptr;
    QAction* btnDFViewFiles = nullptr;
    QAction* btnDFViewFilesExternal = nullptr;
    QAction* btnRTExportCSV = nullptr;
    QAction* btnRTExportXLSX = nullptr;
    QAction* btnDFNewRecord = nullptr;
    QAction* btnDFRecordTimeCut = nullptr;

    TDataFilesGrid* qgrDBDataFilesTableView = nullptr;
    QLineEdit* edSearch = nullptr;
    // Filters the grid by the search bar's text now (typing waits for a pause).
    void applySearchText();
    TFormFilterByTime* TimeFilterDialog();

    // State, for the view's owner and the tests.
    int FileProcessingCount() const { return FFileProcessingCount; }
    bool Initialized() const { return FInitialized; }
    bool PreparationRunning() const { return FPrepareThread != nullptr; }
    bool CacheOpen() const { return FD2FBConnection.isOpen(); }
    const QStringList& MissingFiles() const { return missingFilesList; }
    const QSet<QString>& CurrentFiles() const { return currentFilesList; }
    TFrameLoadingOverlay* LoadingOverlay() const { return FLoadingOverlay; }
    TDataFilesTableModel* TableModel() const { return FTable; }
    TDataFilesGroupModel* GroupModel() const { return FGroups; }
    TDataFilesFilterProxy* FilterModel() const { return FProxy; }
    // The grouping button's index as the setting stores it (0 none).
    int GroupingIndex() const;

    // The commands' handlers.
    void btnDFViewFilesClick();
    void btnDFFilterTimeClick();
    void btnDFFilterBuilderClick();
    void btnDFPurgeMissingFilesClick();
    void btnRTExportCSVClick();
    void btnRTExportXLSXClick();
    void groupButtonClick(QAction* button);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildParts();
    void buildCommands();
    void setCaptions();
    void applyColumnSettings();
    void fitColumns();
    void refreshTable();
    void refreshTableIfChanged();
    void applyRecordFilter();
    void expandAll();
    void updateSelectionCommands();

    QTimer* tmrSearch = nullptr;

    void onPrepareFinished();
    void importPrepared(const QStringList& files, const QStringList& changed);
    void onImportFinished();
    void reportFailedImports();
    TFrameLoadingOverlay* overlay();
    void removeOverlay();
    void showOverlay(const QString& text, bool marquee);

    void presetTimeFilter();
    void exportSelection(TQuvExportFormat format, const QString& dialogTitle);
    std::unique_ptr<TSelectedFiles> selectedFiles() const;
    void openInViewerDefault(TSelectedFiles& files, bool withRange);
    int runRangeWizardDefault(TSelectedFiles& files);

    TCacheConnectionParams FCacheParams;
    QString FDataFolder;
    TCacheConnection FD2FBConnection;
    std::future<void> FCacheAhead;
    std::unique_ptr<TDataFilesImportPool> FImports;
    std::unique_ptr<TDataFilesPrepareThread> FPrepareThread;

    TDataFilesTableModel* FTable = nullptr;
    TDataFilesGroupModel* FGroups = nullptr;
    TDataFilesFilterProxy* FProxy = nullptr;
    std::unique_ptr<TFormFilterByTime> FTimeFilterDialog;

    int FFileProcessingCount = 0;
    int FVerifyRequests = 0;
    QAction* FGroupRecordLastPressed = nullptr;
    bool FTimeFilterFirstRun = true;
    bool FFilterOnlyCurrent = false;
    bool FFilterTime = false;
    bool FInitialized = false;
    bool FIsRepeatedImport = false;
    TFrameLoadingOverlay* FLoadingOverlay = nullptr;
    QStringList missingFilesList;
    QSet<QString> currentFilesList;
    // Damaged files are named once per run, not at every check of the folder.
    QSet<QString> FReportedFailures;
    QStringList FFailedFiles;
};

} // namespace quv
