// The viewer's chart tools: chart or table, the channel grid as legend, edits in the grid, the
// cursor with its markers and value strips, zoom, the clipboard and the file exports.
#include "app/viewer/uViewViewer.h"

#include "app/viewer/uFrameChannelMonitor.h"
#include "app/viewer/uFrameViewerLoggerValues.h"
#include "app/viewer/uViewerChart.h"
#include "app/viewer/uViewerDataTable.h"
#include "core/uApplicationSettings.h"
#include "core/uLangText.h"
#include "core/ucQuvDlg.h"
#include "export/wizard/uExportProgress.h"
#include "gui/ubGUIApplication.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>
#include <QLineSeries>
#include <QMenu>
#include <QPainter>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTreeView>

namespace quv {

namespace {

constexpr int kMarkerRadius = 6;

// Every caller in these tools tests the result for null before storing, so each tool still does
// its work on screen when there are no settings to write to.
TApplicationSettings* settings()
{
    return AppSettings.get();
}

// A fixed list as the editor of a grid cell: the number formats, or the palette with swatches.
class TGridListDelegate final : public QStyledItemDelegate {
public:
    TGridListDelegate(QObject* parent, bool colours) : QStyledItemDelegate(parent), FColours(colours) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* box = new QComboBox(parent);
        if (FColours) {
            for (const TPaletteColor& c : ViewerPalette()) {
                QPixmap swatch(12, 12);
                swatch.fill(c.Color);
                box->addItem(QIcon(swatch), QString::fromLatin1(c.Name));
            }
        } else {
            box->addItems(ViewerNumberFormats());
        }
        // A choice is taken at once, as the grid's lists do.
        QObject::connect(box, &QComboBox::activated, box, [this, box] {
            // The method is const but the two signals are not, hence the casts. The commit has to
            // come first: once the editor is closed there is no choice left to take over.
            Q_EMIT const_cast<TGridListDelegate*>(this)->commitData(box);
            Q_EMIT const_cast<TGridListDelegate*>(this)->closeEditor(box);
        });
        return box;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* box = static_cast<QComboBox*>(editor);
        // findText gives -1 for a cell text that is not in the list; raised to 0, the editor then
        // opens on the first entry instead of an empty box.
        box->setCurrentIndex(std::max(0, box->findText(index.data().toString())));
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        const QString text = static_cast<QComboBox*>(editor)->currentText();
        // The colour goes into the decoration role before the name goes into the display role, so
        // a handler of the text change already finds the new colour. qgTableSeriesEditValueChanged
        // reads the colour from that role, not from the name.
        if (FColours)
            for (const TPaletteColor& c : ViewerPalette())
                if (text == QLatin1String(c.Name))
                    model->setData(index, c.Color, Qt::DecorationRole);
        model->setData(index, text, Qt::DisplayRole);
    }

private:
    bool FColours;
};

} // namespace

// ---- chart or table

void TViewViewer::btnChartClick()
{
    // The table's header keeps a record per row: it holds the values only while it is shown.
    FDataTableModel->setSources(nullptr, QString());
    // The member can still be null here, so it is tested; the way to the table goes through
    // ChartDataGrid() instead.
    if (FChartDataGrid)
        FChartDataGrid->hide();
    FSplitter->show();
    // The legend comes back only if its button is still checked, so a legend switched off before
    // the visit to the table stays off.
    FGrid->setVisible(btnShowLegend->isChecked());
    FPnlChart->show();
    btnCursorVisible->setEnabled(true);
    btnShowLegend->setEnabled(true);
}

void TViewViewer::btnShowGridClick()
{
    // The model gets the address of the chart's own source list, and btnChartClick takes it back
    // by passing null. It is set before the table is shown, so the first paint has its rows. The
    // cursor and legend buttons go off because both act on the splitter, which is hidden as a
    // whole.
    FDataTableModel->setSources(&FChartMain->Sources(), LoadLangText(ltDateTime_60001));
    ChartDataGrid()->show();
    FSplitter->hide();
    btnCursorVisible->setEnabled(false);
    btnShowLegend->setEnabled(false);
}

// ---- channel grid as legend

void TViewViewer::btnShowLegendClick()
{
    const bool shown = btnShowLegend->isChecked();
    FGrid->setVisible(shown);
    if (auto* s = settings())
        s->setChartLegendShow(shown);
}

// The list editors for format and colour are installed on the first call, whichever column it is
// for; one test covers both since they are set together. A view does not own its delegates, so
// FGrid is made their parent and deletes them.
void TViewViewer::setColumnShown(TGridColumn column, bool shown)
{
    FGrid->setColumnHidden(column, !shown);
    if (!FGrid->itemDelegateForColumn(tcChannelFormat)) {
        FGrid->setItemDelegateForColumn(tcChannelFormat, new TGridListDelegate(FGrid, false));
        FGrid->setItemDelegateForColumn(tcChannelColor, new TGridListDelegate(FGrid, true));
    }
}

// A tool button shows or hides its grid column and stores what it shows.
void TViewViewer::legendToolClick(QAction* button, TGridColumn column, void (TApplicationSettings::*store)(bool))
{
    setColumnShown(column, button->isChecked());
    if (auto* s = settings())
        (s->*store)(button->isChecked());
}

void TViewViewer::btnLegendToolsVisibilityClick()
{
    legendToolClick(btnLegendToolsVisibility, tcChannelVisible, &TApplicationSettings::setChartLegendColVisibility);
}

void TViewViewer::btnLegendToolsMonitorClick()
{
    legendToolClick(btnLegendToolsMonitor, tcChannelMonitor, &TApplicationSettings::setChartLegendColMonitor);
}

void TViewViewer::btnLegendToolsFormatClick()
{
    legendToolClick(btnLegendToolsFormat, tcChannelFormat, &TApplicationSettings::setChartLegendColFormat);
}

void TViewViewer::btnLegendToolsColorClick()
{
    legendToolClick(btnLegendToolsColor, tcChannelColor, &TApplicationSettings::setChartLegendColColor);
}

// 0 right, 1 left, 2 top, 3 bottom.
void TViewViewer::dockGrid(int position)
{
    // Position 2 (top) gives a vertical splitter with the grid at index 0 and the chart at index
    // 1. The stretch factors follow the same choice: the chart's index gets 1 and the grid's gets
    // 0, so extra room goes to the chart.
    FGridPosition = position;
    const bool vertical = position >= 2;
    FSplitter->setOrientation(vertical ? Qt::Vertical : Qt::Horizontal);
    const bool gridFirst = position == 1 || position == 2;
    // Inserting a widget the splitter already holds moves it, so the same call serves first
    // docking and every later change of side.
    FSplitter->insertWidget(gridFirst ? 0 : 1, FGrid);
    FSplitter->setStretchFactor(gridFirst ? 1 : 0, 1);
    FSplitter->setStretchFactor(gridFirst ? 0 : 1, 0);
    if (vertical) {
        FGrid->setMinimumWidth(0);
        FitGridHeight(FGrid, 3);
    } else {
        // Any height limit left from a dock at the top or bottom is lifted, or the grid could not
        // fill the height at the side.
        FGrid->setMinimumHeight(0);
        FGrid->setMaximumHeight(QWIDGETSIZE_MAX);
        // Before the first layout the splitter has no width, so 1600 is assumed: the grid gets 629
        // and the chart 971. The floor of 0 keeps a splitter narrower than 629 from asking for a
        // negative size.
        const int total = FSplitter->width() > 0 ? FSplitter->width() : 1600;
        FSplitter->setSizes(gridFirst ? QList<int>{629, std::max(0, total - 629)}
                                      : QList<int>{std::max(0, total - 629), 629});
    }
    if (auto* s = settings())
        s->setChartLegendPos(position);
}

void TViewViewer::btnLegendPositionRightClick() { dockGrid(0); }
void TViewViewer::btnLegendPositionLeftClick() { dockGrid(1); }
void TViewViewer::btnLegendPositionTopClick() { dockGrid(2); }
void TViewViewer::btnLegendPositionBottomClick() { dockGrid(3); }

void TViewViewer::splChannelSettingsMoved()
{
    if (auto* s = settings())
        s->setChartLegendWidth(FGrid->width());
}

// ---- edits in the grid

// The grid row carries the number of its sensor list, so the edit and the strip label it
// updates always belong to the same list, also when two lists have the same name.
TQuvViewerSensor* TViewViewer::FindSensor(std::int32_t listID, int position) const
{
    TViewerSensorList* list = FindLoggerIndex(listID);
    if (!list || position < 0 || position >= list->Count())
        return nullptr;
    return list->Sensor(position);
}

// The result is borrowed from the global list's owning pointer: use it at once and do not keep it
// beyond the life of that list entry.
TViewerSensorList* TViewViewer::FindLoggerIndex(std::int32_t listID) const
{
    for (const auto& list : ViewerLoggerList())
        if (list->ID == listID)
            return list.get();
    return nullptr;
}

void TViewViewer::qgTableSeriesEditValueChanged(QStandardItem* item)
{
    // Top-level rows are the groups and have no parent item; their changes are not channel edits
    // and end here.
    if (!item || !item->parent())
        return;
    const std::int32_t listID = item->data(ListIDRole).toInt();
    // The list number is read from the edited cell itself, but the position from the ID cell of
    // the same row. Each cell that can be edited must therefore carry ListIDRole.
    const int position = item->parent()->child(item->row(), tcChannelID)->data(Qt::DisplayRole).toInt();
    TQuvViewerSensor* sensor = FindSensor(listID, position);
    if (!sensor)
        return;
    switch (item->column()) {
    case tcChannelFormat:
        sensor->NumberFormat = item->text();
        break;
    case tcChannelVisible:
        // Redraw keeps the present ranges. The Y range is fitted to the shown series again at the
        // next AutoScale or, while it is automatic, at the next DataChanged.
        sensor->Shown = item->checkState() == Qt::Checked;
        FGrid->clearFocus();
        FChartMain->Redraw();
        break;
    case tcChannelMonitor:
        if (sensor->MonitorFrame)
            item->checkState() == Qt::Checked ? sensor->MonitorFrame->cxButton1Click()
                                              : sensor->MonitorFrame->closeDock();
        break;
    case tcChannelColor: {
        // A colour edit reaches this handler through the decoration role; a cell without a valid
        // colour there leaves the line as it is.
        const QColor colour = item->data(Qt::DecorationRole).value<QColor>();
        if (sensor->LineSeries && colour.isValid()) {
            sensor->LineSeries->setColor(colour);
            FChartMain->Redraw();
        }
        break;
    }
    default:
        return;
    }
    // Reached for the four columns handled above, since the default case returns. The strip label
    // is refreshed after the sensor has changed, so it can pick up the new state.
    if (TViewerSensorList* list = FindLoggerIndex(listID); list && list->CursorValues)
        list->CursorValues->UpdateChannel(position);
}

// ---- cursor

void TViewViewer::btnCursorVisibleClick()
{
    // Switching the cursor off also takes the value strips away, as they show values at the
    // cursor. Switching it on again just enables their button; the user has to check it anew. The
    // one setting stored here is that of the cursor itself.
    const bool active = btnCursorVisible->isChecked();
    FChartMain->setCursorActive(active);
    if (!active) {
        btnCursorValueDisplay->setChecked(false);
        FPnlCursorValues->hide();
    }
    btnCursorValueDisplay->setEnabled(active);
    FChartMain->update();
    if (auto* s = settings())
        s->setChartCursorShow(active);
}

void TViewViewer::btnCursorValueDisplayClick()
{
    FPnlCursorValues->setVisible(btnCursorValueDisplay->isChecked());
    if (auto* s = settings())
        s->setChartCursorValues(btnCursorValueDisplay->isChecked());
}

void TViewViewer::btnCursorFollowsMouseClick()
{
    FChartMain->setFollowMouse(btnCursorFollowsMouse->isChecked());
    if (auto* s = settings())
        s->setChartCursorFollowMouse(btnCursorFollowsMouse->isChecked());
}

// The markers sit on raw points: the cursor's point of every shown series, and its value in the
// strip of the series' list.
void TViewViewer::ChartMainAfterDraw(QPainter& canvas)
{
    if (!FChartMain->CursorActive() || !FChartMain->isVisible() || ViewerLoggerList().empty())
        return;
    canvas.setRenderHint(QPainter::Antialiasing, true);
    for (const auto& list : ViewerLoggerList()) {
        // The cursor is a position on the chart's axis, and each list converts it into its own
        // time, so it is worked out once per list and not once for all.
        const std::int64_t cursor = list->TimeOfChartX(FChartMain->CursorX());
        for (int i = 0; i < list->Count(); ++i) {
            TQuvViewerSensor* sensor = list->Sensor(i);
            std::int64_t first = 0, last = 0;
            if (!sensor->Shown)
                continue;
            // A hidden series was passed over before this test, with its strip value left alone; a
            // shown one with no point in view has its value cleared, so no stale number stays
            // beside the chart.
            if (!FChartMain->DisplayedRange({list.get(), sensor}, first, last)) {
                // No point of it on screen: no marker, and no value in the strip.
                if (list->CursorValues)
                    list->CursorValues->ClearChannelValue(i);
                continue;
            }
            // The result indexes the sensor's full point buffer and not the thinned line that is
            // drawn, so marker and strip show a measured value even where thinning left that point
            // out.
            const std::int64_t k = CursorPointIndex(sensor->Points, first, last, cursor);
            const QPointF at = FChartMain->MapToPosition(
                {list->ChartX(sensor->Points.time(k)), double(sensor->Points.value(k))});
            canvas.setPen(QPen(Qt::black, 1));
            canvas.setBrush(sensor->LineSeries ? sensor->LineSeries->color() : QColor(Qt::black));
            canvas.drawEllipse(at, kMarkerRadius, kMarkerRadius);
            if (list->CursorValues)
                list->CursorValues->UpdateChannelValue(i, k);
        }
        // Once per list, after all its channels have their new texts.
        if (list->CursorValues)
            list->CursorValues->UpdateFrameSize();
    }
    canvas.setBrush(Qt::white);
}

// ---- zoom

void TViewViewer::btnZoomResetClick()
{
    FChartMain->AutoScale();
}

bool TViewViewer::ChartMainMouseWheel(const QPointF& position, int delta)
{
    // Only the horizontal position counts, so the wheel also works above the plot and over the
    // time labels below it. False tells the caller that the wheel was not used.
    const QRectF plot = FChartMain->PlotArea();
    if (position.x() < plot.left() || position.x() > plot.right())
        return false;
    const double anchor = FChartMain->MapToValue(position).x();
    // This fixes the X range but adds nothing to the zoom history, so ZoomBack does not step
    // through wheel turns.
    FChartMain->setRangeX(WheelZoom(FChartMain->RangeX(), anchor, delta));
    return true;
}

// ---- exports

void TViewViewer::btnExportClipboardClick()
{
    // Picture renders without the cursor line and the markers, which are painted on the widget and
    // not into the image.
    QGuiApplication::clipboard()->setImage(FChartMain->Picture(true).toImage());
}

void TViewViewer::btnExportFileClick()
{
    // Live data has one export format, so there is no menu to choose from.
    if (FIsRealTime) {
        btnExportQUVClick();
        return;
    }
    pmExportFile->popup(QCursor::pos());
}

void TViewViewer::btnExportCSVClick()
{
    ExportVisibleChannels(qefCSV, LoadLangText(ltExportVisibleChannelsToCSV_59982));
}

void TViewViewer::btnExportXLSClick()
{
    ExportVisibleChannels(qefXLSX, LoadLangText(ltExportVisibleChannelsToXLSX));
}

// Both file formats share this path. The time range comes from the chart's axis and the channels
// from the grid's check marks, so an export follows the present zoom and legend, also while the
// table is shown.
void TViewViewer::ExportVisibleChannels(TQuvExportFormat format, const QString& dialogTitle)
{
    TExportCommand job;
    job.Format = format;
    job.DialogTitle = dialogTitle;
    job.ProposedName = FirstVisibleFileName();
    // The visible time range: the instants at the axis' ends.
    job.Start = ChartInstant(FChartMain->RangeX().min);
    job.End = ChartInstant(FChartMain->RangeX().max);
    AddVisibleChannelsToJob(job);
    RunExportCommand(this, job);
}

namespace {
// Calls visit(file path, channel name) for each channel row whose visibility is not switched off.
template <class Visit>
void forEachVisibleRow(const QStandardItemModel& grid, Visit visit)
{
    for (int g = 0; g < grid.rowCount(); ++g) {
        const QStandardItem* group = grid.item(g, TViewViewer::tcChannelID);
        for (int r = 0; r < group->rowCount(); ++r) {
            const QStandardItem* visible = group->child(r, TViewViewer::tcChannelVisible);
            // Only an explicit uncheck leaves a channel out: a row with no visibility cell, or one
            // that cannot be checked, counts as visible.
            if (visible && visible->isCheckable() && visible->checkState() == Qt::Unchecked)
                continue;
            const QStandardItem* file = group->child(r, TViewViewer::tcName);
            const QStandardItem* channel = group->child(r, TViewViewer::tcChannelName);
            // A missing cell is passed on as an empty string, so each visible row gives exactly
            // one call.
            visit(file ? file->text() : QString(), channel ? channel->text() : QString());
        }
    }
}
} // namespace

QString TViewViewer::FirstVisibleFileName() const
{
    // One entry per visible channel, so a file with three visible channels appears three times in
    // the list.
    QStringList paths;
    forEachVisibleRow(*FGridModel, [&](const QString& path, const QString&) { paths << path; });
    return ExportProposedName(paths);
}

void TViewViewer::AddVisibleChannelsToJob(TExportCommand& job) const
{
    // The collector gets one path and channel pair per visible row, and its result replaces
    // whatever the job held in Files.
    TExportFileCollector files;
    forEachVisibleRow(*FGridModel, [&](const QString& path, const QString& channel) { files.add(path, channel); });
    job.Files = files.files();
}

} // namespace quv
