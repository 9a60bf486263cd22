/*
 * Shows the cached data files as a grouped, filtered grid and starts the viewer, the exports and
 * the imports from it. Opening the cache fills the grid at once, then a background check of the
 * folder reports missing, new and changed files. New and changed ones go to the import pool, and
 * each finished import comes back as a window message that lowers FFileProcessingCount. When the
 * count reaches zero the overlay goes and the table is read again. The filters all act on FProxy,
 * while the commands work on the selected source rows.
 */
#include "app/datafiles/uViewDataFiles.h"

#include "app/datafiles/uDataFilesGrid.h"
#include "app/datafiles/uDataFilesPrepareThread.h"
#include "app/uGUIApplication.h"
#include "app/datafiles/uQuvZipFileAddToDB.h"
#include "app/datafiles/uSelectedFiles.h"
#include "app/viewer/uViewViewer.h"
#include "app/datafiles/uWizardViewerFileSelector.h"
#include "app/datafiles/ufDataFilesFilterBuilder.h"
#include "app/datafiles/ufFilterByTime.h"
#include "control/uControlHooks.h"
#include "core/uApplicationSettings.h"
#include "core/uLangText.h"
#include "core/ucFiles.h"
#include "core/ucQuvDlg.h"
#include "core/ucQuvReg.h"
#include "core/utOrder.h"
#include "export/wizard/uExportProgress.h"
#include "gui/uFrameLoadingOverlay.h"
#include "gui/ubGUIApplication.h"

#include <QAction>
#include <QDebug>
#include <QHeaderView>
#include <QPointer>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <limits>

namespace quv {

namespace {

// Texts the program shows alike in every language.
constexpr TLangRes kFilterBar{0, "Filter"};
constexpr TLangRes kCsv{0, "CSV"};
constexpr TLangRes kXlsx{0, "XLSX"};
constexpr TLangRes kNewRecord{0, "New Record"};
constexpr TLangRes kRecordTimeCut{0, "Record Time Cut"};
constexpr TLangRes kExternal{0, "External"};
// A damaged-files notice names this many files at most.
constexpr int kMaxNamedFailures = 10;
constexpr std::int64_t kDefaultRangeFinderCount = 5'000'000;

// Ties a grouping button to its column and its stored number. The button is named by a pointer to
// member, so the constant table below can be applied to the view at run time.
struct GroupButton {
    QAction* TViewDataFiles::*action;
    int column;
    int settingIndex;
};

// The grouping buttons with their column and the index the setting "record_group_index" stores.
const GroupButton kGroupButtons[] = {
    {&TViewDataFiles::btnDFSortLoggerName, dfcLoggerName, 1},
    {&TViewDataFiles::btnDFSortRecordID, dfcDataFilePath, 2},
    {&TViewDataFiles::btnDFSortChannel, dfcChannel, 3},
    {&TViewDataFiles::btnDFSortChannelUnit, dfcChannelUnit, 4},
    {&TViewDataFiles::btnDFSortSN, dfcSerialNumber, 5},
    {&TViewDataFiles::btnDFSortDevice, dfcModel, 6},
};

// Without settings the record time columns stay hidden.
bool showRecordTimeColumns()
{
    return AppSettings && AppSettings->ShowRecordTimeColumns();
}

// The number of values in one channel from which a range is asked for before viewing; 5,000,000
// when there are no settings.
std::int64_t rangeFinderCount()
{
    return AppSettings ? AppSettings->ShowDataFileRangeSelectionForCount() : kDefaultRangeFinderCount;
}

} // namespace

TViewDataFiles::TViewDataFiles(QWidget* AOwner, TBaseController* InController) : TQUVView(AOwner, InController)
{
    setObjectName(QStringLiteral("ViewDataFiles"));
    FCacheParams.Database = DataFilesCachePath();
    FCacheParams.OpenMode = TCacheOpenMode::omCreateUTF16;
    // Both steps are replaceable functions. The commands call them and not the default methods, so
    // a replacement takes effect everywhere.
    OpenInViewer = [this](TSelectedFiles& files, bool withRange) { openInViewerDefault(files, withRange); };
    RunRangeWizard = [this](TSelectedFiles& files) { return runRangeWizardDefault(files); };
    buildParts();
    buildCommands();
    // The readout's hand-over of the files it has written ends here.
    QPointer<TViewDataFiles> self(this);
    // The hook is global and can be called after this view is gone. The guarded pointer is then
    // null and the call does nothing.
    ControlHooks().addNewQUVFileList = [self](const QStringList& files, bool recent) {
        if (self)
            self->addNewQUVFileList(files, recent);
    };
}

// Background work is ended before what it uses is taken away: first the opening ahead, then the
// folder check, then the imports, and the view's own connection last.
TViewDataFiles::~TViewDataFiles()
{
    if (FCacheAhead.valid())
        FCacheAhead.wait();
    if (FPrepareThread) {
        FPrepareThread->stop();
        FPrepareThread->wait();
        FPrepareThread.reset();
    }
    removeOverlay();
    // Waits for the imports already running; the ones still queued are found again next time.
    FImports.reset();
    disconnectDB();
}

void TViewDataFiles::buildParts()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    edSearch = new QLineEdit(this);
    edSearch->setObjectName(QStringLiteral("edSearch"));
    edSearch->setClearButtonEnabled(true);
    edSearch->hide();
    layout->addWidget(edSearch);
    qgrDBDataFilesTableView = new TDataFilesGrid(this);
    qgrDBDataFilesTableView->setObjectName(QStringLiteral("qgrDBDataFilesTableView"));
    layout->addWidget(qgrDBDataFilesTableView, 1);

    // The rows pass from the table model through the group model to the filter proxy, which is
    // what the grid shows. Column settings need all of these, so they are applied at the end.
    FTable = new TDataFilesTableModel(this);
    FGroups = new TDataFilesGroupModel(FTable, this);
    FProxy = new TDataFilesFilterProxy(this);
    FProxy->setGroupModel(FGroups);
    qgrDBDataFilesTableView->setFilterModel(FProxy);
    qgrDBDataFilesTableView->OnSelectionChanged = [this] { updateSelectionCommands(); };
    // The grid follows the search text once typing pauses, not at every key.
    tmrSearch = new QTimer(this);
    tmrSearch->setSingleShot(true);
    tmrSearch->setInterval(250);
    QObject::connect(tmrSearch, &QTimer::timeout, this, [this] { applySearchText(); });
    // Each key starts the 250 ms again, so typing five letters quickly filters once, after the
    // last.
    QObject::connect(edSearch, &QLineEdit::textChanged, this, [this] { tmrSearch->start(); });
    applyColumnSettings();
}

void TViewDataFiles::buildCommands()
{
    // Makes an action and, if a handler is given, connects it. Actions without a handler are
    // connected by the caller, which needs the toggled state or the button itself.
    const auto command = [this](const char* name, bool checkable, void (TViewDataFiles::*handler)()) {
        auto* action = new QAction(this);
        action->setObjectName(QString::fromLatin1(name));
        action->setCheckable(checkable);
        if (handler)
            QObject::connect(action, &QAction::triggered, this, [this, handler, name] {
                // Qt does not support exceptions leaving a slot, so a failing command ends here
                // with a log line and a status text.
                try {
                    (this->*handler)();
                } catch (const std::exception& error) {
                    qWarning().noquote() << name << error.what();
                    if (GUIApplication())
                        GUIApplication()->showStatus(0, QString::fromUtf8(error.what()));
                }
            });
        return action;
    };
    btnDFSourceRecent = command("btnDFSourceRecent", true, nullptr);
    // Connected to toggled and not to triggered, so the filter also follows when the state is set
    // by code.
    QObject::connect(btnDFSourceRecent, &QAction::toggled, this, [this](bool on) {
        FFilterOnlyCurrent = on;
        applyRecordFilter();
    });
    btnDFFilterTime = command("btnDFFilterTime", true, &TViewDataFiles::btnDFFilterTimeClick);
    btnDFFilterBuilder = command("btnDFFilterBuilder", false, &TViewDataFiles::btnDFFilterBuilderClick);
    btnDFSortNone = command("btnDFSortNone", true, nullptr);
    btnDFSortRecordID = command("btnDFSortRecordID", true, nullptr);
    btnDFSortSN = command("btnDFSortSN", true, nullptr);
    btnDFSortLoggerName = command("btnDFSortLoggerName", true, nullptr);
    btnDFSortChannel = command("btnDFSortChannel", true, nullptr);
    btnDFSortChannelUnit = command("btnDFSortChannelUnit", true, nullptr);
    btnDFSortDevice = command("btnDFSortDevice", true, nullptr);
    btnDFSortNone->setVisible(false);
    // Connected to triggered, which setChecked does not emit. groupButtonClick can therefore set
    // the checks of all the buttons without calling itself again.
    for (QAction* button : {btnDFSortNone, btnDFSortRecordID, btnDFSortSN, btnDFSortLoggerName, btnDFSortChannel,
                            btnDFSortChannelUnit, btnDFSortDevice})
        QObject::connect(button, &QAction::triggered, this, [this, button] { groupButtonClick(button); });
    // The view starts ungrouped. The first real button pressed then differs from this one and is
    // not taken for a second click.
    FGroupRecordLastPressed = btnDFSortNone;
    btnDFSearchVisible = command("btnDFSearchVisible", true, nullptr);
    QObject::connect(btnDFSearchVisible, &QAction::toggled, this, [this](bool on) {
        edSearch->setVisible(on);
        if (on) {
            edSearch->setFocus();
            return;
        }
        // A hidden search bar filters nothing.
        edSearch->clear();
        // Clearing a filled edit starts the search timer. Applying the empty text directly stops
        // it again, so the grid follows at once and only once.
        applySearchText();
    });
    btnDFPurgeMissingFiles = command("btnDFPurgeMissingFiles", false, &TViewDataFiles::btnDFPurgeMissingFilesClick);
    btnDFPurgeMissingFiles->setEnabled(false);
    btnDFViewFiles = command("btnDFViewFiles", false, &TViewDataFiles::btnDFViewFilesClick);
    btnRTExportCSV = command("btnRTExportCSV", false, &TViewDataFiles::btnRTExportCSVClick);
    btnRTExportXLSX = command("btnRTExportXLSX", false, &TViewDataFiles::btnRTExportXLSXClick);
    const auto notice = [] {
        if (GUIApplication())
            GUIApplication()->showWorkInProgressDialog();
    };
    btnDFViewFilesExternal = command("btnDFViewFilesExternal", false, nullptr);
    btnDFNewRecord = command("btnDFNewRecord", false, nullptr);
    btnDFRecordTimeCut = command("btnDFRecordTimeCut", false, nullptr);
    // These actions exist but stay hidden; if triggered all the same, they show the notice and do
    // nothing else.
    for (QAction* hidden : {btnDFViewFilesExternal, btnDFNewRecord, btnDFRecordTimeCut}) {
        QObject::connect(hidden, &QAction::triggered, this, notice);
        hidden->setVisible(false);
    }
    updateSelectionCommands();

    const auto icon = [this](QStyle::StandardPixmap pixmap) { return style()->standardIcon(pixmap); };
    btnDFSourceRecent->setIcon(icon(QStyle::SP_FileDialogNewFolder));
    btnDFFilterTime->setIcon(icon(QStyle::SP_BrowserReload));
    btnDFFilterBuilder->setIcon(icon(QStyle::SP_FileDialogContentsView));
    for (QAction* a : {btnDFSortRecordID, btnDFSortSN, btnDFSortLoggerName, btnDFSortChannel, btnDFSortChannelUnit,
                       btnDFSortDevice})
        a->setIcon(icon(QStyle::SP_FileDialogListView));
    btnDFSearchVisible->setIcon(icon(QStyle::SP_FileDialogContentsView));
    btnDFPurgeMissingFiles->setIcon(icon(QStyle::SP_TrashIcon));
    btnDFViewFiles->setIcon(icon(QStyle::SP_FileDialogDetailedView));
    btnRTExportCSV->setIcon(icon(QStyle::SP_DialogSaveButton));
    btnRTExportXLSX->setIcon(icon(QStyle::SP_DialogSaveButton));

    TBarManager& bars = BarManager();
    TViewToolbar& filter = bars.addToolbar(LoadLangText(kFilterBar));
    filter.addAction(btnDFSourceRecent);
    filter.addAction(btnDFFilterTime);
    filter.addAction(btnDFFilterBuilder);
    TViewToolbar& sort = bars.addToolbar(LoadLangText(ltGroup));
    for (QAction* a : {btnDFSortRecordID, btnDFSortSN, btnDFSortLoggerName, btnDFSortChannel, btnDFSortChannelUnit,
                       btnDFSortDevice})
        sort.addAction(a, false);
    bars.addToolbar(LoadLangText(ltSearch)).addAction(btnDFSearchVisible);
    bars.addToolbar(LoadLangText(ltTable_528)).addAction(btnDFPurgeMissingFiles);
    TViewToolbar& view = bars.addToolbar(LoadLangText(ltView));
    view.addAction(btnDFViewFiles);
    TViewToolbar& exportBar = bars.addToolbar(LoadLangText(ltExport));
    exportBar.addAction(btnRTExportCSV);
    exportBar.addAction(btnRTExportXLSX);
    TViewToolbar& tools = bars.addToolbar(LoadLangText(ltTools_304));
    tools.addAction(btnDFNewRecord);
    tools.addAction(btnDFRecordTimeCut);
    tools.visible = false;
    setCaptions();
}

void TViewDataFiles::setCaptions()
{
    btnDFSourceRecent->setText(LoadLangText(ltNewFiles));
    btnDFFilterTime->setText(LoadLangText(ltTimeFilter));
    btnDFFilterBuilder->setText(LoadLangText(ltFilterBuilder));
    btnDFSortRecordID->setText(LoadLangText(ltRecording_454));
    btnDFSortSN->setText(LoadLangText(ltSN_447));
    btnDFSortLoggerName->setText(LoadLangText(ltName_307));
    btnDFSortChannel->setText(LoadLangText(ltChannel_455));
    btnDFSortChannelUnit->setText(LoadLangText(ltUnit_456));
    btnDFSortDevice->setText(LoadLangText(ltModel_311));
    btnDFSearchVisible->setText(LoadLangText(ltSearchBar));
    btnDFPurgeMissingFiles->setText(LoadLangText(ltPurgeMissing));
    btnDFViewFiles->setText(LoadLangText(ltViewer_448));
    btnRTExportCSV->setText(LoadLangText(kCsv));
    btnRTExportXLSX->setText(LoadLangText(kXlsx));
    btnDFNewRecord->setText(LoadLangText(kNewRecord));
    btnDFRecordTimeCut->setText(LoadLangText(kRecordTimeCut));
    btnDFViewFilesExternal->setText(LoadLangText(kExternal));
    edSearch->setPlaceholderText(LoadLangText(ltEnterSearchText));
}

// --- cache --------------------------------------------------------------------------------------

void TViewDataFiles::prepareCacheAhead()
{
    // One opening ahead is enough, and none is needed once the view's own connection is open. The
    // future stays valid until initializeDB takes it.
    if (FCacheAhead.valid() || FD2FBConnection.isOpen())
        return;
    // A failure here shows when initializeDB opens the cache itself.
    FCacheAhead = std::async(std::launch::async, [params = FCacheParams] { TCacheConnection().open(params); });
}

// Opens the cache once and returns true at once when it is already open. The order counts: the
// import pool must exist before the folder check, because the check's result starts imports
// through it.
bool TViewDataFiles::initializeDB()
{
    if (FD2FBConnection.isOpen())
        return true;
    // Waits for the opening ahead, so that the two do not open the cache at the same time.
    // Afterwards the future is no longer valid and is not waited for again.
    if (FCacheAhead.valid())
        FCacheAhead.get();
    if (FDataFolder.isEmpty())
        FDataFolder = RegistryConfig.sRegFileDir;
    if (!FD2FBConnection.open(FCacheParams)) {
        qWarning().noquote() << "data files cache:" << FD2FBConnection.ErrorText();
        if (GUIApplication())
            GUIApplication()->showStatus(0, LoadLangText(ltUnableToOpenTheDataFilesCache));
        return false;
    }
    FImports = std::make_unique<TDataFilesImportPool>(FCacheParams);
    // Grouped before the rows are read: 100,000 rows are then grouped and laid out once.
    const int index = AppSettings ? AppSettings->DataFilesGroupingIndex() : 2;
    // A stored index that matches no button leaves the grid ungrouped. Index 3, for example,
    // presses btnDFSortChannel and groups by dfcChannel.
    QAction* pressed = btnDFSortNone;
    for (const GroupButton& g : kGroupButtons)
        if (g.settingIndex == index)
            pressed = this->*g.action;
    groupButtonClick(pressed);
    refreshTable();
    qgrDBDataFilesTableView->focusFirstRow();
    // The rows are already visible by now; the check runs on its own thread and reports back by
    // message.
    verifyQUVFilesExist();
    return true;
}

void TViewDataFiles::disconnectDB()
{
    FD2FBConnection.close();
}

void TViewDataFiles::refreshTable()
{
    if (!FD2FBConnection.isOpen())
        return;
    QString error;
    // The set of new files is given to the filter before the rows are loaded, so the rows are
    // filtered by the current set as they arrive.
    FProxy->setCurrentFiles(currentFilesList);
    if (!FTable->load(FD2FBConnection.database(), &error))
        qWarning().noquote() << "data files cache:" << error;
    // Also done after a failed load, so that the grid and the commands match whatever rows the
    // model now holds.
    expandAll();
    updateSelectionCommands();
}

void TViewDataFiles::refreshTableIfChanged()
{
    // Showing the view again reads 100,000 rows only when another connection wrote to the cache
    // since they were read: else the rows shown are still the cache's.
    if (!FD2FBConnection.isOpen() || !FTable->isCurrent(FD2FBConnection.database())) {
        refreshTable();
        return;
    }
    // The rows can be current while the set of new files has grown; then only the filter is
    // renewed.
    if (FProxy->currentFiles() != currentFilesList)
        FProxy->setOnlyCurrent(FFilterOnlyCurrent, currentFilesList);
    expandAll();
    updateSelectionCommands();
}

void TViewDataFiles::verifyQUVFilesExist()
{
    ++FVerifyRequests;
    // One check runs at a time: a request made during it is counted but starts no second thread.
    if (FPrepareThread || !FD2FBConnection.isOpen())
        return;
    // The old findings are dropped before the new check starts, and the purge command is off
    // meanwhile, so it cannot act on an outdated list.
    missingFilesList.clear();
    btnDFPurgeMissingFiles->setEnabled(false);
    showOverlay(LoadLangText(ltCheckingIndexedFiles), true);
    FPrepareThread = std::make_unique<TDataFilesPrepareThread>(Handle(), FCacheParams, FDataFolder);
}

bool TViewDataFiles::event(QEvent* event)
{
    // Both kinds of background work post the same message, and wParam tells them apart:
    // kPrepareFinished is the folder check, any other value is one finished import.
    if (windowMessageOf(event) != WM_QUV_LOADER_NOTIFY)
        return TQUVView::event(event);
    try {
        const auto* message = static_cast<const WindowMessageEvent*>(event);
        if (message->wParam() == kPrepareFinished)
            onPrepareFinished();
        else
            onImportFinished();
    } catch (const std::exception& error) {
        qWarning().noquote() << "data files view:" << error.what();
    }
    return true;
}

void TViewDataFiles::onPrepareFinished()
{
    // A message that arrives when no check is held has nothing to deliver.
    if (!FPrepareThread)
        return;
    // The thread must have ended before its lists are read and the object is deleted.
    FPrepareThread->wait();
    if (!FPrepareThread->ErrorText().isEmpty())
        qWarning().noquote() << "data files preparation:" << FPrepareThread->ErrorText();
    missingFilesList = FPrepareThread->MissingFiles;
    FTable->setMissingFiles(missingFilesList);
    btnDFPurgeMissingFiles->setEnabled(!missingFilesList.isEmpty());
    // Copied out, because the thread object that owns the lists is deleted before the imports
    // start. Deleting it first also lets updateView see that no check is running any more.
    const QStringList files = FPrepareThread->FilesToImport;
    const QStringList changed = FPrepareThread->ChangedFiles;
    FPrepareThread.reset();
    importPrepared(files, changed);
}

// Starts the imports the folder check asked for. With none to do and none running, the view counts
// as initialized at once; with a readout's imports still running, the last of those finishes the
// job in onImportFinished.
void TViewDataFiles::importPrepared(const QStringList& files, const QStringList& changed)
{
    TFrameLoadingOverlay* o = overlay();
    o->Reset();
    o->SetText(LoadLangText(ltImportingQRECFiles));
    o->show();
    o->raise();
    // Imports of a readout may still be running: they keep their count.
    if (files.isEmpty() && changed.isEmpty()) {
        if (FFileProcessingCount > 0)
            return;
        // Nothing was imported: the rows read when the cache was opened still hold, and reading
        // 100,000 of them again is a wait for nothing.
        FInitialized = true;
        removeOverlay();
        fitColumns();
        return;
    }
    // Covers the imports already running too. With 5 new files, 2 changed ones and 3 still
    // running, the maximum is 10.
    o->SetMax(static_cast<int>(files.size() + changed.size()) + FFileProcessingCount);
    o->SetProgress(0);
    for (const QString& file : files)
        addNewQUVFile(file, FIsRepeatedImport);
    // A file read again keeps its place: it is no new file.
    for (const QString& file : changed)
        addNewQUVFile(file, false);
    // The files found by the first check are the existing stock and are not marked as new. From
    // the second check on, newly found files are.
    FIsRepeatedImport = true;
}

void TViewDataFiles::addNewQUVFileList(const QStringList& inFileList, bool RecentFiles)
{
    if (inFileList.isEmpty())
        return;
    // The overlay counts these with the imports still running.
    TFrameLoadingOverlay* o = overlay();
    const int n = static_cast<int>(inFileList.size());
    // With nothing running, the bar starts over with this list; otherwise the maximum grows. A
    // maximum of 10 and 4 more files give 14, which keeps the progress of the earlier ones.
    o->SetMax(FFileProcessingCount == 0 ? n : o->GetMax() + n);
    for (const QString& file : inFileList)
        addNewQUVFile(file, RecentFiles);
}

void TViewDataFiles::addNewQUVFile(const QString& inFile, bool RecentFile)
{
    // The filter learns the new files when the table is read again after the imports. Before the
    // cache is open, a readout's files are still new when the first check of the folder finds them.
    if (RecentFile)
        currentFilesList.insert(inFile);
    if (!FImports)
        return;
    // One count for each message expected back. A job started without it would make the view
    // finish before its last file is written.
    ++FFileProcessingCount;
    FImports->start(Handle(), inFile);
}

// Handles one finished file, whether it was written or failed. The table is read only after the
// last one, so a hundred files cause one reading and not a hundred.
void TViewDataFiles::onImportFinished()
{
    // Kept at zero or above, so an unexpected message cannot spoil the count for later imports.
    FFileProcessingCount = std::max(0, FFileProcessingCount - 1);
    // Takes all failures recorded so far, which may include files whose own message is still on
    // its way. They are gathered in FFailedFiles and shown together at the end.
    if (FImports)
        for (const TImportFailure& f : FImports->takeFailures()) {
            qWarning().noquote() << "data files import:" << f.error;
            FFailedFiles << f.path;
        }
    TFrameLoadingOverlay* o = overlay();
    if (FFileProcessingCount > 0) {
        // Finished files are the maximum less those still running: a maximum of 10 with 7 running
        // shows 3.
        o->SetProgress(o->GetMax() - FFileProcessingCount);
        return;
    }
    o->SetProgress(o->GetMax());
    reportFailedImports();
    // After the first round an activation is enough, which reads the rows only if the cache has
    // changed. The first round takes the full update, which also fits the columns.
    if (FInitialized) {
        removeOverlay();
        updateView(viewACTIVATE);
        return;
    }
    FInitialized = true;
    updateView(viewUPDATE);
}

// Names each damaged file once in the life of the view: a path already reported is left out when a
// later check tries the same file again.
void TViewDataFiles::reportFailedImports()
{
    QStringList names;
    // The list is emptied as it is taken, so the next round of imports starts with none.
    for (const QString& path : std::exchange(FFailedFiles, {})) {
        if (FReportedFailures.contains(path))
            continue;
        FReportedFailures.insert(path);
        names << path;
    }
    if (names.isEmpty())
        return;
    names.sort();
    // With 13 names, the first 10 in sorted order are shown, followed by "(+3)".
    const qsizetype more = names.size() - kMaxNamedFailures;
    if (more > 0) {
        names = names.mid(0, kMaxNamedFailures);
        names << QStringLiteral("(+%1)").arg(more);
    }
    QuvDlg().ShowWrnMsg(LoadLangText(ltDataFilesSkipped) + QLatin1Char('\n') + names.join(QLatin1Char('\n')));
}

// --- overlay ------------------------------------------------------------------------------------

TFrameLoadingOverlay* TViewDataFiles::overlay()
{
    // Made on first use and hidden at first. Callers that want it seen show and raise it
    // themselves; the others only set its progress.
    if (!FLoadingOverlay) {
        FLoadingOverlay = GUIApplication() ? GUIApplication()->SpawnLoadingOverlay(this) : new TFrameLoadingOverlay(this);
        FLoadingOverlay->hide();
    }
    return FLoadingOverlay;
}

void TViewDataFiles::removeOverlay()
{
    if (!FLoadingOverlay)
        return;
    if (GUIApplication()) {
        GUIApplication()->DespawnLoadingOverlay(FLoadingOverlay);
        return;
    }
    delete FLoadingOverlay;
    FLoadingOverlay = nullptr;
}

// Reset comes first, because the text and the mode set after it would otherwise be lost to it.
// Cancel is hidden, as this wait offers no way to stop.
void TViewDataFiles::showOverlay(const QString& text, bool marquee)
{
    TFrameLoadingOverlay* o = overlay();
    o->Reset();
    o->SetText(text);
    o->SetMarquee(marquee);
    o->SetCancelVisible(false);
    o->show();
    o->raise();
}

// --- view ---------------------------------------------------------------------------------------

void TViewDataFiles::updateView(TUpdateView view)
{
    TQUVView::updateView(view);
    switch (view) {
    case viewACTIVATE:
        // While a check or an import runs, the table is left alone and only an existing overlay is
        // brought to the front. The last import triggers the refresh later.
        if (FPrepareThread || FFileProcessingCount > 0) {
            if (FLoadingOverlay) {
                FLoadingOverlay->show();
                FLoadingOverlay->raise();
            }
            return;
        }
        removeOverlay();
        if (FInitialized)
            refreshTableIfChanged();
        break;
    case viewDEACTIVATE:
        break;
    case viewUPDATE:
        // Reads the rows without asking whether the cache has changed, unlike an activation.
        removeOverlay();
        refreshTable();
        fitColumns();
        break;
    case viewCUSTOM:
        applyColumnSettings();
        fitColumns();
        break;
    }
}

void TViewDataFiles::resizeEvent(QResizeEvent* event)
{
    TQUVView::resizeEvent(event);
    fitColumns();
}

// Decides which columns are seen and searched. The id column is always hidden, and the two record
// time columns follow the setting.
void TViewDataFiles::applyColumnSettings()
{
    FTable->setShowFullPath(AppSettings && AppSettings->ShowFullFilePath());
    const bool times = showRecordTimeColumns();
    std::vector<int> shown;
    for (int c = 0; c < dfcColumnCount; ++c) {
        bool visible = c != dfcId;
        if (c == dfcRecordStartTime || c == dfcRecordEndTime)
            visible = times;
        qgrDBDataFilesTableView->setColumnHidden(c, !visible);
        if (visible)
            shown.push_back(c);
    }
    // The search gets the visible columns only, so a row is not found by a text the user cannot
    // see.
    FProxy->setSearchColumns(shown);
}

void TViewDataFiles::fitColumns()
{
    qgrDBDataFilesTableView->fitColumnsToContents();
}

void TViewDataFiles::applySearchText()
{
    // Stops a pending timer, so that a direct call is not followed by the same search again.
    tmrSearch->stop();
    FProxy->setSearchText(edSearch->text());
    expandAll();
    updateSelectionCommands();
}

void TViewDataFiles::expandAll()
{
    qgrDBDataFilesTableView->expandAllGroups();
}

void TViewDataFiles::updateSelectionCommands()
{
    const bool any = qgrDBDataFilesTableView->hasSelectedRows();
    // The grid's selection handler is set before the actions are made, hence the check for null.
    for (QAction* a : {btnDFViewFiles, btnDFViewFilesExternal, btnDFNewRecord, btnDFRecordTimeCut})
        if (a)
            a->setEnabled(any);
}

// Gives the number stored in the settings for the pressed button; 0 stands for no grouping, as
// btnDFSortNone is not in the table.
int TViewDataFiles::GroupingIndex() const
{
    for (const GroupButton& g : kGroupButtons)
        if (this->*g.action == FGroupRecordLastPressed)
            return g.settingIndex;
    return 0;
}

void TViewDataFiles::groupButtonClick(QAction* button)
{
    // A second click on the pressed button ungroups.
    if (button != btnDFSortNone && button == FGroupRecordLastPressed)
        button = btnDFSortNone;
    FGroupRecordLastPressed = button;
    // The value -1 remains when no button of the table is pressed, and it tells the group model to
    // drop the grouping.
    int column = -1;
    for (const GroupButton& g : kGroupButtons) {
        QAction* a = this->*g.action;
        // Checks are set for all buttons, since a click has already toggled the clicked one. This
        // keeps at most one pressed, and none after an ungrouping click.
        a->setChecked(a == button);
        if (a == button)
            column = g.column;
    }
    btnDFSortNone->setChecked(button == btnDFSortNone);
    applyColumnSettings();
    // The grouping is changed before the groups are expanded and the first row is focused, as both
    // act on the new layout.
    FGroups->setGroupColumn(column);
    if (AppSettings)
        AppSettings->setDataFilesGroupingIndex(GroupingIndex());
    expandAll();
    qgrDBDataFilesTableView->focusFirstRow();
    updateSelectionCommands();
}

// --- filters ------------------------------------------------------------------------------------

void TViewDataFiles::applyRecordFilter()
{
    FProxy->setOnlyCurrent(FFilterOnlyCurrent, currentFilesList);
    // The stored time filter keeps its column and limits, and only its active flag is changed
    // here. Switching the filter off therefore does not lose the range.
    TDataFilesTimeFilter time = FProxy->timeFilter();
    time.active = FFilterTime;
    FProxy->setTimeFilter(time);
    expandAll();
    updateSelectionCommands();
}

TFormFilterByTime* TViewDataFiles::TimeFilterDialog()
{
    // Made once and kept, so the values entered stay in the dialog for the next time.
    if (!FTimeFilterDialog)
        FTimeFilterDialog = std::make_unique<TFormFilterByTime>(window());
    return FTimeFilterDialog.get();
}

void TViewDataFiles::presetTimeFilter()
{
    // Over the rows the current filters pass: the earliest and latest recording start.
    std::int64_t lo = 0, hi = 0;
    // Marks whether a row has been taken yet. Without it the zeros in lo and hi would count as
    // times and pull the range to the year 2000.
    bool any = false;
    for (const TDataFilesRecord& r : FTable->records()) {
        if (r.record_start_time == kNoCacheTime || !FProxy->passes(r))
            continue;
        lo = any ? std::min(lo, r.record_start_time) : r.record_start_time;
        hi = any ? std::max(hi, r.record_start_time) : r.record_start_time;
        any = true;
    }
    // With no usable start time the dialog keeps its own range.
    if (!any)
        return;
    TimeFilterDialog()->setRange(UtcToLocal(Ns2000ToDateTime(lo)), UtcToLocal(Ns2000ToDateTime(hi)));
}

void TViewDataFiles::btnDFFilterTimeClick()
{
    // The range is proposed on the first click only; later clicks leave the dialog as the user
    // left it.
    if (FTimeFilterFirstRun) {
        FTimeFilterFirstRun = false;
        presetTimeFilter();
    }
    // A click while the filter is on switches it off without showing the dialog.
    if (FFilterTime) {
        FFilterTime = false;
    } else {
        TFormFilterByTime* dialog = TimeFilterDialog();
        FFilterTime = dialog->exec() == QDialog::Accepted;
        if (FFilterTime) {
            // The dialog speaks local time, the cache stores UTC.
            TDataFilesTimeFilter time;
            time.column = dialog->ItemIndex();
            // In the hour that comes twice when the clocks go back, the begin means the first pass
            // and the end the second. The widest range results: from 02:30 to 02:30 then covers a
            // full hour.
            time.begin = DateTimeToNs2000(LocalToUtc(dialog->BeginDateTime(), TLocalPass::lpFirst));
            time.end = DateTimeToNs2000(LocalToUtc(dialog->EndDateTime(), TLocalPass::lpSecond));
            FProxy->setTimeFilter(time);
        }
    }
    // Needed in both directions, because the new limits above carry no active flag until it is set
    // from FFilterTime here.
    applyRecordFilter();
    // The click has already toggled the button. After a cancelled dialog this takes the check
    // back, so the button shows what the filter really does.
    btnDFFilterTime->setChecked(FFilterTime);
}

void TViewDataFiles::btnDFFilterBuilderClick()
{
    // Only visible columns are offered for conditions, in their model order.
    std::vector<int> columns;
    for (int c = 0; c < dfcColumnCount; ++c)
        if (!qgrDBDataFilesTableView->isColumnHidden(c))
            columns.push_back(c);
    TFormDataFilesFilterBuilder builder(window(), columns);
    builder.setConditions(FProxy->conditions());
    if (builder.exec() != QDialog::Accepted)
        return;
    // Reached only when the dialog was accepted; a cancelled one leaves the conditions as they
    // were.
    FProxy->setConditions(builder.conditions());
    expandAll();
    updateSelectionCommands();
}

// Replaces the filter builder's conditions with a single one on the serial number. The search
// text, the time filter and the filter for new files stay as they are and still narrow the result.
void TViewDataFiles::showViewFilteredForSN(const QString& SN)
{
    TFilterConditions only;
    only.items.push_back({dfcSerialNumber, foEquals, SN});
    FProxy->setConditions(only);
    expandAll();
    if (GUIApplication())
        GUIApplication()->activateView(this);
}

// --- commands -----------------------------------------------------------------------------------

namespace {
// The first and last time of a channel as its data file holds them; both untouched when the file
// cannot be read or has no such channel.
void channelTimesOfFile(const QString& path, const QString& channel, std::int64_t& start, std::int64_t& end)
{
    TDataFileRows file;
    QString error;
    if (!ReadDataFileRows(path, file, error))
        return;
    // The first row with this channel name decides; later ones of the same name are not looked at.
    for (const TDataFileRow& row : file.rows)
        if (row.channel == channel) {
            start = row.channel_start_time;
            end = row.channel_end_time;
            return;
        }
}
} // namespace

// Turns the selected rows, each one channel of one file, into a list of files with their channels.
// Two selected channels of one file give one file entry with two channels. The result can be empty
// even though rows are selected.
std::unique_ptr<TSelectedFiles> TViewDataFiles::selectedFiles() const
{
    auto files = std::make_unique<TSelectedFiles>();
    for (const int row : qgrDBDataFilesTableView->selectedSourceRows()) {
        const TDataFilesRecord& r = FTable->record(row);
        // Times the cache could not read come from the file; a channel without any is left out.
        std::int64_t start = r.record_start_time;
        std::int64_t end = r.record_end_time;
        // Reading the file is slow, so it is done only when a time is missing. It then replaces
        // both times, even if one of them was known.
        if (start == kNoCacheTime || end == kNoCacheTime)
            channelTimesOfFile(r.data_file_path, r.channel, start, end);
        if (start == kNoCacheTime || end == kNoCacheTime)
            continue;
        // The file entry is made only now, after the times are known, so a file whose channels are
        // all left out does not appear with an empty list.
        TSelectedFileData* data = files->getFileDataItem(r.data_file_path);
        if (!data)
            data = files->add(std::make_unique<TSelectedFileData>(r.data_file_path));
        auto channel = std::make_unique<TQuvZipFileChannelInfoRecord>();
        channel->Name = r.channel;
        channel->ValueUnit = r.channel_unit;
        // The stored times keep their milliseconds (the end rounded up), so that a range taken
        // from them still holds the file's last value.
        channel->StartTime = Ns2000ToDateTime(start);
        channel->EndTime = Ns2000ToDateTime(end);
        channel->ValueCount = r.recorded_values;
        data->FChannelInfoList.push_back(std::move(channel));
    }
    return files;
}

// Sends the selection to the viewer directly, or through the range wizard when a channel is large.
// Without a selection it does nothing.
void TViewDataFiles::btnDFViewFilesClick()
{
    if (!qgrDBDataFilesTableView->hasSelectedRows())
        return;
    std::unique_ptr<TSelectedFiles> files = selectedFiles();
    expandAll();
    const std::int64_t limit = rangeFinderCount();
    // The limit applies to one channel and not to the sum. With a limit of 5,000,000, two channels
    // of 3,000,000 values open directly, while a single one of exactly 5,000,000 brings up the
    // wizard.
    bool large = false;
    for (int i = 0; i < files->Count() && !large; ++i)
        for (const auto& channel : files->Item(i)->FChannelInfoList)
            large = large || channel->ValueCount >= limit;
    if (large) {
        RunRangeWizard(*files);
        return;
    }
    OpenInViewer(*files, false);
}

void TViewDataFiles::openInViewerDefault(TSelectedFiles& files, bool withRange)
{
    // Without an application object or a viewer the request is dropped silently.
    TGUIApplication* app = QuvGUIApplication();
    if (app && app->ViewerView())
        app->ViewerView()->InitializeFileView(files, withRange);
}

int TViewDataFiles::runRangeWizardDefault(TSelectedFiles& files)
{
    auto wizard = TBaseWizard::create<TWizardViewerFileSelector>(this, nullptr);
    // The wizard gets the view's current function, so a replaced OpenInViewer serves the way
    // through the wizard too.
    wizard->OpenInViewer = OpenInViewer;
    return wizard->ShowModal(files);
}

void TViewDataFiles::btnRTExportCSVClick()
{
    exportSelection(qefCSV, LoadLangText(ltExportSelectedFilesToCSV));
}

void TViewDataFiles::btnRTExportXLSXClick()
{
    exportSelection(qefXLSX, LoadLangText(ltExportSelectedFilesToXLSX));
}

// Shared by both formats. It collects the chosen channels by file and the time span over all of
// them, and starts the export with that span.
void TViewDataFiles::exportSelection(TQuvExportFormat format, const QString& dialogTitle)
{
    expandAll();
    if (!qgrDBDataFilesTableView->hasSelectedRows()) {
        QuvDlg().ShowWrnMsg(LoadLangText(ltNoFilesSelectedForExport));
        return;
    }
    TExportCommand job;
    job.Format = format;
    job.DialogTitle = dialogTitle;
    QStringList paths;
    TExportFileCollector files;
    // The limits start the wrong way round, so the first known time replaces each of them whatever
    // its value.
    std::int64_t first = std::numeric_limits<std::int64_t>::max();
    std::int64_t last = std::numeric_limits<std::int64_t>::min();
    for (const int row : qgrDBDataFilesTableView->selectedSourceRows()) {
        const TDataFilesRecord& r = FTable->record(row);
        // Added once per row, so a file with three selected channels stands in this list three
        // times.
        paths << r.data_file_path;
        files.add(r.data_file_path, r.channel);
        // A time the cache could not read comes from the file itself.
        std::int64_t start = r.channel_start_time;
        std::int64_t end = r.channel_end_time;
        // The file is opened only if a time is missing, and a file that cannot be read leaves the
        // times unknown. Such a row still belongs to the export but does not widen the span.
        if (start == kNoCacheTime || end == kNoCacheTime)
            channelTimesOfFile(r.data_file_path, r.channel, start, end);
        if (start != kNoCacheTime)
            first = std::min(first, start);
        if (end != kNoCacheTime)
            last = std::max(last, end);
    }
    // Still the wrong way round when no start or no end was found among the rows, so there is no
    // span to export.
    if (first > last) {
        QuvDlg().ShowWrnMsg(LoadLangText(ltTheSelectedFilesHoldNoValues));
        return;
    }
    job.ProposedName = ExportProposedName(paths);
    job.Files = files.files();
    job.Start = Ns2000ToDateTime(first);
    job.End = Ns2000ToDateTime(last);
    RunExportCommand(this, job);
}

// Removes the rows and the stamp of each missing file from the cache. The files themselves are not
// touched, as they were not found on the disk.
void TViewDataFiles::btnDFPurgeMissingFilesClick()
{
    if (!FD2FBConnection.isOpen())
        return;
    {
        // The queries live in a block of their own, so they are gone before the table is read
        // again over the same connection.
        QSqlQuery rows(FD2FBConnection.database());
        rows.prepare(kSqlDeleteDataFile);
        QSqlQuery stamp(FD2FBConnection.database());
        stamp.prepare(kSqlDeleteDataFileStamp);
        while (!missingFilesList.isEmpty()) {
            // Works from the end of the list and removes a path only after both deletes succeeded.
            // What remains is exactly what still has to be purged.
            rows.bindValue(QStringLiteral(":data_file_path"), missingFilesList.last());
            stamp.bindValue(QStringLiteral(":data_file_path"), missingFilesList.last());
            if (!rows.exec() || !stamp.exec()) {
                // The rest stays listed (and red); the command stays available for another try.
                qWarning().noquote() << "data files cache:" << rows.lastError().text() << stamp.lastError().text();
                break;
            }
            missingFilesList.removeLast();
        }
    }
    // The model learns the remaining paths before the rows are read again, so that the marks fit
    // the new rows.
    FTable->setMissingFiles(missingFilesList);
    refreshTable();
    btnDFPurgeMissingFiles->setEnabled(!missingFilesList.isEmpty());
}

} // namespace quv
