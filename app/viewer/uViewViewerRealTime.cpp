// The viewer's real-time mode: live channels of connected loggers, refreshed through their
// controllers' order queues, and the recording export of what the chart holds.
#include "app/viewer/uViewViewer.h"

#include "app/viewer/uFrameChannelMonitor.h"
#include "app/viewer/uFrameViewerLoggerValues.h"
#include "app/viewer/uViewerChart.h"
#include "app/viewer/uViewerDataTable.h"
#include "app/viewer/uViewerRTQuvExportThread.h"
#include "app/viewer/ucViewerFormat.h"
#include "comm/ubQuvPorts.h"
#include "control/ubController.h"
#include "core/uLangText.h"
#include "core/ubQUVChannel.h"
#include "core/ubQuvID.h"
#include "core/ucFiles.h"
#include "core/ucQuvDateTime.h"
#include "core/ucQuvDlg.h"
#include "core/ucQuvReg.h"
#include "gui/uFrameLoadingOverlay.h"
#include "gui/ubGUIApplication.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineSeries>
#include <QScreen>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTimer>
#include <QTreeView>
#include <climits>
#include <utility>

namespace quv {

namespace {

constexpr int kEventsEveryPoints = 250;
// A refresh still running after this long means the logger has stopped answering: the link
// retries a silent logger until it answers again, so such an order never fails by itself.
constexpr std::int64_t kNoAnswerNs = 10'000'000'000;

int capped(std::int64_t count)
{
    return static_cast<int>(std::clamp<std::int64_t>(count, 0, INT_MAX));
}

// A logger of the two supported families (the known-class table lists the others).
bool servesLiveValues(const TController& controller)
{
    return !IsKnownClass(controller.QuvPort().id_class) && controller.QUV();
}

int selectedChannels(const TController& controller)
{
    int count = 0;
    const TChannelListQUV& channels = controller.QUV()->Channels();
    for (int i = 0; i < channels.Count(); ++i)
        count += channels[i].RTSelected ? 1 : 0;
    return count;
}

void showStatusText(const QString& text)
{
    if (TBaseGUIApplication* app = GUIApplication())
        app->showStatus(0, text);
}

// The screen's frame time: the live chart is redrawn at most this often.
int frameMs()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double rate = screen ? screen->refreshRate() : 60.0;
    return std::max(8, static_cast<int>(1000.0 / (rate > 1 ? rate : 60.0)));
}

// A point taking part in the export: its series exists, is shown and holds points.
bool takesPart(const TQuvViewerSensor& sensor)
{
    return sensor.LineSeries && sensor.Shown && !sensor.Points.empty();
}

// A removed logger takes part too: what the chart shows can be saved.
bool takesPart(const TViewerSensorList& list)
{
    if (!list.IsRealTime())
        return false;
    return std::any_of(list.Sensors.begin(), list.Sensors.end(), [](const auto& s) { return takesPart(*s); });
}

std::int64_t systemNowNs2000()
{
    return QDateTimeToNs2000(QDateTime::currentDateTimeUtc());
}

} // namespace

void TViewViewer::setClock(TViewerClock clock)
{
    FClock = std::move(clock);
}

std::int64_t TViewViewer::Now() const
{
    return FClock ? FClock() : systemNowNs2000();
}

// ---- set-up

void TViewViewer::InitializeRT()
{
    int count = 0;
    TControllerList& controllers = ControllerList();
    for (int i = 0; i < controllers.Count(); ++i)
        if (const TController* c = controllers.getItem(i); servesLiveValues(*c))
            count += selectedChannels(*c);
    if (count < 1) {
        showStatusText(LoadLangText(ltNoChannelsWereSelectedForRT_60007));
        return;
    }

    SetRealTimeMode();
    const IViewerOperationSessionPtr session = NewOperationSession();
    FActiveRealtimeInitSession = session;
    ShowBusyOverlay(vbmRealtimeInit, LoadLangText(ltLoadingRealTimeView_60005) + QStringLiteral("..."), true);
    if (TBaseGUIApplication* app = GUIApplication())
        app->activateView(this);
    FLoadingOverlay->SetMax(count);
    ClearChart();

    for (int i = 0; i < controllers.Count() && !session->IsCancelled(); ++i) {
        TController* c = controllers.getItem(i);
        if (!servesLiveValues(*c) || selectedChannels(*c) < 1)
            continue;
        auto created = std::make_unique<TViewerSensorList>(nullptr);
        created->ID = ViewerLoggerList().Count();
        created->ControllerID = c->ControllerID();
        created->Name = QStringLiteral("SN: %1").arg(c->QuvPort().id_sn);
        keepIdentity(*created, *c);
        TViewerSensorList& list = *ViewerLoggerList().add(std::move(created));
        TChannelListQUV& channels = c->QUV()->Channels();
        for (int k = 0; k < channels.Count(); ++k) {
            if (!channels[k].RTSelected)
                continue;
            if (session->IsCancelled())
                break;
            // Through the copies, so that a refresh under way does not bring the tick back.
            c->Copies().editLive([k](TQUV& live) {
                if (k < live.Channels().Count())
                    live.Channels()[k].RTSelected = false;
            });
            AddRealTimeSensor(list, channels[k], k);
            UpdateBusyProgress(FLoadingOverlay->GetProgress() + 1, FLoadingOverlay->GetMax(), {});
            QCoreApplication::processEvents();
            // A dialog or the removal timer may have changed the controllers meanwhile.
            if (ControllerList().findID(list.ControllerID) < 0)
                break;
        }
        list.CursorValues = new TFrameViewerLoggerValues(FCursorStrips, &list);
    }

    FActiveRealtimeInitSession.reset();
    if (session->IsCancelled()) {
        clearUnreachedRTFlags();
        ClearChart();
        EndBusy();
        if (TBaseGUIApplication* app = GUIApplication())
            app->activatePreviousView();
        return;
    }
    ArrangeChannelGrid();
    refreshChartSources();
    updateView(viewUPDATE);
}

// A cancelled set-up leaves no channel ticked that a later live view would show unasked.
void TViewViewer::clearUnreachedRTFlags()
{
    TControllerList& controllers = ControllerList();
    for (int i = 0; i < controllers.Count(); ++i) {
        // Through the copies, under their lock, like the set-up that ticked them.
        controllers.getItem(i)->Copies().editLive([](TQUV& live) {
            TChannelListQUV& channels = live.Channels();
            for (int k = 0; k < channels.Count(); ++k)
                channels[k].RTSelected = false;
        });
    }
}

void TViewViewer::AddRealTimeSensor(TViewerSensorList& list, TChannelQUV& channel, int channelIndex)
{
    TController* controller = LiveController(list);
    auto sensor = std::make_unique<TQuvViewerSensor>();
    sensor->ChannelID = channelIndex;
    sensor->Name = channel.getName();
    sensor->ValueUnit = channel.GetUnit();
    auto* series = new QLineSeries;
    const std::uint32_t sn = controller ? controller->QuvPort().id_sn : 0;
    series->setName(QStringLiteral("SN%1-%2").arg(sn).arg(sensor->Name));
    sensor->LineSeries = series;
    // Equal channel names of different loggers share one group.
    list.SeriesGroup = sensor->Name;
    sensor->MonitorFrame = TFrameChannelMonitor::create(this, controller, &channel, flpRTSensors);
    TQuvViewerSensor* added = list.add(std::move(sensor));
    AddChannelRow(*added, list, list.Count() - 1);
}

// ---- refresh

// The live-value cell of a channel row, found by its list and its row number.
QStandardItem* TViewViewer::RTValueCell(std::int32_t listID, int gridIndex) const
{
    int before = 0;
    for (int r = 0; r < FGridModel->rowCount(); ++r) {
        QStandardItem* group = FGridModel->item(r, tcChannelID);
        if (group->data(ListIDRole).toInt() == listID) {
            const int row = gridIndex - before;
            return row >= 0 && row < group->rowCount() ? group->child(row, tcChannelRTValue) : nullptr;
        }
        before += group->rowCount();
    }
    return nullptr;
}

TController* TViewViewer::LiveController(TViewerSensorList& list)
{
    if (!list.IsRealTime() || list.ControllerGone)
        return nullptr;
    const int index = ControllerList().findID(list.ControllerID);
    if (index < 0) {
        markGone(list);
        return nullptr;
    }
    return ControllerList().getItem(index);
}

// What the recording export writes of the logger, kept for when its controller has gone.
void TViewViewer::keepIdentity(TViewerSensorList& list, const TController& controller)
{
    list.QuvName = controller.getDeviceName();
    list.QuvModel = controller.getDisplayName();
    list.QuvSN = controller.QUV() ? controller.QUV()->SN : 0;
}

// The logger was removed: its points stay and can be exported, it is no longer refreshed.
void TViewViewer::markGone(TViewerSensorList& list)
{
    markLive(list, TViewerSensorList::TLiveMark::Disconnected);
    list.ControllerGone = true;
}

// A logger that is silent or whose port has gone adds no point; its row says so until it answers
// again, and each tick that finds it so names it in the status line (the other loggers'
// refreshes go on and overwrite it). A logger busy with an order the user started is only marked
// busy on its row: its refresh waits behind that order.
void TViewViewer::markLive(TViewerSensorList& list, TViewerSensorList::TLiveMark mark)
{
    const QString text = liveMarkText(mark);
    if (mark != TViewerSensorList::TLiveMark::None && mark != TViewerSensorList::TLiveMark::Busy)
        showStatusText(list.Name + QStringLiteral(": ") + text);
    if (list.Mark == mark)
        return;
    const bool ended = list.LineEnded();
    list.Mark = mark;
    markGroupRow(list, text);
    if (list.LineEnded() != ended) {
        FLiveEndsChanged = true;
        scheduleLiveRedraw();
    }
}

QString TViewViewer::liveMarkText(TViewerSensorList::TLiveMark mark)
{
    switch (mark) {
    case TViewerSensorList::TLiveMark::None:
        return {};
    case TViewerSensorList::TLiveMark::Busy:
        return LoadLangText(ltLoggerBusy_60062);
    case TViewerSensorList::TLiveMark::NotAnswering:
        return LoadLangText(ltLoggerNotAnswering_2000);
    case TViewerSensorList::TLiveMark::Disconnected:
        return LoadLangText(ltLoggerDisconnected_60060);
    }
    return {};
}

// The logger's group row: its name grey and its state in the latest-value column, which widens
// to show the state whole; or as it was without one.
void TViewViewer::markGroupRow(const TViewerSensorList& list, const QString& state)
{
    for (int r = 0; r < FGridModel->rowCount(); ++r) {
        if (FGridModel->item(r, tcChannelID)->data(ListIDRole).toInt() != list.ID)
            continue;
        QStandardItem* name = FGridModel->item(r, tcChannelName);
        QStandardItem* value = FGridModel->item(r, tcChannelRTValue);
        FFillingGrid = true;
        if (state.isEmpty())
            name->setData(QVariant(), Qt::ForegroundRole);
        else
            name->setForeground(QColor(Qt::gray));
        value->setText(state);
        value->setForeground(QColor(Qt::gray));
        FFillingGrid = false;
    }
    if (state.isEmpty())
        return;
    QStyleOptionViewItem option;
    option.initFrom(FGrid);
    option.text = state;
    option.features = QStyleOptionViewItem::HasDisplay;
    const int needed = FGrid->style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), FGrid).width();
    if (FGrid->columnWidth(tcChannelRTValue) < needed)
        FGrid->setColumnWidth(tcChannelRTValue, needed);
}

// A refresh still waiting behind an order of the user's (a readout, a setup) is not silence; the
// tiles' short state refresh is no such order.
bool TViewViewer::busyWithUserOrder(const TController& controller)
{
    const TOrder order = controller.Order();
    return controller.isOrderBusy() && order != orderUpdateSensorData && order != orderUpdateSensorDataWait &&
           order != orderUpdateLoggerState;
}

void TViewViewer::timRTRefreshTimer()
{
    using Mark = TViewerSensorList::TLiveMark;
    const TOrder order = FIntervals->currentIndex() == 0 ? orderUpdateSensorData : orderUpdateSensorDataWait;
    const std::int64_t now = Now();
    for (const auto& list : ViewerLoggerList()) {
        TController* c = LiveController(*list);
        if (!c)
            continue;
        // No order for a port that has gone: it could only fail, and it would keep the
        // controller from being removed.
        if (!c->ActivePort()) {
            list->RefreshSince = -1;
            markLive(*list, Mark::Disconnected);
            continue;
        }
        if (busyWithUserOrder(*c)) {
            list->RefreshSince = -1;
            markLive(*list, Mark::Busy);
        } else if (list->RefreshSince < 0) {
            list->RefreshSince = now;
        } else if (now - list->RefreshSince >= kNoAnswerNs) {
            markLive(*list, Mark::NotAnswering);
        }
        c->startOrder(order, Handle());
    }
}

void TViewViewer::btnRTSettingsRefreshClick()
{
    timRTRefreshTimer();
}

void TViewViewer::orderFinished(TBaseController* controller, TOrder order, bool aborted, std::uint16_t code)
{
    if (!controller || (order != orderUpdateSensorData && order != orderUpdateSensorDataWait))
        return;
    // A failed refresh adds nothing: the logger did not answer, or its port has gone.
    using Mark = TViewerSensorList::TLiveMark;
    const auto* c = static_cast<const TController*>(controller);
    const Mark mark = !aborted ? Mark::None : c->ActivePort() ? Mark::NotAnswering : Mark::Disconnected;
    for (const auto& list : ViewerLoggerList()) {
        if (list->ControllerID != controller->ControllerID() || list->ControllerGone)
            continue;
        list->RefreshSince = -1;
        markLive(*list, mark);
    }
    if (aborted)
        return;
    AppendValues(controller->ControllerID());
    showStatusText(LoadLangText(ltUpdatedRTForController_60008) + QStringLiteral(":") +
                   QString::number(controller->ControllerID()));
}

void TViewViewer::AppendValues(std::int32_t controllerID)
{
    const std::int64_t now = Now();
    for (const auto& list : ViewerLoggerList()) {
        if (list->ControllerID != controllerID)
            continue;
        TController* c = LiveController(*list);
        // A copy taken under the lock: the next refresh may already be writing the live copy.
        const std::unique_ptr<TQUV> live = c ? c->Copies().liveSnapshot() : nullptr;
        if (!live)
            continue;
        const TChannelListQUV& channels = live->Channels();
        for (const auto& sensor : list->Sensors) {
            if (sensor->ChannelID < 0 || sensor->ChannelID >= channels.Count())
                continue;
            TChannelQUV& channel = channels[sensor->ChannelID];
            sensor->Points.append(now, channel.fValue);
            if (sensor->MonitorFrame)
                sensor->MonitorFrame->UpdateMonitor(&channel);
            if (QStandardItem* cell = RTValueCell(list->ID, sensor->GridIndex))
                cell->setText(FormatFloat(sensor->NumberFormat, channel.fValue) + QLatin1Char(' ') + channel.GetUnit());
        }
    }
    scheduleLiveRedraw();
}

// Points arrive at the sample rate; the chart follows at most at the screen's.
void TViewViewer::scheduleLiveRedraw()
{
    if (FLiveRedrawPending)
        return;
    FLiveRedrawPending = true;
    QTimer::singleShot(frameMs(), this, [this] { FlushLiveRedraw(); });
}

void TViewViewer::FlushLiveRedraw()
{
    if (!FLiveRedrawPending)
        return;
    FLiveRedrawPending = false;
    ++FLiveRedraws;
    if (FChartDataGrid && FChartDataGrid->isVisible())
        FDataTableModel->pointsAdded();
    FChartMain->DataChanged();
    // A line that stopped or goes on again changes its end mark: drawn anew.
    if (std::exchange(FLiveEndsChanged, false))
        FChartMain->Redraw();
}

// ---- recording export

void TViewViewer::btnExportQUVClick()
{
    if (!FIsRealTime || FActiveExportSession)
        return;
    auto snapshot = std::make_unique<TViewerRTExportSnapshot>();
    FRealtimeRefreshWasEnabled = timRTRefresh->isActive();
    const IViewerOperationSessionPtr session = NewOperationSession();
    FActiveExportSession = session;
    const auto endSnapshot = [this] {
        if (FViewerBusyMode != vbmNone)
            EndBusy();
        RestoreRealtimeRefresh();
        FActiveExportSession.reset();
    };
    try {
        buildSnapshot(*snapshot);
    } catch (const std::exception& error) {
        endSnapshot();
        QuvDlg().ShowErrMsg(LoadLangText(ltExportToTheQRECFileFailed_59956) + QLatin1Char(' ') +
                            QString::fromUtf8(error.what()));
        return;
    }
    if (session->IsCancelled()) {
        endSnapshot();
        FPnlChart->show();
        return;
    }
    if (!snapshot->Files.empty()) {
        startExportThread(std::move(snapshot));
        return;
    }
    FActiveExportSession.reset();
    QuvDlg().ShowWrnMsg(LoadLangText(ltExportOfTheDisplayedLive_59954));
}

bool TViewViewer::buildSnapshot(TViewerRTExportSnapshot& snapshot)
{
    const IViewerOperationSessionPtr session = FActiveExportSession;
    std::vector<TViewerSensorList*> lists;
    QStringList chosen;
    std::int64_t total = 0;
    for (const auto& list : ViewerLoggerList()) {
        if (!takesPart(*list))
            continue;
        if (TController* c = LiveController(*list))
            keepIdentity(*list, *c);
        QString file;
        if (!askTargetFile(*list, chosen, file)) {
            session->Cancel();
            snapshot.Files.clear();
            return false;
        }
        chosen << file;
        TViewerRTExportFileSnapshot entry;
        entry.FileName = file;
        entry.QuvName = list->QuvName;
        entry.QuvModel = list->QuvModel;
        entry.QuvSN = QString::number(list->QuvSN);
        snapshot.Files.push_back(std::move(entry));
        lists.push_back(list.get());
        for (const auto& sensor : list->Sensors)
            if (takesPart(*sensor))
                total += sensor->Points.size();
    }
    if (snapshot.Files.empty())
        return true;

    timRTRefresh->stop();
    ShowBusyOverlay(vbmRealtimeExportSnapshot, LoadLangText(ltPreparingQRECFileExport_59952) + QStringLiteral("..."),
                    true);
    FLoadingOverlay->SetMax(capped(total));
    int step = 0;
    for (size_t n = 0; n < lists.size(); ++n) {
        for (const auto& sensor : lists[n]->Sensors) {
            if (!takesPart(*sensor))
                continue;
            if (session->IsCancelled())
                return false;
            TViewerRTExportChannelSnapshot channel;
            channel.ChannelID = sensor->ChannelID;
            channel.Name = sensor->Name;
            channel.ValueUnit = sensor->ValueUnit;
            channel.Points.reserve(static_cast<size_t>(sensor->Points.size()));
            // The points keep the UTC time they were taken at: no zone conversion on the way out.
            for (std::int64_t i = 0; i < sensor->Points.size(); ++i) {
                if (session->IsCancelled())
                    return false;
                channel.Points.push_back({sensor->Points.time(i), sensor->Points.value(i)});
                if (FLoadingOverlay)
                    FLoadingOverlay->SetProgress(++step);
                if (i % kEventsEveryPoints == 0)
                    QCoreApplication::processEvents();
            }
            snapshot.Files[n].Channels.push_back(std::move(channel));
            QCoreApplication::processEvents();
        }
    }
    return true;
}

bool TViewViewer::askTargetFile(const TViewerSensorList& list, const QStringList& chosen, QString& file)
{
    std::int64_t earliest = INT64_MAX;
    for (const auto& sensor : list.Sensors)
        if (takesPart(*sensor))
            earliest = std::min(earliest, sensor->Points.time(0));
    const QString proposed =
        earliest != INT64_MAX
            ? SerialTimeFileName(QStringLiteral("SN"), list.QuvSN, QString(), Ns2000ToDateTime(earliest))
            : QStringLiteral("export_")
                  + FormatDateTime(QStringLiteral("yyyymmdd_hhnnss"), UtcToLocal(Ns2000ToDateTime(Now())));
    const QString filter = LoadLangText(ltQRECFiles_59960) + QStringLiteral(" (*.qrec)|*.qrec");
    for (;;) {
        QString name;
        if (!QuvDlg().SaveFile(LoadLangText(ltSaveChartDataAsQRECFile_60015),
                               IncludeTrailingPathDelimiter(RegistryConfig.sRegFileDir) + proposed,
                               QStringLiteral("qrec"), filter, false, name) ||
            name.isEmpty())
            return false;
        if (QFileInfo(name).suffix().isEmpty())
            name += QStringLiteral(".qrec");
        // The overwrite prompt cannot see a file this export has not written yet.
        const QString absolute = QFileInfo(name).absoluteFilePath();
        const bool taken = std::any_of(chosen.begin(), chosen.end(),
                                       [&](const QString& f) { return QFileInfo(f).absoluteFilePath() == absolute; });
        if (!taken) {
            file = name;
            return true;
        }
        QuvDlg().ShowWrnMsg(LoadLangText(ltTargetFileChosenTwice_60061).replace(QStringLiteral("%s"), QFileInfo(name).fileName()));
    }
}

void TViewViewer::startExportThread(std::unique_ptr<TViewerRTExportSnapshot> snapshot)
{
    const QString text = LoadLangText(ltExportingQRECFile_59953) + QStringLiteral("...");
    const int total = capped(snapshot->PointCount());
    ShowBusyOverlay(vbmRealtimeExportWrite, text, true);
    FLoadingOverlay->SetMax(total);
    FExportThreads.push_back(std::make_unique<TViewerRTQuvExportThread>(
        this, FActiveExportSession, std::move(snapshot), text,
        [this](std::int32_t id, int current, int max, const QString& t) { exportProgress(id, current, max, t); },
        [this](std::int32_t id, const QString& error, bool cancelled) { exportFinished(id, error, cancelled); }));
}

void TViewViewer::exportProgress(std::int32_t sessionID, int current, int total, const QString& text)
{
    if (!FActiveExportSession || FActiveExportSession->GetSessionID() != sessionID)
        return;
    FViewerBusyMode = vbmRealtimeExportWrite;
    UpdateBusyProgress(current, total, text);
}

void TViewViewer::exportFinished(std::int32_t sessionID, const QString& error, bool cancelled)
{
    // The thread has sent its last word: free it (this waits for its last instructions).
    std::erase_if(FExportThreads, [sessionID](const auto& t) { return t->SessionID() == sessionID; });
    if (!FActiveExportSession || FActiveExportSession->GetSessionID() != sessionID)
        return;
    EndBusy();
    RestoreRealtimeRefresh();
    FActiveExportSession.reset();
    FPnlChart->show();
    if (cancelled)
        return;
    if (error.isEmpty())
        QuvDlg().ShowInfoMsg(LoadLangText(ltExportToTheQRECFileCompleted_59955));
    else
        QuvDlg().ShowErrMsg(LoadLangText(ltExportToTheQRECFileFailed_59956) + QLatin1Char(' ') + error);
}

} // namespace quv
