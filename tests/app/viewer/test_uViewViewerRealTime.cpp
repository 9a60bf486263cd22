// ctest-label: realtime
// The viewer's live mode with loggers in the controller list (no port: completions are handed to
// the viewer as the order queue would) and an injected clock: channel set-up and its cancel,
// stamped points, a logger removed while shown, and the recording export read back by the
// independent Python reader, with the export thread's progress, cancel and error paths.
#include "support/Shots.h"
#include "support/EventLoop.h"
#include "support/HermeticHome.h"
#include "support/ScopedTimeZone.h"
#include "setup/wizards/SelectionWizardRig.h"
#include "tools/datafile_fixture.h"

#include "app/viewer/uFrameChannelMonitor.h"
#include "app/uGUIApplication.h"
#include "app/uMain.h"
#include "app/viewer/uViewViewer.h"
#include "app/viewer/uViewerChart.h"
#include "app/viewer/uViewerRTQuvExportThread.h"
#include "control/ubController.h"
#include "core/uLangText.h"
#include "core/ucQuvDlg.h"
#include "core/ucQuvReg.h"
#include "gui/uFrameLoadingOverlay.h"
#include "gui/uRibbon.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLineSeries>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QHeaderView>
#include <QScrollBar>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QMenu>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

#include <cmath>

using namespace quv;
using quvtest::spinUntil;

namespace {

// 2025-10-26 00:30 UTC: half an hour before clocks in Berlin go back from 03:00 to 02:00.
constexpr std::int64_t kStartNs = 814'753'800'000'000'000;
constexpr std::int64_t kSecondNs = 1'000'000'000;

TChannelQUV& channel(TController* c, int k)
{
    return c->QUV()->Channels()[k];
}

// The description pairs of a data file's first channel, as Python's reader dumps them.
QJsonObject firstChannelDescription(const QJsonObject& dump)
{
    QJsonObject desc;
    const QJsonObject pairs = dump[QStringLiteral("pairs")].toObject();
    for (auto entry = pairs.begin(); entry != pairs.end(); ++entry)
        if (entry.key().endsWith(QStringLiteral("ChDesc_0")))
            for (const QJsonValue pair : entry->toArray())
                desc[pair.toArray()[0].toString()] = pair.toArray()[1];
    return desc;
}

class LiveViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        RegistryConfig.sRegFileDir = dir.path();
        first = quvtest::addLogger(1001, {}, {true, true});
        second = quvtest::addLogger(1002, {}, {true, true});
        first->setActivePort(true);
        second->setActivePort(true);
        channel(first, 0).Info.sName = QStringLiteral("Temperature");
        channel(second, 0).Info.sName = QStringLiteral("Temperature");
        if (!quvtest::shotFolder().isEmpty())
            SetLanguage(quvtest::shotLanguage());
        main = std::make_unique<TMainForm>();
        main->setGUIApplication(TBaseGUIApplication::create<TGUIApplication>(*main));
        viewer = main->GUIApp()->ViewerView();
        viewer->setClock([this] { return now; });
        main->resize(1500, 900);
    }
    void TearDown() override
    {
        main.reset();
        ControllerList().clear();
    }

    // Ticks the given channels and opens the live view; the refresh timer is switched off so
    // that only the completions the test hands over add points.
    void openLive(std::initializer_list<std::pair<TController*, int>> ticked)
    {
        for (const auto& [c, k] : ticked)
            channel(c, k).RTSelected = true;
        viewer->InitializeRT();
        viewer->Action("swtRTSettingsActive")->setChecked(false);
        spinUntil([] { return false; }, 50);
    }
    // One completed refresh of a logger whose channels read value, value + 1, ...
    void complete(TController* c, float value)
    {
        for (int k = 0; k < c->QUV()->Channels().Count(); ++k)
            channel(c, k).fValue = value + float(k);
        viewer->orderFinished(c, orderUpdateSensorDataWait, false, 0);
    }
    std::vector<QStandardItem*> groups() const
    {
        std::vector<QStandardItem*> rows;
        for (int g = 0; g < viewer->qgTableSeries()->rowCount(); ++g)
            rows.push_back(viewer->qgTableSeries()->item(g, TViewViewer::tcChannelName));
        return rows;
    }
    bool exportEnded() const { return viewer->BusyMode() == vbmNone; }
    // The logger goes as the removal timer lets it go: once its orders (the set-up's first
    // refresh, which fails without a port) have ended.
    static void removeLogger(TController* c)
    {
        ASSERT_TRUE(spinUntil([c] { return !c->isOrderBusy() && c->queuedOrderCount() == 0; }, 20000));
        ControllerList().remove(ControllerList().findID(c->ControllerID()));
    }
    // The chart's pixel at an offset from where a sensor's last point is drawn.
    QColor besideLastPoint(const TViewerSensorList& list, int dx)
    {
        const TQuvViewerSensor& s = *list.Sensor(0);
        const std::int64_t last = s.Points.size() - 1;
        const QPointF at = viewer->ChartMain()->MapToPosition({list.ChartX(s.Points.time(last)), double(s.Points.value(last))});
        return viewer->ChartMain()->grab().toImage().pixelColor(int(std::floor(at.x())) + dx, int(std::floor(at.y())));
    }

    std::int64_t now = kStartNs;
    QTemporaryDir dir;
    TScopedScriptedQuvDlg boxes;
    std::unique_ptr<TMainForm> main;
    TViewViewer* viewer = nullptr;
    TController* first = nullptr;
    TController* second = nullptr;
};

TEST_F(LiveViewTest, NoTickedChannelLeavesTheViewAlone)
{
    viewer->InitializeRT();
    EXPECT_FALSE(viewer->IsRealTime());
    EXPECT_TRUE(ViewerLoggerList().empty());
}

TEST_F(LiveViewTest, TickedChannelsBecomeSeriesGroupedByNameAndTheirFlagsAreConsumed)
{
    openLive({{first, 0}, {first, 1}, {second, 0}});
    ASSERT_TRUE(viewer->IsRealTime());
    ASSERT_EQ(ViewerLoggerList().Count(), 2);
    const TViewerSensorList& a = *ViewerLoggerList().List(0);
    const TViewerSensorList& b = *ViewerLoggerList().List(1);
    EXPECT_EQ(a.Name, QStringLiteral("SN: 1001"));
    EXPECT_EQ(b.Name, QStringLiteral("SN: 1002"));
    ASSERT_EQ(a.Count(), 2);
    ASSERT_EQ(b.Count(), 1);
    EXPECT_EQ(a.Sensor(0)->LineSeries->name(), QStringLiteral("SN1001-Temperature"));
    EXPECT_EQ(b.Sensor(0)->LineSeries->name(), QStringLiteral("SN1002-Temperature"));
    EXPECT_EQ(a.Sensor(1)->ChannelID, 1);
    EXPECT_EQ(b.SeriesGroup, QStringLiteral("Temperature"));  // shared with the first logger's channel 0
    EXPECT_EQ(a.SeriesGroup, a.Sensor(1)->Name);              // the group of its last channel
    ASSERT_EQ(groups().size(), 2u);
    EXPECT_EQ(groups()[0]->text(), QStringLiteral("SN: 1001"));
    EXPECT_EQ(groups()[1]->text(), QStringLiteral("SN: 1002"));
    EXPECT_TRUE(a.Sensor(0)->MonitorFrame);
    for (TController* c : {first, second})
        for (int k = 0; k < 2; ++k)
            EXPECT_FALSE(channel(c, k).RTSelected);
    // Consumed: a second set-up without new ticks changes nothing.
    viewer->InitializeRT();
    EXPECT_EQ(ViewerLoggerList().Count(), 2);
}

TEST_F(LiveViewTest, CancelledSetUpClearsTheFlagsItDidNotReach)
{
    for (TController* c : {first, second})
        for (int k = 0; k < 2; ++k)
            channel(c, k).RTSelected = true;
    // The first pending-message run after the first channel clicks Cancel.
    QTimer::singleShot(0, viewer, [this] {
        if (TFrameLoadingOverlay* overlay = viewer->LoadingOverlay())
            overlay->CancelButton()->click();
    });
    viewer->InitializeRT();
    EXPECT_TRUE(ViewerLoggerList().empty());
    EXPECT_EQ(viewer->BusyMode(), vbmNone);
    for (TController* c : {first, second})
        for (int k = 0; k < 2; ++k)
            EXPECT_FALSE(channel(c, k).RTSelected) << c->QUV()->SN << " channel " << k;
}

TEST_F(LiveViewTest, CompletionsAppendStampedPointsAndARemovedLoggerIsSkipped)
{
    openLive({{first, 0}, {first, 1}, {second, 0}});
    complete(first, 21.5f);
    now += kSecondNs;
    complete(first, 22.25f);
    complete(second, 7.f);
    // Another order's completion, or an aborted refresh, adds nothing.
    viewer->orderFinished(second, orderRecordsList, false, 0);
    viewer->orderFinished(second, orderUpdateSensorData, true, 0);

    const TViewerSensorList& a = *ViewerLoggerList().List(0);
    const TViewerSensorList& b = *ViewerLoggerList().List(1);
    ASSERT_EQ(a.Sensor(0)->Points.size(), 2);
    EXPECT_EQ(a.Sensor(0)->Points.time(0), kStartNs);
    EXPECT_EQ(a.Sensor(0)->Points.time(1), kStartNs + kSecondNs);
    EXPECT_FLOAT_EQ(a.Sensor(1)->Points.value(1), 23.25f);
    ASSERT_EQ(b.Sensor(0)->Points.size(), 1);
    EXPECT_EQ(a.Sensor(0)->MonitorFrame->DisplayText(), QStringLiteral("22.30 °C"));  // three digits
    const QStandardItem* rtCell = viewer->qgTableSeries()->item(0)->child(0, TViewViewer::tcChannelRTValue);
    EXPECT_EQ(rtCell->text(), QStringLiteral("22.25 °C"));
    // Many completions, few redraws: the chart follows at the screen's pace.
    const std::int64_t before = viewer->LiveRedrawCount();
    for (int i = 0; i < 50; ++i)
        complete(first, float(i));
    viewer->FlushLiveRedraw();
    EXPECT_LE(viewer->LiveRedrawCount() - before, 2);

    // The second logger goes (its port was inactive too long); the view skips it from then on.
    removeLogger(second);
    viewer->btnRTSettingsRefreshClick();
    EXPECT_TRUE(b.ControllerGone);
    EXPECT_EQ(viewer->qgTableSeries()->item(1, TViewViewer::tcChannelRTValue)->text(),
              LoadLangText(ltLoggerDisconnected_60060));
    EXPECT_EQ(b.Sensor(0)->Points.size(), 1);  // its points stay
    complete(first, 1.f);                       // the other logger goes on
    EXPECT_EQ(a.Sensor(0)->Points.size(), 53);
}

// Points that fit into the room the time axis leaves on the right are drawn onto the picture as
// it is; one beyond it draws the chart anew. The drawn line is checked at its pixels.
TEST_F(LiveViewTest, NewPointsAreDrawnOntoThePictureWhileTheAxesStay)
{
    main->show();
    openLive({{first, 0}});
    for (int i = 0; i < 100; ++i, now += kSecondNs)
        complete(first, i % 2 ? 10.f : 20.f);  // the value range stays [10, 20]
    viewer->FlushLiveRedraw();
    TViewerChart* chart = viewer->ChartMain();
    const TViewerSensorList& list = *ViewerLoggerList().List(0);
    const TQuvViewerSensor& sensor = *list.Sensor(0);
    const TAxisRange x = chart->RangeX();
    EXPECT_GT(x.max, list.ChartX(now - kSecondNs));  // room on the right
    const auto drawnAt = [&](std::int64_t t, float value) {
        const QPointF at = chart->MapToPosition({list.ChartX(t), double(value)});
        return chart->grab().toImage().pixelColor(int(std::floor(at.x())), int(std::floor(at.y())));
    };
    EXPECT_EQ(drawnAt(now - kSecondNs, 10.f), sensor.LineSeries->color());

    const std::int64_t full = chart->FullRedraws();
    complete(first, 15.f);
    viewer->FlushLiveRedraw();
    EXPECT_EQ(chart->FullRedraws(), full);
    EXPECT_EQ(chart->RangeX(), x);
    EXPECT_EQ(drawnAt(now, 15.f), sensor.LineSeries->color());

    now += 60 * kSecondNs;  // beyond the room
    complete(first, 12.f);
    viewer->FlushLiveRedraw();
    EXPECT_EQ(chart->FullRedraws(), full + 1);
    EXPECT_GT(chart->RangeX().max, x.max);
    EXPECT_EQ(drawnAt(now, 12.f), sensor.LineSeries->color());
}

// A removed logger's line stops with a visible end, and what the chart shows of it can be saved.
TEST_F(LiveViewTest, ARemovedLoggersLineEndsVisiblyAndItsPointsAreExported)
{
    main->show();
    openLive({{first, 0}, {second, 0}});
    for (int i = 0; i < 3; ++i, now += kSecondNs) {
        complete(first, i % 2 ? 0.f : 10.f);
        complete(second, 4.f + float(i));  // ends at 6, inside the value range [0, 10]
    }
    viewer->FlushLiveRedraw();
    const TViewerSensorList& b = *ViewerLoggerList().List(1);
    const QColor colour = b.Sensor(0)->LineSeries->color();
    EXPECT_NE(besideLastPoint(b, 3), colour);

    removeLogger(second);
    viewer->btnRTSettingsRefreshClick();
    viewer->FlushLiveRedraw();
    ASSERT_TRUE(b.ControllerGone);
    EXPECT_EQ(besideLastPoint(b, 3), colour);

    const QString a = dir.filePath(QStringLiteral("a.qrec"));
    const QString gone = dir.filePath(QStringLiteral("gone.qrec"));
    boxes->answerFiles({a});
    boxes->answerFiles({gone});
    viewer->btnExportQUVClick();
    ASSERT_TRUE(spinUntil([this] { return exportEnded(); }, 30000));
    ASSERT_EQ(boxes->fileDialogs.size(), 2u);
    EXPECT_EQ(boxes->fileDialogs[1].proposedName, QStringLiteral("SN1002_20251026_003000"));
    const QJsonObject dump = quvtest::pyDump(gone);
    EXPECT_TRUE(dump[QStringLiteral("testzip")].isNull());
    const QJsonObject desc = firstChannelDescription(dump);
    EXPECT_EQ(desc[QStringLiteral("ChDescQuvSN")].toString(), QStringLiteral("1002"));
    EXPECT_EQ(desc[QStringLiteral("ChDescAmount")].toString(), QStringLiteral("3"));
}

// In live mode the File button is the plain button of the recording export: no menu offers the
// CSV and XLSX exports of data files.
TEST_F(LiveViewTest, TheFileButtonInLiveModeStartsTheRecordingExport)
{
    main->show();
    openLive({{first, 0}});
    complete(first, 1.f);
    QAction* file = viewer->Action("btnExportFile");
    EXPECT_EQ(file->menu(), nullptr);
    QToolButton* button = nullptr;
    for (QToolButton* b : main->GUIApp()->MainTab()->findChildren<QToolButton*>())
        if (b->defaultAction() == file)
            button = b;
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->menu(), nullptr);
    boxes->answerFiles({});  // the save dialog cancelled
    button->click();
    ASSERT_EQ(boxes->fileDialogs.size(), 1u);
    EXPECT_EQ(boxes->fileDialogs[0].title, LoadLangText(ltSaveChartDataAsQRECFile_60015));
    EXPECT_TRUE(boxes->shown.empty());
}

// The table shows the live values as they come, even when it was opened before the first one,
// and its headers name the logger of each column.
TEST_F(LiveViewTest, TheLiveTableGrowsWithTheChartAndNamesTheLoggers)
{
    main->show();
    openLive({{first, 0}, {second, 0}});
    viewer->Action("btnShowGrid")->trigger();
    QAbstractItemModel* table = viewer->ChartDataGrid()->model();
    EXPECT_EQ(table->rowCount(), 0);
    for (int i = 0; i < 3; ++i, now += kSecondNs) {
        complete(first, 20.f + float(i));
        complete(second, 7.5f);
    }
    viewer->FlushLiveRedraw();
    ASSERT_EQ(table->rowCount(), 3);
    ASSERT_EQ(table->columnCount(), 4);
    EXPECT_EQ(table->data(table->index(2, 1)).toString(), QStringLiteral("22"));
    EXPECT_EQ(table->data(table->index(0, 3)).toString(), QStringLiteral("7.5"));
    EXPECT_TRUE(table->headerData(0, Qt::Horizontal).toString().startsWith(QStringLiteral("SN1001-Temperature")));
    EXPECT_TRUE(table->headerData(3, Qt::Horizontal).toString().startsWith(QStringLiteral("SN1002-Temperature")));
}

// The live table paints only its new rows: what the window shows is what a fresh picture of the
// table shows, while the rows still fit and once they have run past its bottom.
TEST_F(LiveViewTest, TheLiveTableOnScreenMatchesAFreshPictureAsItGrows)
{
    main->show();
    openLive({{first, 0}, {second, 0}});
    viewer->Action("btnShowGrid")->trigger();
    QTableView* table = viewer->ChartDataGrid();
    QWidget* cells = table->viewport();
    const int rowsShown = cells->height() / table->verticalHeader()->defaultSectionSize();
    for (const int rows : {3, 5, rowsShown + 4}) {
        SCOPED_TRACE(rows);
        while (table->model()->rowCount() < rows) {
            complete(first, 20.f + float(table->model()->rowCount()));
            complete(second, 7.5f);
            now += kSecondNs;
            viewer->FlushLiveRedraw();
            spinUntil([] { return false; }, 20);
        }
        const QPoint at = cells->mapTo(main.get(), QPoint());
        const QImage shown =
            main->screen()->grabWindow(main->winId(), at.x(), at.y(), cells->width(), cells->height()).toImage();
        const QImage fresh = cells->grab().toImage();
        ASSERT_EQ(shown.size(), fresh.size());
        EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32), fresh.convertToFormat(QImage::Format_RGB32));
    }
}

// The live table's cells keep their place as it grows: neither the scroll bar coming nor the row
// numbers reaching ten, a hundred or a thousand moves them, which would lay the table out and
// paint all of it again in the middle of a run.
TEST_F(LiveViewTest, TheLiveTableKeepsItsLayoutAsRowsCome)
{
    main->show();
    openLive({{first, 0}});
    viewer->Action("btnShowGrid")->trigger();
    QTableView* table = viewer->ChartDataGrid();
    QHeaderView* numbers = table->verticalHeader();
    const int rowsShown = table->viewport()->height() / numbers->defaultSectionSize();
    complete(first, 0.f);
    viewer->FlushLiveRedraw();
    spinUntil([] { return false; }, 20);
    const QRect cells = table->viewport()->geometry();
    EXPECT_TRUE(table->verticalScrollBar()->isVisible());
    for (const int rows : {9, 10, rowsShown + 3, 100}) {
        SCOPED_TRACE(rows);
        while (table->model()->rowCount() < rows) {
            complete(first, float(table->model()->rowCount()));
            now += kSecondNs;
            viewer->FlushLiveRedraw();
        }
        spinUntil([] { return false; }, 20);
        EXPECT_EQ(table->viewport()->geometry(), cells);
        // The reserved width holds what the header itself asks for the last row's number.
        EXPECT_GE(numbers->width(), numbers->sizeHint().width());
    }
    // Up to millions of rows, as a plain table numbering that many asks.
    QStandardItemModel millions(9'999'999, 1);
    QTableView plain;
    plain.setFont(table->font());
    plain.setModel(&millions);
    EXPECT_GE(numbers->width(), plain.verticalHeader()->sizeHint().width());
    if (quvtest::shotFolder().isEmpty())
        return;
    table->scrollToBottom();
    spinUntil([] { return false; }, 20);
    quvtest::saveShot(*main, QStringLiteral("viewer"), QStringLiteral("live-table"), quvtest::shotLanguage());
}

TEST_F(LiveViewTest, RecordingExportWritesTheKeptUtcTimesThroughTheRepeatedHour)
{
    quvtest::ScopedTimeZone berlin("Europe/Berlin");
    openLive({{first, 0}});
    for (int i = 0; i < 1000; ++i, now += 5 * kSecondNs)  // 00:30 .. 01:53 UTC, across 02:00-03:00 twice
        complete(first, float(i));
    const QString target = dir.filePath(QStringLiteral("live"));
    boxes->answerFiles({target});
    viewer->btnExportQUVClick();
    ASSERT_TRUE(spinUntil([this] { return exportEnded(); }, 30000));
    ASSERT_EQ(boxes->fileDialogs.size(), 1u);
    EXPECT_EQ(boxes->fileDialogs[0].title, LoadLangText(ltSaveChartDataAsQRECFile_60015));
    EXPECT_EQ(boxes->fileDialogs[0].proposedName, QStringLiteral("SN1001_20251026_003000"));
    ASSERT_FALSE(boxes->shown.empty());
    EXPECT_EQ(boxes->shown.back().message, LoadLangText(ltExportToTheQRECFileCompleted_59955));

    ASSERT_TRUE(QFile::exists(target + QStringLiteral(".qrec")));
    const QJsonObject dump = quvtest::pyDump(target + QStringLiteral(".qrec"));
    EXPECT_TRUE(dump[QStringLiteral("testzip")].isNull());
    const QJsonObject desc = firstChannelDescription(dump);
    EXPECT_EQ(desc[QStringLiteral("ChDescName")].toString(), QStringLiteral("Temperature"));
    EXPECT_EQ(desc[QStringLiteral("ChDescQuvSN")].toString(), QStringLiteral("1001"));
    EXPECT_EQ(desc[QStringLiteral("ChDescAmount")].toString(), QStringLiteral("1000"));
    std::int64_t count = 0, firstTime = INT64_MAX, lastTime = 0;
    for (const QJsonValue block : dump[QStringLiteral("blocks")].toObject()) {
        const QJsonObject b = block.toObject();
        count += b[QStringLiteral("count")].toInteger();
        firstTime = std::min<std::int64_t>(firstTime, b[QStringLiteral("first")].toArray()[0].toInteger());
        lastTime = std::max<std::int64_t>(lastTime, b[QStringLiteral("last")].toArray()[0].toInteger());
    }
    EXPECT_EQ(count, 1000);
    EXPECT_EQ(firstTime, kStartNs);
    EXPECT_EQ(lastTime, kStartNs + 999 * 5 * kSecondNs);  // no shift, no duplicate in the repeated hour
}

TEST_F(LiveViewTest, SameTargetForTwoLoggersIsRefusedAndCancellingTheSecondDialogExportsNothing)
{
    openLive({{first, 0}, {second, 0}});
    complete(first, 1.f);
    complete(second, 2.f);
    const QString a = dir.filePath(QStringLiteral("a.qrec"));
    const QString b = dir.filePath(QStringLiteral("b.qrec"));

    boxes->answerFiles({a});
    boxes->answerFiles({});  // the second logger's dialog cancelled
    viewer->btnExportQUVClick();
    EXPECT_TRUE(exportEnded());
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_TRUE(boxes->shown.empty());
    EXPECT_FALSE(viewer->RefreshTimer()->isActive());  // off before, off after

    boxes->answerFiles({a});
    boxes->answerFiles({a});  // refused: the first logger's target
    boxes->answerFiles({b});
    viewer->btnExportQUVClick();
    ASSERT_TRUE(spinUntil([this] { return exportEnded(); }, 30000));
    ASSERT_EQ(boxes->shown.size(), 2u);
    EXPECT_TRUE(boxes->shown[0].message.contains(QStringLiteral("a.qrec")));
    EXPECT_EQ(boxes->shown[1].message, LoadLangText(ltExportToTheQRECFileCompleted_59955));
    EXPECT_TRUE(QFile::exists(a));
    EXPECT_TRUE(QFile::exists(b));
}

TEST_F(LiveViewTest, HiddenChannelsCannotBeExported)
{
    openLive({{first, 0}});
    complete(first, 1.f);
    ViewerLoggerList().List(0)->Sensor(0)->Shown = false;
    viewer->btnExportQUVClick();
    EXPECT_TRUE(boxes->fileDialogs.empty());
    ASSERT_EQ(boxes->shown.size(), 1u);
    EXPECT_EQ(boxes->shown[0].message, LoadLangText(ltExportOfTheDisplayedLive_59954));
}

TEST_F(LiveViewTest, Screenshots)
{
    QUV_SHOTS_OR_SKIP();
    main->show();
    openLive({{first, 0}, {first, 1}, {second, 0}, {second, 1}});
    for (int i = 0; i < 600; ++i, now += 5 * kSecondNs) {
        complete(first, float(20 + 2 * std::sin(i / 40.0)));
        if (i < 480)
            complete(second, float(18 + 3 * std::cos(i / 55.0)));
    }
    // The second logger has gone: its row says so and its lines end in a mark.
    removeLogger(second);
    viewer->btnRTSettingsRefreshClick();
    viewer->FlushLiveRedraw();
    quvtest::spinFor(300);
    quvtest::saveShot(*main, QStringLiteral("viewer"), QStringLiteral("live"), quvtest::shotLanguage());
}

// ---- the export thread alone

// Cancelled from its n-th question on: deterministic cancel at a chosen point of the writing.
class CancelAfter final : public IViewerOperationSession {
public:
    explicit CancelAfter(int questions) : FLeft(questions) {}
    std::int32_t GetSessionID() const override { return 7; }
    bool IsCancelled() const override { return FCancelled || --FLeft < 0; }
    void Cancel() override { FCancelled = true; }

private:
    mutable std::atomic<int> FLeft;
    std::atomic<bool> FCancelled{false};
};

std::unique_ptr<TViewerRTExportSnapshot> snapshotOf(const QStringList& files, int points)
{
    auto snapshot = std::make_unique<TViewerRTExportSnapshot>();
    for (const QString& f : files) {
        TViewerRTExportFileSnapshot file;
        file.FileName = f;
        TViewerRTExportChannelSnapshot ch;
        ch.Name = QStringLiteral("T");
        for (int i = 0; i < points; ++i)
            ch.Points.push_back({kStartNs + i * kSecondNs, float(i)});
        file.Channels.push_back(std::move(ch));
        snapshot->Files.push_back(std::move(file));
    }
    return snapshot;
}

struct ThreadRun {
    std::vector<int> progress;
    bool finished = false;
    QString error;
    bool cancelled = false;

    void run(IViewerOperationSessionPtr session, std::unique_ptr<TViewerRTExportSnapshot> snapshot)
    {
        QObject receiver;
        TViewerRTQuvExportThread thread(
            &receiver, std::move(session), std::move(snapshot), QStringLiteral("Exporting..."),
            [this](std::int32_t, int current, int, const QString&) { progress.push_back(current); },
            [this](std::int32_t, const QString& e, bool c) {
                finished = true;
                error = e;
                cancelled = c;
            });
        ASSERT_TRUE(spinUntil([this] { return finished; }, 30000));
    }
};

TEST(LiveExportThread, ReportsEvery250PointsAndCancelKeepsOnlyFinishedFiles)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.qrec"));
    const QString b = dir.filePath(QStringLiteral("b.qrec"));
    ThreadRun whole;
    whole.run(std::make_shared<TViewerOperationSession>(1), snapshotOf({a}, 1000));
    EXPECT_EQ(whole.progress, (std::vector<int>{250, 500, 750, 1000}));
    EXPECT_TRUE(whole.error.isEmpty());
    EXPECT_FALSE(whole.cancelled);
    QFile::remove(a);

    // Questions for the first file: before it, its channel, 1000 points, after it; cancelled in
    // the middle of the second file.
    ThreadRun cancelled;
    cancelled.run(std::make_shared<CancelAfter>(1003 + 500), snapshotOf({a, b}, 1000));
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_TRUE(QFile::exists(a));
    EXPECT_FALSE(QFile::exists(b));
    EXPECT_TRUE(quvtest::pyDump(a)[QStringLiteral("testzip")].isNull());
}

TEST(LiveExportThread, UnwritableTargetEndsWithAnErrorAndNoFile)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.qrec"));
    const QString bad = dir.filePath(QStringLiteral("missing/folder/bad.qrec"));
    ThreadRun run;
    run.run(std::make_shared<TViewerOperationSession>(1), snapshotOf({good, bad}, 10));
    EXPECT_FALSE(run.error.isEmpty());
    EXPECT_FALSE(run.cancelled);
    EXPECT_TRUE(QFile::exists(good));  // finished before the failure: stays
    EXPECT_FALSE(QFile::exists(bad));
}

} // namespace
