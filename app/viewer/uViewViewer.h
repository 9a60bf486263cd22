#pragma once
// The chart viewer: channels of data files (file mode) or live values of loggers (real-time
// mode) as line charts, with the channel grid as legend, a cursor with value strips, zoom, a
// table of the values and a busy overlay while files load.

#include "app/viewer/uViewerSession.h"
#include "export/uQuvExport.h"
#include "gui/uQUVView.h"

#include <QColor>
#include <QThreadPool>
#include <array>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QMenu;
class QScrollArea;
class QSplitter;
class QStandardItem;
class QStandardItemModel;
class QTableView;
class QTimer;
class QTreeView;

namespace quv {

class TApplicationSettings;
class TChannelQUV;
class TController;
class TViewerRTQuvExportThread;
struct TViewerRTExportSnapshot;
class TFrameLoadingOverlay;
class TSelectedFiles;
class TViewerChart;
class TViewerDataTableModel;
struct TExportCommand;

struct TPaletteColor {
    const char* Name;
    QColor Color;
};
// The 30 colours of the channel grid, in order; grid row N takes colour N (mod 30).
const std::array<TPaletteColor, 30>& ViewerPalette();
// The number formats of the grid's format list.
const QStringList& ViewerNumberFormats();

class TViewViewer : public TQUVView {
public:
    // Columns of the channel grid.
    enum TGridColumn : int {
        tcChannelID,
        tcChannelName,
        tcChannelRTValue,
        tcChannelVisible,
        tcChannelMonitor,
        tcChannelFormat,
        tcName,
        tcChannelColor,
        GridColumnCount,
    };
    // Data of a channel row: the number of the sensor list it belongs to.
    static constexpr int ListIDRole = Qt::UserRole + 1;

    TViewViewer(QWidget* AOwner, TBaseController* InController);
    ~TViewViewer() override;

    // Opens the channels of the selection in file mode; with aWithRange only each file's
    // selected range. The caller keeps the selection.
    void InitializeFileView(const TSelectedFiles& aSelectedFiles, bool aWithRange);
    void updateView(TUpdateView view) override;

    // Real-time mode: one sensor list per logger with channels ticked in the channel wizard;
    // consumes their RTSelected flags.
    void InitializeRT();
    void orderFinished(TBaseController* controller, TOrder order, bool aborted, std::uint16_t code) override;
    void timRTRefreshTimer();
    void btnRTSettingsRefreshClick();
    void btnExportQUVClick();
    // The live view's clock: ns since 2000-01-01 UTC. Tests and benchmarks inject their own.
    using TViewerClock = std::function<std::int64_t()>;
    void setClock(TViewerClock clock);
    std::int64_t Now() const;

    // Tool handlers (the ribbon's commands call them).
    void btnChartClick();
    void btnShowGridClick();
    void btnShowLegendClick();
    void btnLegendToolsVisibilityClick();
    void btnLegendToolsMonitorClick();
    void btnLegendToolsFormatClick();
    void btnLegendToolsColorClick();
    void btnLegendPositionRightClick();
    void btnLegendPositionLeftClick();
    void btnLegendPositionTopClick();
    void btnLegendPositionBottomClick();
    void splChannelSettingsMoved();
    void qgTableSeriesEditValueChanged(QStandardItem* item);
    void btnCursorVisibleClick();
    void btnCursorValueDisplayClick();
    void btnCursorFollowsMouseClick();
    void btnZoomResetClick();
    bool ChartMainMouseWheel(const QPointF& position, int delta);
    void ChartMainAfterDraw(QPainter& canvas);
    void btnExportClipboardClick();
    void btnExportFileClick();
    void btnExportCSVClick();
    void btnExportXLSClick();
    void btnViewExitClick();
    // The export's proposed file name and its files: the channel rows not switched invisible.
    QString FirstVisibleFileName() const;
    void AddVisibleChannelsToJob(TExportCommand& job) const;

    // What tests and the tools look at.
    TViewerChart* ChartMain() const { return FChartMain; }
    QStandardItemModel* qgTableSeries() const { return FGridModel; }
    QTreeView* qgChannelSettings() const { return FGrid; }
    // Built when first asked for.
    QTableView* ChartDataGrid();
    QWidget* pnlChart() const { return FPnlChart; }
    QWidget* pnlCursorValues() const { return FPnlCursorValues; }
    QWidget* sbCursorValues() const { return FCursorStrips; }
    QSplitter* splChannelSettings() const { return FSplitter; }
    QAction* Action(const char* name) const;
    TFrameLoadingOverlay* LoadingOverlay() const { return FLoadingOverlay; }
    TViewerBusyMode BusyMode() const { return FViewerBusyMode; }
    bool IsRealTime() const { return FIsRealTime; }
    const TViewerFileLoadSessionList& FileLoadSessions() const { return FFileLoadSessions; }
    std::int32_t ActiveFileLoadSessionID() const { return FActiveFileLoadSessionID; }
    QComboBox* cmbRTSettingsInterval() const { return FIntervals; }
    QTimer* RefreshTimer() const { return timRTRefresh; }
    QWidget* RTSensors() const { return flpRTSensors; }
    // The live chart's redraws done so far (at most one per screen frame, whatever the tick rate).
    std::int64_t LiveRedrawCount() const { return FLiveRedraws; }
    // Redraws a pending live change at once (tests and benchmarks).
    void FlushLiveRedraw();
    // Waits until every loader has ended (tests; the destructor does the same).
    void WaitForLoaders();

    IViewerOperationSessionPtr NewOperationSession();

protected:
    bool event(QEvent* event) override;

private:
    void buildLayout();
    void buildCommands();
    void buildIntervalMenu();
    void setCaptions();
    void applyStoredSettings();
    QAction* command(const char* name, void (TViewViewer::*handler)(), bool checkable = false, bool checked = false);
    void showBar(const QString& caption, bool visible);
    void setBarsVisible(bool views, bool rt, bool tools, bool exports);
    void setDropDownButtons();

    void ShowBusyOverlay(TViewerBusyMode mode, const QString& text, bool cancelShown);
    void UpdateBusyProgress(int value, int maximum, const QString& text);
    void EndBusy();
    void CancelClick();
    void ClearChart();
    void SetFileMode();
    void SetRealTimeMode();
    void RestoreRealtimeRefresh();
    void AddChannelRow(TQuvViewerSensor& sensor, const TViewerSensorList& list, int position);
    void ArrangeChannelGrid();
    void FitGridHeight(QTreeView* grid, int rows);
    void AddLoggerToChart(std::unique_ptr<TViewerSensorList> list);
    void WMQuvLoaderNotify(const TLoaderNotifyRecord& record);
    void FinishRun(TViewerFileLoadSession* run);
    void warnFailedFiles(const TViewerFileLoadSession& run);
    void refreshChartSources();
    QStandardItem* groupRow(const QString& loggerName, std::int32_t listID);
    void ExportVisibleChannels(TQuvExportFormat format, const QString& dialogTitle);

    // Real-time.
    void AddRealTimeSensor(TViewerSensorList& list, TChannelQUV& channel, int channelIndex);
    void clearUnreachedRTFlags();
    TController* LiveController(TViewerSensorList& list);
    void AppendValues(std::int32_t controllerID);
    void scheduleLiveRedraw();
    static void keepIdentity(TViewerSensorList& list, const TController& controller);
    static bool busyWithUserOrder(const TController& controller);
    static QString liveMarkText(TViewerSensorList::TLiveMark mark);
    void markGone(TViewerSensorList& list);
    void markLive(TViewerSensorList& list, TViewerSensorList::TLiveMark mark);
    void markGroupRow(const TViewerSensorList& list, const QString& state);
    QStandardItem* RTValueCell(std::int32_t listID, int gridIndex) const;
    bool buildSnapshot(TViewerRTExportSnapshot& snapshot);
    bool askTargetFile(const TViewerSensorList& list, const QStringList& chosen, QString& file);
    void startExportThread(std::unique_ptr<TViewerRTExportSnapshot> snapshot);
    void exportProgress(std::int32_t sessionID, int current, int total, const QString& text);
    void exportFinished(std::int32_t sessionID, const QString& error, bool cancelled);

    // Tools.
    TQuvViewerSensor* FindSensor(std::int32_t listID, int position) const;
    TViewerSensorList* FindLoggerIndex(std::int32_t listID) const;
    void setColumnShown(TGridColumn column, bool shown);
    void legendToolClick(QAction* button, TGridColumn column, void (TApplicationSettings::*store)(bool));
    void dockGrid(int position);

    // Layout.
    QWidget* FPnlView = nullptr;
    QWidget* flpRTSensors = nullptr;
    QSplitter* FSplitter = nullptr;
    QWidget* FPnlChart = nullptr;
    QWidget* FPnlCursorValues = nullptr;
    QScrollArea* FScrollCursorValues = nullptr;
    QWidget* FCursorStrips = nullptr;
    TViewerChart* FChartMain = nullptr;
    QTreeView* FGrid = nullptr;
    QStandardItemModel* FGridModel = nullptr;
    QTableView* FChartDataGrid = nullptr; // see ChartDataGrid()
    TViewerDataTableModel* FDataTableModel = nullptr;
    QWidget* FDockSiteMonitors = nullptr;
    QComboBox* FIntervals = nullptr;
    QTimer* timRTRefresh = nullptr;
    QMenu* pmCursor = nullptr;
    QMenu* pmLegend = nullptr;
    QMenu* pmExportFile = nullptr;
    int FGridPosition = 0;  // 0 right, 1 left, 2 top, 3 bottom
    bool FFillingGrid = false;

    // Commands.
    QAction* btnViewExit = nullptr;
    QAction* btnChart = nullptr;
    QAction* btnShowGrid = nullptr;
    QAction* btnRTSettingsRefresh = nullptr;
    QAction* swtRTSettingsActive = nullptr;
    QAction* btnRTSettingsInterval = nullptr;
    QAction* btnCursorVisible = nullptr;
    QAction* btnCursorValueDisplay = nullptr;
    QAction* btnCursorFollowsMouse = nullptr;
    QAction* btnShowLegend = nullptr;
    QAction* sepTools = nullptr;
    QAction* btnLegendToolsVisibility = nullptr;
    QAction* btnLegendToolsMonitor = nullptr;
    QAction* btnLegendToolsFormat = nullptr;
    QAction* btnLegendToolsColor = nullptr;
    QAction* sepLegendPosition = nullptr;
    QAction* btnLegendPositionRight = nullptr;
    QAction* btnLegendPositionLeft = nullptr;
    QAction* btnLegendPositionTop = nullptr;
    QAction* btnLegendPositionBottom = nullptr;
    QAction* btnZoomReset = nullptr;
    QAction* btnExportClipboard = nullptr;
    QAction* btnExportFile = nullptr;
    QAction* btnExportQUV = nullptr;
    QAction* btnExportCSV = nullptr;
    QAction* btnExportXLS = nullptr;

    // State.
    bool FIsRealTime = false;
    std::int32_t FFileLoadingCounter = 0;
    TFrameLoadingOverlay* FLoadingOverlay = nullptr;
    TViewerBusyMode FViewerBusyMode = vbmNone;
    std::int32_t FNextOperationSessionID = 0;
    std::int32_t FActiveFileLoadSessionID = -1;
    IViewerOperationSessionPtr FActiveRealtimeInitSession;
    IViewerOperationSessionPtr FActiveExportSession;
    TViewerFileLoadSessionList FFileLoadSessions;
    bool FRealtimeRefreshWasEnabled = false;
    // The loaders of every run; waited for before the runs they write into go.
    QThreadPool FLoaderPool;
    TViewerClock FClock;
    bool FLiveRedrawPending = false;
    bool FLiveEndsChanged = false;
    std::int64_t FLiveRedraws = 0;
    // Running recording exports; one with a dropped session may still be ending.
    std::vector<std::unique_ptr<TViewerRTQuvExportThread>> FExportThreads;
};

} // namespace quv
