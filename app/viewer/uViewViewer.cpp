/*
 * Displays recorded or live sensor values as chart or table, with a channel grid, cursor strips
 * and ribbon commands. For files, InitializeFileView() builds a run of sensor lists and starts one
 * pool loader per list. The loaders' notices come back through event() to WMQuvLoaderNotify(), and
 * the last one leads to FinishRun(), which moves the lists into ViewerLoggerList(). Chart and
 * table model hold plain pointers into those lists, so they are emptied before the lists are.
 * updateView() switches bars, overlay and chart to the current state.
 */
#include "app/viewer/uViewViewer.h"

#include "app/viewer/uFrameViewerLoggerValues.h"
#include "app/viewer/uQuvZipFileAddToViewer.h"
#include "app/datafiles/uSelectedFiles.h"
#include "app/viewer/uViewerChart.h"
#include "app/viewer/uViewerDataTable.h"
#include "app/viewer/uViewerRTQuvExportThread.h"
#include "core/uApplicationSettings.h"
#include "core/uLangText.h"
#include "core/ucQuvDlg.h"
#include "core/utOrder.h"
#include "gui/uFrameLoadingOverlay.h"
#include "gui/uRibbon.h"
#include "gui/ubGUIApplication.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineSeries>
#include <QMenu>
#include <QScrollArea>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtDebug>
#include <exception>

namespace quv {

namespace {

constexpr int kGridWidth = 629;
// Number of grid rows kept in view when the grid lies above or below the chart; see
// FitGridHeight().
constexpr int kGridRowsDocked = 3;

struct TInterval {
    const char* Text;
    int Ms;
};
// The position in this table is what the settings store and what the combo box and menu use as
// index, so entries must not be reordered. Index 1, 5 s, is the initial choice and matches the
// timer's first interval of 5000 ms.
constexpr std::array<TInterval, 11> kIntervals = {{
    {"1s", 1000}, {"5s", 5000}, {"10s", 10000}, {"15 s", 15000}, {"30 s", 30000}, {"45 s", 45000},
    {"1 min", 60000}, {"5 min", 300000}, {"15 min", 900000}, {"30 min", 1800000}, {"1 hour", 3600000},
}};

TApplicationSettings* settings()
{
    return AppSettings.get();
}

} // namespace

// The order decides the colours channels start with: the first channel row is Blue, the second
// Red. The name appears as text in the grid's colour cell.
const std::array<TPaletteColor, 30>& ViewerPalette()
{
    static const std::array<TPaletteColor, 30> palette = {{
        {"Blue", QColor(0x00, 0x72, 0xFF)},      {"Red", QColor(0xFF, 0x3B, 0x30)},
        {"Green", QColor(0x00, 0xB0, 0x50)},     {"Orange", QColor(0xFF, 0x95, 0x00)},
        {"Purple", QColor(0xAF, 0x52, 0xDE)},    {"Turquoise", QColor(0x00, 0xBE, 0xF0)},
        {"Magenta", QColor(0xFF, 0x00, 0x80)},   {"Gold", QColor(0xD2, 0x9B, 0x00)},
        {"Indigo", QColor(0x58, 0x56, 0xD6)},    {"Brown", QColor(0xAA, 0x5F, 0x23)},
        {"Gray", QColor(0x60, 0x60, 0x60)},      {"Olive", QColor(0x78, 0x96, 0x00)},
        {"Sky Blue", QColor(0x00, 0x99, 0xFF)},  {"Crimson", QColor(0xD6, 0x00, 0x3B)},
        {"Forest Green", QColor(0x00, 0x82, 0x40)}, {"Coral", QColor(0xFF, 0x6F, 0x61)},
        {"Violet", QColor(0x80, 0x46, 0xE6)},    {"Sea Green", QColor(0x00, 0xA0, 0x78)},
        {"Amber", QColor(0xDC, 0xA5, 0x00)},     {"Raspberry", QColor(0xDC, 0x00, 0x8C)},
        {"Navy", QColor(0x00, 0x48, 0x8C)},      {"Charcoal", QColor(0x32, 0x32, 0x32)},
        {"Lime", QColor(0x78, 0xBE, 0x00)},      {"Brick", QColor(0xD2, 0x50, 0x32)},
        {"Plum", QColor(0x7D, 0x3C, 0xA5)},      {"Cobalt", QColor(0x00, 0x5F, 0xC8)},
        {"Mint", QColor(0x00, 0xB9, 0x96)},      {"Copper", QColor(0xBE, 0x6E, 0x28)},
        {"Slate", QColor(0x64, 0x6E, 0x82)},     {"Black", QColor(0x00, 0x00, 0x00)},
    }};
    return palette;
}

const QStringList& ViewerNumberFormats()
{
    static const QStringList formats = {
        QStringLiteral("0"),     QStringLiteral("0.#"),    QStringLiteral("0.##"),   QStringLiteral("0.###"),
        QStringLiteral("0.####"), QStringLiteral("0.#####"), QStringLiteral("0.######"), QStringLiteral("0.0"),
        QStringLiteral("0.00"),  QStringLiteral("0.000"),  QStringLiteral("0.0000"), QStringLiteral("0.00000"),
        QStringLiteral("0.000000"),
    };
    return formats;
}

// ---- construction

TViewViewer::TViewViewer(QWidget* AOwner, TBaseController* InController) : TQUVView(AOwner, InController)
{
    // The order matters: the commands read the interval list made by buildLayout(), the captions
    // go to widgets and actions of both, and the stored settings trigger handlers that work on the
    // finished view.
    setObjectName(QStringLiteral("ViewViewer"));
    // At least two loaders can run side by side even where one core is reported: 1 gives 2
    // threads, 8 gives 8.
    FLoaderPool.setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
    buildLayout();
    buildCommands();
    setCaptions();
    applyStoredSettings();
}

TViewViewer::~TViewViewer()
{
    // The loaders write into the runs' points: stop them and wait before the runs go.
    for (const auto& run : FFileLoadSessions)
        run->FSession->Cancel();
    FLoaderPool.waitForDone();
    FExportThreads.clear();  // each cancels and waits; its file in progress is dropped
    if (FLoadingOverlay) {
        delete FLoadingOverlay;
        FLoadingOverlay = nullptr;
    }
    // The runs own the lists that the loaders write into, so they may go only after waitForDone().
    FFileLoadSessions.clear();
    // Table model and chart let go of their sensor pointers before the lists behind them are
    // freed.
    FDataTableModel->setSources(nullptr, QString());
    FChartMain->setSources({});
    ViewerLoggerList().clear();
}

// Built at the first call and returned unchanged afterwards. Until then FChartDataGrid is null, so
// code that does not want to create the table tests the field. The new table is hidden; showing it
// is up to the caller.
QTableView* TViewViewer::ChartDataGrid()
{
    if (FChartDataGrid)
        return FChartDataGrid;
    FChartDataGrid = new TViewerDataTable(FPnlView);
    FChartDataGrid->setObjectName(QStringLiteral("ChartDataGrid"));
    FChartDataGrid->setModel(FDataTableModel);
    // Millions of rows: fixed sizes, nothing measured per row.
    FChartDataGrid->setWordWrap(false);
    FChartDataGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    FChartDataGrid->verticalHeader()->setDefaultSectionSize(FChartDataGrid->fontMetrics().height() + 6);
    FChartDataGrid->horizontalHeader()->setDefaultSectionSize(190);
    FChartDataGrid->hide();
    static_cast<QBoxLayout*>(FPnlView->layout())->addWidget(FChartDataGrid, 1);
    return FChartDataGrid;
}

// Waits for the loader threads only. A run is complete once the viewer has also handled their
// notices in event(), so the lists need not be in the chart when this returns.
void TViewViewer::WaitForLoaders()
{
    FLoaderPool.waitForDone();
}

// The panel holds, from left to right, the hidden monitor panel and a splitter with the chart
// column and the channel grid. The chart column has the cursor strips on top and the chart below.
// The splitter's order, chart at 0 and grid at 1, is used again for the stretch factor and sizes.
void TViewViewer::buildLayout()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    FPnlView = new QWidget(this);
    FPnlView->setObjectName(QStringLiteral("pnlView"));
    outer->addWidget(FPnlView);
    auto* row = new QHBoxLayout(FPnlView);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    // Monitors live here while they are not floating; the panel itself is never shown.
    flpRTSensors = new QWidget(FPnlView);
    flpRTSensors->setObjectName(QStringLiteral("flpRTSensors"));
    // A monitor that comes back from floating adds itself to its panel's layout, so the panel
    // needs one. The layout belongs to the panel through its constructor argument.
    new QVBoxLayout(flpRTSensors);
    flpRTSensors->hide();
    row->addWidget(flpRTSensors);
    FDockSiteMonitors = flpRTSensors;

    FSplitter = new QSplitter(Qt::Horizontal, FPnlView);
    FSplitter->setObjectName(QStringLiteral("splChannelSettings"));
    FSplitter->setHandleWidth(6);
    FSplitter->setChildrenCollapsible(false);
    row->addWidget(FSplitter, 1);

    FPnlChart = new QWidget(FSplitter);
    FPnlChart->setObjectName(QStringLiteral("pnlChart"));
    auto* chartColumn = new QVBoxLayout(FPnlChart);
    chartColumn->setContentsMargins(0, 0, 0, 0);
    chartColumn->setSpacing(0);
    FPnlCursorValues = new QWidget(FPnlChart);
    FPnlCursorValues->setObjectName(QStringLiteral("pnlCursorValues"));
    FPnlCursorValues->setFixedHeight(45);
    auto* stripRow = new QHBoxLayout(FPnlCursorValues);
    stripRow->setContentsMargins(60, 10, 40, 0);
    FScrollCursorValues = new QScrollArea(FPnlCursorValues);
    FScrollCursorValues->setFrameShape(QFrame::NoFrame);
    FScrollCursorValues->setWidgetResizable(true);
    FScrollCursorValues->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    FScrollCursorValues->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FCursorStrips = new QWidget;
    FCursorStrips->setObjectName(QStringLiteral("sbCursorValues"));
    auto* strips = new QHBoxLayout(FCursorStrips);
    strips->setContentsMargins(0, 0, 0, 0);
    strips->setSpacing(0);
    strips->setAlignment(Qt::AlignLeft);
    FScrollCursorValues->setWidget(FCursorStrips);
    stripRow->addWidget(FScrollCursorValues);
    chartColumn->addWidget(FPnlCursorValues);
    FChartMain = new TViewerChart(FPnlChart);
    chartColumn->addWidget(FChartMain, 1);
    // The table that takes the chart's place is built when first asked for: it shows only on request.
    FDataTableModel = new TViewerDataTableModel(this);

    FGrid = new QTreeView(FSplitter);
    FGrid->setObjectName(QStringLiteral("qgChannelSettings"));
    FGridModel = new QStandardItemModel(0, GridColumnCount, FGrid);
    FGrid->setModel(FGridModel);
    FGrid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    FGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    FGrid->setFocusPolicy(Qt::ClickFocus);
    // This hidden column still carries the structure: channel rows are children of the group's
    // cell here, and its data holds the list ID or the channel's position. The branch lines are
    // therefore moved to the visible name column.
    FGrid->setColumnHidden(tcChannelID, true);
    FGrid->setTreePosition(tcChannelName);
    FGrid->setColumnHidden(tcName, true);
    FGrid->header()->setStretchLastSection(false);
    FGrid->header()->setSectionResizeMode(QHeaderView::Interactive);
    FGrid->header()->setSectionResizeMode(tcChannelName, QHeaderView::Stretch);
    FGrid->header()->setSectionResizeMode(tcChannelVisible, QHeaderView::ResizeToContents);
    FGrid->header()->resizeSection(tcChannelFormat, 120);
    FGrid->header()->resizeSection(tcChannelColor, 140);
    FGrid->header()->resizeSection(tcChannelRTValue, 120);
    // Both widgets were already in the splitter as its children; adding them again fixes their
    // order as chart first, grid second.
    FSplitter->addWidget(FPnlChart);
    FSplitter->addWidget(FGrid);
    FSplitter->setStretchFactor(0, 1);
    FSplitter->setSizes({1000, kGridWidth});
    QObject::connect(FSplitter, &QSplitter::splitterMoved, this, [this] { splChannelSettingsMoved(); });
    // itemChanged is also raised when code changes a cell. FFillingGrid keeps such changes from
    // being taken for edits by the user.
    QObject::connect(FGridModel, &QStandardItemModel::itemChanged, this, [this](QStandardItem* item) {
        if (!FFillingGrid)
            qgTableSeriesEditValueChanged(item);
    });

    FChartMain->OnAfterDraw = [this](QPainter& p) { ChartMainAfterDraw(p); };
    FChartMain->OnWheel = [this](QWheelEvent* e) { return ChartMainMouseWheel(e->position(), e->angleDelta().y()); };

    // This combo box is not shown; it holds the chosen interval, and the button's menu built in
    // buildIntervalMenu() operates it.
    FIntervals = new QComboBox(this);
    FIntervals->setObjectName(QStringLiteral("cmbRTSettingsInterval"));
    for (const TInterval& i : kIntervals)
        FIntervals->addItem(QString::fromLatin1(i.Text));
    FIntervals->setCurrentIndex(1);
    FIntervals->hide();
    timRTRefresh = new QTimer(this);
    timRTRefresh->setInterval(5000);
    QObject::connect(timRTRefresh, &QTimer::timeout, this, [this] { timRTRefreshTimer(); });
    // activated is not emitted by setCurrentIndex(). Code that wants the timer set and the choice
    // stored must emit it too, as the menu and applyStoredSettings() do.
    QObject::connect(FIntervals, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < static_cast<int>(kIntervals.size()))
            timRTRefresh->setInterval(kIntervals[static_cast<size_t>(index)].Ms);
        if (auto* s = settings())
            s->setChartRTInterval(index);
    });
    // Stays hidden until updateView() has data to show.
    FPnlChart->hide();
}

// Makes an action that belongs to the view and is found again by its name through Action(). With a
// null handler the caller connects the action itself. The name pointer is kept for the warning
// text, so it must outlive the action, as a string literal does.
QAction* TViewViewer::command(const char* name, void (TViewViewer::*handler)(), bool checkable, bool checked)
{
    auto* action = new QAction(this);
    action->setObjectName(QString::fromLatin1(name));
    action->setCheckable(checkable);
    action->setChecked(checked);
    if (handler)
        QObject::connect(action, &QAction::triggered, this, [this, handler, name] {
            // An exception must not pass through Qt's signal delivery, so it ends here as a logged
            // warning and a message to the user.
            try {
                (this->*handler)();
            } catch (const std::exception& error) {
                qWarning().noquote() << name << error.what();
                QuvDlg().ShowErrMsg(QString::fromUtf8(error.what()));
            }
        });
    return action;
}

// The ribbon holds buttons only: the interval list is offered as a button with a menu that
// stays in step with the list.
void TViewViewer::buildIntervalMenu()
{
    btnRTSettingsInterval = command("btnRTSettingsInterval", nullptr);
    auto* menu = new QMenu(this);
    auto* group = new QActionGroup(menu);
    for (int i = 0; i < FIntervals->count(); ++i) {
        QAction* item = menu->addAction(FIntervals->itemText(i));
        item->setCheckable(true);
        group->addAction(item);
        QObject::connect(item, &QAction::triggered, this, [this, i] {
            // setCurrentIndex() makes the menu and caption follow; activated then sets the timer
            // and stores the choice. Both are needed.
            FIntervals->setCurrentIndex(i);
            Q_EMIT FIntervals->activated(i);
        });
    }
    btnRTSettingsInterval->setMenu(menu);
    const auto follow = [this, menu](int index) {
        if (index >= 0 && index < menu->actions().size())
            menu->actions()[index]->setChecked(true);
        btnRTSettingsInterval->setText(LoadLangText(ltInterval_59987) + QStringLiteral(": ") + FIntervals->currentText());
    };
    QObject::connect(FIntervals, &QComboBox::currentIndexChanged, this, follow);
    // The list got its index before the connection existed, so the menu's check mark and the
    // caption are set once by hand. The caption then ends in ": 5s".
    follow(FIntervals->currentIndex());
}

// Returns null for a name that no action has; the comparison is case-sensitive.
QAction* TViewViewer::Action(const char* name) const
{
    return findChild<QAction*>(QString::fromLatin1(name));
}

void TViewViewer::buildCommands()
{
    btnViewExit = command("btnViewExit", &TViewViewer::btnViewExitClick);
    btnChart = command("btnChart", &TViewViewer::btnChartClick, true, true);
    btnShowGrid = command("btnShowGrid", &TViewViewer::btnShowGridClick, true, false);
    // The group makes chart and table exclusive: checking one unchecks the other.
    auto* views = new QActionGroup(this);
    views->addAction(btnChart);
    views->addAction(btnShowGrid);
    btnRTSettingsRefresh = command("btnRTSettingsRefresh", &TViewViewer::btnRTSettingsRefreshClick);
    swtRTSettingsActive = command("swtRTSettingsActive", nullptr, true, true);
    buildIntervalMenu();
    // toggled also fires when code calls setChecked(), unlike triggered, so ClearChart() and
    // updateView() start or stop the timer through this switch. It fires on a change only: setting
    // the state the switch already has does nothing to the timer. The initial checked state was
    // set before this connection and starts nothing.
    QObject::connect(swtRTSettingsActive, &QAction::toggled, this, [this](bool on) {
        on ? timRTRefresh->start() : timRTRefresh->stop();
    });

    btnCursorVisible = command("btnCursorVisible", &TViewViewer::btnCursorVisibleClick, true, true);
    btnCursorValueDisplay = command("btnCursorValueDisplay", &TViewViewer::btnCursorValueDisplayClick, true, true);
    btnCursorFollowsMouse = command("btnCursorFollowsMouse", &TViewViewer::btnCursorFollowsMouseClick, true, true);
    pmCursor = new QMenu(this);
    pmCursor->addAction(btnCursorValueDisplay);
    pmCursor->addAction(btnCursorFollowsMouse);
    btnCursorVisible->setMenu(pmCursor);

    btnShowLegend = command("btnShowLegend", &TViewViewer::btnShowLegendClick, true, true);
    btnLegendToolsVisibility =
        command("btnLegendToolsVisibility", &TViewViewer::btnLegendToolsVisibilityClick, true, true);
    btnLegendToolsMonitor = command("btnLegendToolsMonitor", &TViewViewer::btnLegendToolsMonitorClick, true, true);
    btnLegendToolsFormat = command("btnLegendToolsFormat", &TViewViewer::btnLegendToolsFormatClick, true, true);
    btnLegendToolsColor = command("btnLegendToolsColor", &TViewViewer::btnLegendToolsColorClick, true, true);
    btnLegendPositionRight = command("btnLegendPositionRight", &TViewViewer::btnLegendPositionRightClick, true, true);
    btnLegendPositionLeft = command("btnLegendPositionLeft", &TViewViewer::btnLegendPositionLeftClick, true);
    btnLegendPositionTop = command("btnLegendPositionTop", &TViewViewer::btnLegendPositionTopClick, true);
    btnLegendPositionBottom = command("btnLegendPositionBottom", &TViewViewer::btnLegendPositionBottomClick, true);
    auto* positions = new QActionGroup(this);
    for (QAction* a : {btnLegendPositionRight, btnLegendPositionLeft, btnLegendPositionTop, btnLegendPositionBottom})
        positions->addAction(a);
    pmLegend = new QMenu(this);
    // The two section headings are kept as fields because their texts come later, from
    // setCaptions().
    sepTools = pmLegend->addSection(QString());
    for (QAction* a : {btnLegendToolsVisibility, btnLegendToolsMonitor, btnLegendToolsFormat, btnLegendToolsColor})
        pmLegend->addAction(a);
    sepLegendPosition = pmLegend->addSection(QString());
    for (QAction* a : {btnLegendPositionRight, btnLegendPositionLeft, btnLegendPositionTop, btnLegendPositionBottom})
        pmLegend->addAction(a);
    btnShowLegend->setMenu(pmLegend);
    btnZoomReset = command("btnZoomReset", &TViewViewer::btnZoomResetClick);

    btnExportClipboard = command("btnExportClipboard", &TViewViewer::btnExportClipboardClick);
    btnExportFile = command("btnExportFile", &TViewViewer::btnExportFileClick);
    btnExportQUV = command("btnExportQUV", &TViewViewer::btnExportQUVClick);
    btnExportCSV = command("btnExportCSV", &TViewViewer::btnExportCSVClick);
    btnExportXLS = command("btnExportXLS", &TViewViewer::btnExportXLSClick);
    pmExportFile = new QMenu(this);
    for (QAction* a : {btnExportQUV, btnExportCSV, btnExportXLS})
        pmExportFile->addAction(a);
    btnExportFile->setMenu(pmExportFile);

    const auto icon = [this](QStyle::StandardPixmap pixmap) { return style()->standardIcon(pixmap); };
    btnViewExit->setIcon(icon(QStyle::SP_DialogCloseButton));
    btnChart->setIcon(icon(QStyle::SP_FileDialogContentsView));
    btnShowGrid->setIcon(icon(QStyle::SP_FileDialogDetailedView));
    btnRTSettingsRefresh->setIcon(icon(QStyle::SP_BrowserReload));
    btnRTSettingsInterval->setIcon(icon(QStyle::SP_FileDialogDetailedView));
    btnCursorVisible->setIcon(icon(QStyle::SP_ArrowUp));
    btnShowLegend->setIcon(icon(QStyle::SP_FileDialogListView));
    btnZoomReset->setIcon(icon(QStyle::SP_DialogResetButton));
    btnExportClipboard->setIcon(icon(QStyle::SP_DialogSaveButton));
    btnExportFile->setIcon(icon(QStyle::SP_DriveFDIcon));

    // Toolbars are looked up by their translated caption, here and in showBar(), so the same text
    // must be used everywhere. They are added before the lookups below, whose results are used
    // without a null test.
    BarManager().addToolbar(LoadLangText(ltViewer_59984));
    BarManager().addToolbar(LoadLangText(ltRealTimeSettings_60030));
    BarManager().addToolbar(LoadLangText(ltChartTools_60031));
    BarManager().addToolbar(LoadLangText(ltChartExport_60000));
    TViewToolbar& bar = *BarManager().toolbar(LoadLangText(ltViewer_59984));
    for (QAction* a : {btnViewExit, btnChart, btnShowGrid})
        bar.addAction(a, true);
    TViewToolbar& rt = *BarManager().toolbar(LoadLangText(ltRealTimeSettings_60030));
    rt.addAction(btnRTSettingsRefresh, true);
    rt.addAction(swtRTSettingsActive, false);
    rt.addAction(btnRTSettingsInterval, false);
    // Stays off until setBarsVisible() turns it on for real-time data.
    rt.visible = false;
    TViewToolbar& tools = *BarManager().toolbar(LoadLangText(ltChartTools_60031));
    for (QAction* a : {btnCursorVisible, btnShowLegend, btnZoomReset})
        tools.addAction(a, true);
    TViewToolbar& exports = *BarManager().toolbar(LoadLangText(ltChartExport_60000));
    for (QAction* a : {btnExportClipboard, btnExportFile})
        exports.addAction(a, true);
}

void TViewViewer::setCaptions()
{
    btnShowGrid->setText(LoadLangText(ltTable_59989));
    btnChart->setText(LoadLangText(ltChart_59992));
    btnRTSettingsRefresh->setText(LoadLangText(ltRefresh_59985));
    swtRTSettingsActive->setText(LoadLangText(ltActive_59986));
    FIntervals->setToolTip(LoadLangText(ltInterval_59987));
    btnViewExit->setText(LoadLangText(ltExit_59988));
    btnCursorVisible->setText(LoadLangText(ltCursor_59990));
    btnShowLegend->setText(LoadLangText(ltLegend_59991));
    btnExportClipboard->setText(LoadLangText(ltClipboard_59993));
    btnExportFile->setText(LoadLangText(ltFile_59994));
    btnExportQUV->setText(LoadLangText(ltQRECFile_59983));
    btnExportCSV->setText(QStringLiteral("CSV"));
    btnExportXLS->setText(QStringLiteral("XLSX"));
    btnCursorValueDisplay->setText(LoadLangText(ltValues_59995));
    btnCursorFollowsMouse->setText(LoadLangText(ltFollowMouse_59996));
    btnLegendToolsVisibility->setText(LoadLangText(ltVisibility_59997));
    btnLegendToolsMonitor->setText(LoadLangText(ltMonitor_59998));
    btnLegendToolsFormat->setText(LoadLangText(ltFormat_59999));
    btnLegendToolsColor->setText(LoadLangText(ltColor_59968));
    sepTools->setText(LoadLangText(ltTools_59969));
    sepLegendPosition->setText(LoadLangText(ltPosition_59970));
    btnLegendPositionRight->setText(LoadLangText(ltRight_59971));
    btnLegendPositionLeft->setText(LoadLangText(ltLeft_59972));
    btnLegendPositionTop->setText(LoadLangText(ltTop_59973));
    btnLegendPositionBottom->setText(LoadLangText(ltBottom_59974));
    btnZoomReset->setText(LoadLangText(ltResetZoom_59957));
    // Texts go to columns by position, so their order must follow the grid's column numbers, with
    // an empty text kept for each hidden helper column.
    FGridModel->setHorizontalHeaderLabels({QString(), LoadLangText(ltChannelName_59975),
                                           LoadLangText(ltLatestValue_59976), LoadLangText(ltVisibility_59977),
                                           LoadLangText(ltMonitor_59978), LoadLangText(ltUnitFormat_59979),
                                           QString(), LoadLangText(ltColor_59980)});
    FChartMain->setAxisTitle(LoadLangText(ltDateTime_59981));
}

// Each stored setting is applied by clicking the button whose initial state differs, so that the
// button's own handler applies it (and stores it again).
void TViewViewer::applyStoredSettings()
{
    const TApplicationSettings* s = settings();
    if (!s)
        return;
    const std::pair<QAction*, bool> toggles[] = {
        {btnShowLegend, s->ChartLegendShow()},
        {btnLegendToolsVisibility, s->ChartLegendColVisibility()},
        {btnLegendToolsMonitor, s->ChartLegendColMonitor()},
        {btnLegendToolsFormat, s->ChartLegendColFormat()},
        {btnLegendToolsColor, s->ChartLegendColColor()},
        {btnCursorVisible, s->ChartCursorShow()},
        {btnCursorValueDisplay, s->ChartCursorValues()},
        {btnCursorFollowsMouse, s->ChartCursorFollowMouse()},
    };
    // These buttons all start checked, so only a stored "off" needs a click. trigger() flips the
    // button first and then runs its handler, which finds the new state.
    for (const auto& [button, stored] : toggles)
        if (!stored && button->isChecked())
            button->trigger();
    // Index 1 is already in effect from buildLayout(). Any other one needs activated as well,
    // since setCurrentIndex() alone would leave the timer at 5 s.
    if (const int interval = s->ChartRTInterval(); interval != 1) {
        FIntervals->setCurrentIndex(interval);
        Q_EMIT FIntervals->activated(interval);
    }
    switch (s->ChartLegendPos()) {
    case 1: btnLegendPositionLeft->trigger(); break;
    case 2: btnLegendPositionTop->trigger(); break;
    case 3: btnLegendPositionBottom->trigger(); break;
    // Right is already checked, but triggering it still runs its handler, so the grid is placed in
    // this case too. Unknown stored numbers end up here.
    default: btnLegendPositionRight->trigger(); break;
    }
}

// Each call counts the number up, so notices of an earlier run do not match a later session.
IViewerOperationSessionPtr TViewViewer::NewOperationSession()
{
    return std::make_shared<TViewerOperationSession>(++FNextOperationSessionID);
}

// ---- ribbon bars

void TViewViewer::showBar(const QString& caption, bool visible)
{
    if (TViewToolbar* bar = BarManager().toolbar(caption))
        bar->visible = visible;
    // The ribbon is touched only while this view is the current one. Otherwise just the toolbar's
    // flag changes.
    if (TBaseGUIApplication* app = GUIApplication())
        if (app->MainTab() && app->CurrentView() == this) {
            TRibbonGroup* group = app->MainTab()->group(caption);
            // The tab may not have a group for this bar yet; it is then built from the toolbar's
            // items. The toolbar is used here without a test, so the caption must be one added in
            // buildCommands(). New buttons still need their menu behaviour, hence
            // setDropDownButtons().
            if (!group && visible) {
                group = app->MainTab()->addGroup(caption);
                for (const TViewToolbar::Item& item : BarManager().toolbar(caption)->items)
                    group->addAction(item.action, item.large);
                setDropDownButtons();
            }
            if (group)
                group->setVisible(visible);
        }
}

void TViewViewer::setBarsVisible(bool views, bool rt, bool tools, bool exports)
{
    showBar(LoadLangText(ltViewer_59984), views);
    showBar(LoadLangText(ltRealTimeSettings_60030), rt);
    showBar(LoadLangText(ltChartTools_60031), tools);
    showBar(LoadLangText(ltChartExport_60000), exports);
}

// A button with a menu opens it from its arrow; the file button in file mode opens it at once.
void TViewViewer::setDropDownButtons()
{
    TBaseGUIApplication* app = GUIApplication();
    if (!app || !app->MainTab())
        return;
    for (QToolButton* button : app->MainTab()->findChildren<QToolButton*>()) {
        QAction* action = button->defaultAction();
        // The tab can hold buttons of other owners. Those, and buttons whose action has no menu,
        // keep their settings.
        if (!action || !action->menu() || action->parent() != this)
            continue;
        const bool menuOnly = action == btnExportFile || action == btnRTSettingsInterval;
        button->setPopupMode(menuOnly ? QToolButton::InstantPopup
                                                                     : QToolButton::MenuButtonPopup);
        // Room for the menu arrow beside the caption.
        button->setMinimumWidth(button->fontMetrics().horizontalAdvance(action->text()) + 36);
    }
}

// ---- busy overlay

void TViewViewer::ShowBusyOverlay(TViewerBusyMode mode, const QString& text, bool cancelShown)
{
    // CancelClick() decides by this mode what to stop, so it is set before the overlay can be
    // clicked.
    FViewerBusyMode = mode;
    // An overlay that is still there is used again for the new text, so a change from one busy
    // phase to the next needs no EndBusy() between them.
    if (!FLoadingOverlay) {
        TBaseGUIApplication* app = GUIApplication();
        FLoadingOverlay = app ? app->SpawnLoadingOverlay(this) : new TFrameLoadingOverlay(this);
        FLoadingOverlay->OnCancel = [this](TFrameLoadingOverlay*) { CancelClick(); };
    }
    FLoadingOverlay->Reset();
    FLoadingOverlay->SetText(text);
    FLoadingOverlay->SetCancelVisible(cancelShown);
    FLoadingOverlay->SetCancelEnabled(cancelShown);
    FLoadingOverlay->setGeometry(rect());
    FLoadingOverlay->show();
    FLoadingOverlay->raise();
}

// An empty text or a maximum of 0 or less keeps what the overlay shows. The maximum is set before
// the value, so that the value is measured against the new range.
void TViewViewer::UpdateBusyProgress(int value, int maximum, const QString& text)
{
    if (!FLoadingOverlay)
        return;
    if (!text.isEmpty())
        FLoadingOverlay->SetText(text);
    if (maximum > 0)
        FLoadingOverlay->SetMax(maximum);
    FLoadingOverlay->SetProgress(value);
}

void TViewViewer::EndBusy()
{
    // The mode is cleared even when no overlay exists, so that a view being activated afterwards
    // no longer counts as busy.
    FViewerBusyMode = vbmNone;
    if (!FLoadingOverlay)
        return;
    if (TBaseGUIApplication* app = GUIApplication()) {
        app->DespawnLoadingOverlay(FLoadingOverlay);
        return;
    }
    delete FLoadingOverlay;
    FLoadingOverlay = nullptr;
}

// Cancelling mostly just asks: loaders and snapshots notice it at their next stop test and the
// view is tidied up when they report. Writing an export is the exception, where the view returns
// to the chart at once.
void TViewViewer::CancelClick()
{
    switch (FViewerBusyMode) {
    case vbmFileLoad:
        for (const auto& run : FFileLoadSessions) {
            if (run->SessionID() != FActiveFileLoadSessionID)
                continue;
            // The overlay stays up with its button disabled until the last loader has reported,
            // because the loaders still write into the run's points. FinishRun() then removes it.
            run->FSession->Cancel();
            if (FLoadingOverlay) {
                FLoadingOverlay->SetCancelEnabled(false);
                FLoadingOverlay->SetText(LoadLangText(ltCanceling_60004));
            }
        }
        return;
    case vbmRealtimeInit:
        if (FActiveRealtimeInitSession)
            FActiveRealtimeInitSession->Cancel();
        return;
    case vbmRealtimeExportSnapshot:
        if (FActiveExportSession)
            FActiveExportSession->Cancel();
        return;
    // The view does not wait for the writer here: overlay, refresh timer and chart are restored
    // first, then the view gives up its hold on the session.
    case vbmRealtimeExportWrite:
        if (FActiveExportSession)
            FActiveExportSession->Cancel();
        EndBusy();
        RestoreRealtimeRefresh();
        FPnlChart->show();
        FActiveExportSession.reset();
        return;
    case vbmNone:
        return;
    }
}

// ---- modes

void TViewViewer::SetFileMode()
{
    FIsRealTime = false;
    FGrid->setColumnHidden(tcChannelMonitor, true);
    FGrid->setColumnHidden(tcChannelRTValue, true);
    btnExportQUV->setVisible(false);
    btnLegendToolsMonitor->setVisible(false);
    flpRTSensors->hide();
    // The chart does not repaint by itself while files load; updateView() turns this on again once
    // the new sources are set.
    FChartMain->setAutoRepaint(false);
    btnExportFile->setMenu(pmExportFile);
    setDropDownButtons();
}

void TViewViewer::SetRealTimeMode()
{
    FIsRealTime = true;
    btnExportQUV->setVisible(true);
    btnLegendToolsMonitor->setVisible(false);
    FGrid->setColumnHidden(tcChannelMonitor, true);
    FGrid->setColumnHidden(tcChannelRTValue, false);
    // The live values go to data files only: the file button is a plain button.
    btnExportFile->setMenu(nullptr);
    // The change of menu also changes how the button opens, so the ribbon buttons are set up anew
    // after it.
    setDropDownButtons();
}

// Puts the timer back to the state noted in FRealtimeRefreshWasEnabled, which must have been set
// before the refresh was paused. In file mode it leaves the timer alone.
void TViewViewer::RestoreRealtimeRefresh()
{
    if (!FIsRealTime)
        return;
    FRealtimeRefreshWasEnabled ? timRTRefresh->start() : timRTRefresh->stop();
}

// ---- file mode

void TViewViewer::InitializeFileView(const TSelectedFiles& aSelectedFiles, bool aWithRange)
{
    SetFileMode();
    FFileLoadingCounter = 0;
    // The run owns the new lists until FinishRun() hands them over, so the chart keeps its present
    // data while the files load.
    auto run = std::make_unique<TViewerFileLoadSession>(NewOperationSession());
    for (int i = 0; i < aSelectedFiles.Count(); ++i) {
        const TSelectedFileData& file = *aSelectedFiles.Item(i);
        // A file that is selected twice shares one list: its channels are added to it again, and
        // the time range of the first selection stays.
        TViewerSensorList* list = run->Loggers.findLoggerByFileName(file.FileName);
        if (!list) {
            auto created = std::make_unique<TViewerSensorList>(nullptr);
            // IDs count up from 0 in the order of the files. groupRow() tells the grid's groups
            // apart by them, so they must differ within a run.
            created->ID = run->Loggers.Count();
            created->Name = file.FileName;
            created->t1 = file.SelStartTime;
            created->t2 = file.SelEndTime;
            list = run->Loggers.add(std::move(created));
        }
        for (int p = 0; p < static_cast<int>(file.FChannelInfoList.size()); ++p) {
            const TQuvZipFileChannelInfoRecord& record = *file.FChannelInfoList[static_cast<size_t>(p)];
            auto sensor = std::make_unique<TQuvViewerSensor>();
            sensor->ChannelID = p;
            sensor->Name = record.Name;
            sensor->ValueUnit = record.ValueUnit;
            // Blocks are counted here just for a chosen range; for whole files the sensor keeps
            // its initial count.
            if (aWithRange)
                sensor->BlockCount = record.getBlockCount(file.SelStartTime, file.SelEndTime);
            auto* series = new QLineSeries;
            series->setName(record.Name);
            sensor->LineSeries = series;
            list->add(std::move(sensor));
        }
    }
    // With nothing selected no overlay appears and the chart stays as it is, though file mode is
    // already set.
    if (run->Loggers.empty())
        return;

    // Count, active ID and the stored run must be in place before a loader starts, because the
    // notices look up the run by its ID and count it down. An earlier run that is still loading is
    // not stopped here: its ID is no longer the active one, so it is dropped without being shown
    // when its last file ends.
    run->PendingCount = run->Loggers.Count();
    FActiveFileLoadSessionID = run->SessionID();
    // The unique_ptr moves into the container, but the run itself stays where it is, so this
    // pointer remains good for the loop below.
    TViewerFileLoadSession* started = run.get();
    FFileLoadSessions.push_back(std::move(run));
    // The overlay comes before the activation: updateView() finds the view busy and keeps chart
    // and bars hidden.
    ShowBusyOverlay(vbmFileLoad, LoadLangText(ltLoadingFiles_60003) + QStringLiteral("..."), true);
    if (TBaseGUIApplication* app = GUIApplication())
        app->activateView(this);
    // The pairs -1 and -1 ask for the whole file. Each loader shares the run's session, so one
    // Cancel() reaches them all.
    for (const auto& list : started->Loggers) {
        ++FFileLoadingCounter;
        TQuvZipFileAddToViewer::Create(FLoaderPool, Handle(), list->Name, list.get(), started->FSession,
                                       aWithRange ? list->t1 : -1, aWithRange ? list->t2 : -1);
    }
}

bool TViewViewer::event(QEvent* e)
{
    if (windowMessageOf(e) != WM_QUV_LOADER_NOTIFY)
        return TQUVView::event(e);
    // A notice without a record (another sender's form) is not the viewer's.
    if (const auto* notice = dynamic_cast<const TLoaderNotifyEvent*>(e); notice && notice->Record()) {
        // An exception must not leave an event handler. A notice that fails is logged and counts
        // as handled, as the return value below shows.
        try {
            WMQuvLoaderNotify(*notice->Record());
        } catch (const std::exception& error) {
            qWarning().noquote() << "viewer: loader notice failed:" << error.what();
        }
    }
    return true;
}

void TViewViewer::WMQuvLoaderNotify(const TLoaderNotifyRecord& record)
{
    auto found = std::find_if(FFileLoadSessions.begin(), FFileLoadSessions.end(),
                              [&](const auto& run) { return run->SessionID() == record.SessionID; });
    // The run is already gone, so its late notice has nothing to act on.
    if (found == FFileLoadSessions.end())
        return;
    TViewerFileLoadSession* run = found->get();
    const bool active = run->SessionID() == FActiveFileLoadSessionID;
    // Progress is drawn for the active run only, and no longer once it is cancelled, so that the
    // cancelling text is not overwritten by a block that was still under way.
    const bool showsProgress =
        active && FViewerBusyMode == vbmFileLoad && FLoadingOverlay && !run->FSession->IsCancelled();
    switch (record.Kind) {
    case lnkFileFinished:
        // A file that failed or was cancelled counts down too, because its loader also ends with
        // this notice. Which files failed is read later from the lists.
        --run->PendingCount;
        if (active)
            --FFileLoadingCounter;
        // With three files the notices take the count from 3 to 2, 1 and 0; the first two return
        // here and the third finishes the run.
        if (run->PendingCount >= 1)
            return;
        if (active)
            FinishRun(run);
        else
            FFileLoadSessions.erase(found);
        return;
    case lnkBlockLoaded: {
        if (!showsProgress)
            return;
        FLoadingOverlay->StepBy(1);
        QString text = LoadLangText(ltLoadingFiles_60003) + QStringLiteral("...");
        // Blocks can arrive while no total is known yet; the text then has no numbers. Later it
        // reads, for instance, " (12/80 ...)" with the translated word for blocks.
        if (FLoadingOverlay->GetMax() >= 1)
            text += QStringLiteral(" (%1/%2 %3)")
                        .arg(FLoadingOverlay->GetProgress())
                        .arg(FLoadingOverlay->GetMax())
                        .arg(LoadLangText(ltBlocks_60006));
        FLoadingOverlay->SetText(text);
        return;
    }
    case lnkBlocksAnnounced: {
        if (!showsProgress)
            return;
        // Files load side by side, so the maximum grows as announcements come in: 40 and then 25
        // blocks raise it by 65. The sum is made in 64 bits and held between 0 and INT_MAX before
        // it becomes an int.
        const std::int64_t raised = FLoadingOverlay->GetMax() + record.Value;
        FLoadingOverlay->SetMax(static_cast<int>(std::clamp<std::int64_t>(raised, 0, INT_MAX)));
        return;
    }
    default:
        return;
    }
}

void TViewViewer::FinishRun(TViewerFileLoadSession* run)
{
    // Frees the run, so neither the pointer nor its lists may be used after the call.
    const auto erase = [this, run] {
        std::erase_if(FFileLoadSessions, [run](const auto& r) { return r.get() == run; });
    };
    const bool active = run->SessionID() == FActiveFileLoadSessionID;
    if (run->FSession->IsCancelled()) {
        // When the active run is cancelled, the data shown before is cleared as well and the user
        // returns to the previous view. What the loaders had read goes with the run.
        if (active) {
            FActiveFileLoadSessionID = -1;
            FFileLoadingCounter = 0;
            ClearChart();
            EndBusy();
            if (TBaseGUIApplication* app = GUIApplication())
                app->activatePreviousView();
        }
        erase();
        return;
    }
    QStringList failed;
    // The names are collected before takeFirst() empties the run. A failed file is still added to
    // the chart with the points read before the failure.
    for (const auto& list : run->Loggers)
        if (list->LoadFailed)
            failed << QFileInfo(list->Name).fileName();
    // Clears the former data first, so that the new lists are not mixed with it and the row
    // numbers, and with them the colours, start at 0 again.
    ClearChart();
    while (auto list = run->Loggers.takeFirst())
        AddLoggerToChart(std::move(list));
    ArrangeChannelGrid();
    FActiveFileLoadSessionID = -1;
    FFileLoadingCounter = 0;
    // Erasing comes after the lists have moved out, or they would be freed with the run.
    erase();
    refreshChartSources();
    // The sources must be set before this call, which scales the chart to them and ends the busy
    // state. The warning follows when the chart is already up.
    updateView(viewUPDATE);
    if (!failed.isEmpty())
        QuvDlg().ShowWrnMsg(LoadLangText(ltTheseDataFilesCouldNot_60020) + QLatin1Char('\n') + failed.join(QLatin1Char('\n')));
}

void TViewViewer::refreshChartSources()
{
    std::vector<TViewerChartSource> sources;
    for (const auto& list : ViewerLoggerList())
        for (const auto& sensor : list->Sensors)
            sources.push_back({list.get(), sensor.get()});
    // The table model lets go of its list here; if the table is the chosen view, its handler runs
    // again below.
    FDataTableModel->setSources(nullptr, QString());
    FChartMain->setSources(std::move(sources));
    if (btnShowGrid->isChecked())
        btnShowGridClick();
}

QStandardItem* TViewViewer::groupRow(const QString& loggerName, std::int32_t listID)
{
    // The search goes by list ID and not by name, so lists with equal names get groups of their
    // own.
    for (int r = 0; r < FGridModel->rowCount(); ++r) {
        QStandardItem* group = FGridModel->item(r, tcChannelID);
        if (group->data(ListIDRole).toInt() == listID)
            return group;
    }
    QList<QStandardItem*> cells;
    for (int c = 0; c < GridColumnCount; ++c) {
        auto* cell = new QStandardItem;
        cell->setEditable(false);
        cells << cell;
    }
    // A name whose file part is empty, such as one ending in a slash, is shown whole.
    cells[tcChannelName]->setText(QFileInfo(loggerName).fileName().isEmpty() ? loggerName
                                                                            : QFileInfo(loggerName).fileName());
    cells[tcChannelName]->setToolTip(loggerName);
    cells[tcChannelID]->setData(listID, ListIDRole);
    QFont bold = cells[tcChannelName]->font();
    bold.setBold(true);
    cells[tcChannelName]->setFont(bold);
    cells[tcName]->setText(loggerName);
    FGridModel->appendRow(cells);
    // Channel rows hang below the group's first cell, as the tree view wants them.
    return cells[tcChannelID];
}

void TViewViewer::AddChannelRow(TQuvViewerSensor& sensor, const TViewerSensorList& list, int position)
{
    FFillingGrid = true;
    QStandardItem* group = groupRow(list.Name, list.ID);
    // The new row's number counts the channels of all groups, so colours run on from file to file:
    // after groups with 3 and 2 channels the next gets index 5, Turquoise.
    int rows = 0;
    for (int r = 0; r < FGridModel->rowCount(); ++r)
        rows += FGridModel->item(r, tcChannelID)->rowCount();
    sensor.GridIndex = rows;
    // Rows past the palette's end start it again.
    const TPaletteColor& colour = ViewerPalette()[static_cast<size_t>(sensor.GridIndex) % ViewerPalette().size()];

    QList<QStandardItem*> cells;
    for (int c = 0; c < GridColumnCount; ++c) {
        auto* cell = new QStandardItem;
        cell->setEditable(false);
        // Every cell of the row carries the list's ID, so an edited cell alone tells which list it
        // belongs to.
        cell->setData(list.ID, ListIDRole);
        cells << cell;
    }
    // Stored as a number and not as text, so that ArrangeChannelGrid() sorts 2 before 10.
    cells[tcChannelID]->setData(position, Qt::DisplayRole);
    cells[tcChannelName]->setText(sensor.Name);
    cells[tcChannelVisible]->setCheckable(true);
    cells[tcChannelVisible]->setCheckState(Qt::Checked);
    cells[tcChannelMonitor]->setCheckable(true);
    cells[tcChannelMonitor]->setCheckState(Qt::Unchecked);
    cells[tcChannelFormat]->setText(QStringLiteral("0.##"));
    cells[tcChannelFormat]->setEditable(true);
    cells[tcName]->setText(list.Name);
    cells[tcChannelColor]->setText(QString::fromLatin1(colour.Name));
    cells[tcChannelColor]->setData(colour.Color, Qt::DecorationRole);
    cells[tcChannelColor]->setEditable(true);
    group->appendRow(cells);
    // The series takes the colour named in the grid, and the cursor strip reads it from the series
    // in turn.
    if (sensor.LineSeries) {
        sensor.LineSeries->setColor(colour.Color);
        QPen pen = sensor.LineSeries->pen();
        pen.setWidth(1);
        pen.setColor(colour.Color);
        sensor.LineSeries->setPen(pen);
    }
    FFillingGrid = false;
}

void TViewViewer::ArrangeChannelGrid()
{
    // Sorts the channels within each group by position; the groups stay in the order in which they
    // were added.
    for (int r = 0; r < FGridModel->rowCount(); ++r)
        FGridModel->item(r, tcChannelID)->sortChildren(tcChannelID);
    FGrid->expandAll();
    FitGridHeight(FGrid, kGridRowsDocked);
}

// Gives the grid just the height of its first rows. With a 24 px header, 20 px row hints, a 15 px
// font and a 1 px frame, a row takes max(20, 19) + 5 = 25, three rows 75, and the grid 24 + 75 + 3
// = 102. Of 600 px in the splitter the chart keeps 498.
void TViewViewer::FitGridHeight(QTreeView* grid, int rows)
{
    // Below 2 the grid stands beside the chart and its height is left alone.
    if (FGridPosition < 2)
        return;
    int height = grid->header()->isHidden() ? 0 : grid->header()->sizeHint().height();
    QModelIndex index = grid->model()->index(0, tcChannelName);
    // indexBelow() walks the rows as displayed, so group headings count as rows, and rows of a
    // collapsed group do not. With fewer rows than asked for the loop ends early.
    for (int i = 0; i < rows && index.isValid(); ++i, index = grid->indexBelow(index))
        height += std::max(grid->sizeHintForIndex(index).height(), grid->fontMetrics().height() + 4) + 5;
    height += 2 * grid->frameWidth() + 1;
    grid->setFixedHeight(height);
    const QList<int> sizes = FSplitter->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    // At position 2 the grid comes first in the splitter, otherwise last, so the two sizes change
    // places.
    FSplitter->setSizes(FGridPosition == 2 ? QList<int>{height, std::max(0, total - height)}
                                           : QList<int>{std::max(0, total - height), height});
}

void TViewViewer::AddLoggerToChart(std::unique_ptr<TViewerSensorList> list)
{
    list->SeriesGroup = list->Name;
    // The rows come before the strip: AddChannelRow() sets the series colours, which the strip's
    // labels read when they are made. The strip also needs the list complete, since it makes its
    // labels once.
    for (int i = 0; i < list->Count(); ++i)
        AddChannelRow(*list->Sensor(i), *list, i);
    list->CursorValues = new TFrameViewerLoggerValues(FCursorStrips, list.get());
    // From here the list belongs to ViewerLoggerList(); the strip's pointer to it stays good
    // because the list object itself does not move.
    ViewerLoggerList().add(std::move(list));
}

void TViewViewer::ClearChart()
{
    // The refresh stops first, so that no timer tick meets half-cleared data.
    timRTRefresh->stop();
    swtRTSettingsActive->setChecked(false);
    FChartMain->setAutoRepaint(false);
    FFillingGrid = true;
    FGridModel->removeRows(0, FGridModel->rowCount());
    FFillingGrid = false;
    // Table and chart point into the sensors, so both are emptied before the lists are cleared.
    FDataTableModel->setSources(nullptr, QString());
    FChartMain->setSources({});
    ViewerLoggerList().clear();
    // Strips belong to their lists and have gone with them; this removes whatever else is left.
    // Direct children only: deeper ones go with their parent and would otherwise be deleted twice.
    // The panels' layouts are no widgets and survive for the next data.
    for (QWidget* leftover : FCursorStrips->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        delete leftover;
    for (QWidget* leftover : flpRTSensors->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        delete leftover;
    FPnlChart->hide();
}

void TViewViewer::updateView(TUpdateView view)
{
    TBaseGUIApplication* app = GUIApplication();
    switch (view) {
    case viewACTIVATE: {
        if (app && app->MainTab()) {
            app->moveRibbonToolGroup(LoadLangText(ltViewer_59984), 1);
            app->moveRibbonToolGroup(LoadLangText(ltRealTimeSettings_60030), 2);
            app->moveRibbonToolGroup(LoadLangText(ltChartTools_60031), 3);
            app->moveRibbonToolGroup(LoadLangText(ltChartExport_60000), 4);
        }
        setDropDownButtons();
        // While something is loading or being exported, coming back to the view shows the overlay
        // again and keeps chart, monitors, bars and refresh off until the work ends.
        if (FViewerBusyMode != vbmNone) {
            if (FLoadingOverlay) {
                FLoadingOverlay->show();
                FLoadingOverlay->raise();
            }
            FPnlChart->hide();
            flpRTSensors->hide();
            swtRTSettingsActive->setChecked(false);
            timRTRefresh->stop();
            setBarsVisible(false, false, false, false);
            return;
        }
        EndBusy();
        setBarsVisible(true, FIsRealTime, true, true);
        swtRTSettingsActive->setChecked(FIsRealTime);
        // Without sensor lists there is nothing to draw, so the panel stays hidden.
        FPnlChart->setVisible(!ViewerLoggerList().empty());
        return;
    }
    case viewDEACTIVATE:
        FPnlChart->hide();
        if (btnShowGrid->isChecked())
            btnShowGrid->trigger();
        return;
    case viewUPDATE: {
        // Cleared ahead of the rest so that the steps below work on a view that no longer counts
        // as busy; EndBusy() removes the overlay once the chart is ready.
        FViewerBusyMode = vbmNone;
        setBarsVisible(true, FIsRealTime, true, true);
        swtRTSettingsActive->setChecked(FIsRealTime);
        FPnlChart->show();
        // ClearChart() turned repainting off; from here the chart follows its new sources again.
        FChartMain->setAutoRepaint(true);
        FChartMain->AutoScale();
        const int threshold = settings() ? settings()->ShowDataFileRangeSelectionForCount() : 5000000;
        bool large = false;
        // The limit applies to each channel by itself: at 5000000, two channels of 3 million
        // points each are not large, and one with exactly 5000000 is not either.
        for (const auto& source : FChartMain->Sources())
            large = large || source.Sensor->Points.size() > threshold;
        // The button is tested first because trigger() flips it: an unchecked one would be
        // switched on.
        if (btnCursorFollowsMouse->isChecked() && large)
            btnCursorFollowsMouse->trigger();
        EndBusy();
        if (FChartDataGrid)
            FChartDataGrid->viewport()->update();
        // Live values are fetched at once instead of after the first interval.
        if (FIsRealTime)
            timRTRefreshTimer();
        return;
    }
    case viewCUSTOM:
        return;
    }
}

void TViewViewer::btnViewExitClick()
{
    // Unchecking the switch stops the timer through its toggled handler. Events already queued are
    // then handled while the sensors still exist, before ClearChart() frees them.
    swtRTSettingsActive->setChecked(false);
    QCoreApplication::processEvents();
    ClearChart();
    if (TBaseGUIApplication* app = GUIApplication())
        app->activatePreviousView();
}

} // namespace quv
