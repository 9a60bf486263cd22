// ctest-label: viewer
// The chart viewer in the main window (offscreen, dialog service scripted): file loads from
// Python-made data files with their grid rows, colours and strips, failures and cancel, the
// chart tools (cursor, markers, strips, wheel zoom, clipboard) and the stored settings. With
// QUV_SHOTS_DIR set it also saves screenshots of the real window there.
#include "support/Shots.h"
#include "app/viewer/ViewerTestSupport.h"
#include "support/EventLoop.h"
#include "support/HermeticHome.h"
#include "support/ScopedTimeZone.h"
#include "tools/datafile_fixture.h"

#include "app/viewer/uFrameViewerLoggerValues.h"
#include "app/uGUIApplication.h"
#include "app/uMain.h"
#include "app/datafiles/uSelectedFiles.h"
#include "app/viewer/uViewViewer.h"
#include "app/welcome/uViewWelcome.h"
#include "app/viewer/uViewerChart.h"
#include "core/uApplicationSettings.h"
#include "core/uLangText.h"
#include "core/ubQuvZipFile.h"
#include "core/ucQuvDlg.h"
#include "gui/uFrameLoadingOverlay.h"
#include "gui/uRibbon.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineSeries>
#include <QMouseEvent>
#include <QTableView>
#include <QTimeZone>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QHeaderView>
#include <QTreeView>
#include <gtest/gtest.h>

#include <cmath>

using namespace quv;
using quvtest::spinUntil;

namespace {

// n channels "C0".."Cn-1" of `values` values each, one every minute from 2025-01-06 00:00 UTC.
void writeFile(const QString& path, int channels, int values, double phase = 0)
{
    // Layout that the later tests count on: point i of each channel lies i minutes after the
    // start, so 7 * 24 * 60 values make exactly one week, and the channel number is also the
    // number in its name.
    TQuvZipWriteFile w;
    w.OpenFile(path);
    // The start is fixed in UTC and turned into nanoseconds since 2000, the unit AddValue takes
    // here, so the file's instants don't depend on the time zone of the machine that runs the
    // test.
    const std::int64_t start = QDateTimeToNs2000(QDateTime(QDate(2025, 1, 6), QTime(0, 0), Qt::UTC));
    for (int c = 0; c < channels; ++c) {
        TQuvZipChannel* ch = w.AddChannel(std::uint32_t(c));
        ch->SetName(QStringLiteral("C%1").arg(c));
        ch->SetUnit(c % 2 ? QStringLiteral("%rH") : QStringLiteral("°C"));
        // Each channel swings by 4 around its own middle: C0 around 20, C1 around 25, C2 around
        // 30. The sine's argument grows by 1 in 240 minutes, so one wave takes about 25 hours. C0
        // starts at exactly 20 when phase is 0, as sin(0) is 0.
        for (int i = 0; i < values; ++i)
            ch->AddValue(start + std::int64_t(i) * 60'000'000'000LL,
                         float(20 + 5 * c + 4 * std::sin(i / 240.0 + c + phase)));
    }
    w.CloseFile();
}

// The selection's channels carry the units writeFile gave them.
std::unique_ptr<TSelectedFileData> selection(const QString& path, const QStringList& channels)
{
    auto item = quvtest::viewerSelection(path, channels);
    // The number after the "C" decides the unit, by the same odd and even rule as in writeFile:
    // "C1" gives %rH, "C20" gives °C. A name with no number there parses as 0 and would get °C, so
    // channels with other names are selected through viewerSelection directly.
    for (const auto& record : item->FChannelInfoList)
        record->ValueUnit = record->Name.mid(1).toInt() % 2 ? QStringLiteral("%rH") : QStringLiteral("°C");
    return item;
}

class ViewerTest : public quvtest::ViewerFixture {
protected:
    // For tests that need one loaded file. They read rows and points right after this call, so it
    // relies on the fixture's open() coming back only when the load is over; a test that wants to
    // see the load in progress calls InitializeFileView itself.
    void openFile(const QString& path, const QStringList& channels)
    {
        TSelectedFiles files;
        files.add(selection(path, channels));
        open(files);
    }
    // The group is looked up by its caption in the current language. A group that the tab doesn't
    // have counts as hidden.
    bool barShown(const TLangRes& caption) const
    {
        TRibbonGroup* g = main->GUIApp()->MainTab()->group(LoadLangText(caption));
        return g && g->isVisible();
    }
    void shot(const QString& name)
    {
        if (quvtest::shotFolder().isEmpty())
            return;
        // Lets pending layout and paint events run before the picture is taken. The early return
        // above keeps ordinary runs from paying for this wait.
        quvtest::spinFor(200);
        quvtest::saveShot(*main, QStringLiteral("viewer"), name, quvtest::shotLanguage());
    }
};

} // namespace

// With nothing selected there is nothing to wait for, so the checks follow the call directly,
// without running the event loop: no overlay, no sessions, and the viewer doesn't become the
// current view. What remains is the switch to file mode and one used session number.
TEST_F(ViewerTest, EmptySelectionChangesOnlyTheMode)
{
    const TSelectedFiles none;
    viewer->InitializeFileView(none, false);
    EXPECT_FALSE(viewer->IsRealTime());
    EXPECT_EQ(viewer->LoadingOverlay(), nullptr);
    EXPECT_TRUE(viewer->FileLoadSessions().empty());
    EXPECT_NE(main->GUIApp()->CurrentView(), viewer);
    // Sessions are numbered on from the one the empty run took.
    EXPECT_EQ(viewer->NewOperationSession()->GetSessionID(), 2);
    EXPECT_EQ(viewer->NewOperationSession()->GetSessionID(), 3);
}

TEST_F(ViewerTest, LoadedFilesGetGridRowsPaletteColoursStripsAndSeries)
{
    // Two entries of one path make one list; the second file continues the colours.
    const QString a = file(QStringLiteral("first.qrec"));
    const QString b = file(QStringLiteral("second.qrec"));
    // 31 channels are one more than the palette holds: row 29 takes its last colour and row 30 its
    // first again. The second file then goes on with the second colour, so its C0 at row 31 is red
    // and not blue.
    writeFile(a, 31, 50);
    writeFile(b, 2, 50);
    // C0 to C19 and C20 to C30 go in as separate entries with the other file between them. This
    // shows that entries are joined by path even when they aren't neighbours, and that the joined
    // list keeps the place of its first entry.
    QStringList first, rest;
    for (int c = 0; c < 31; ++c)
        (c < 20 ? first : rest) << QStringLiteral("C%1").arg(c);
    TSelectedFiles files;
    files.add(selection(a, first));
    files.add(selection(b, {QStringLiteral("C0"), QStringLiteral("C1")}));
    files.add(selection(a, rest));
    open(files);

    // Three entries but two paths, so two lists. The grid then has 31 + 2 = 33 rows, with all of
    // the first file's rows before the second's.
    ASSERT_EQ(ViewerLoggerList().Count(), 2);
    EXPECT_EQ(ViewerLoggerList().List(0)->Count(), 31);
    const auto rows = channelRows();
    ASSERT_EQ(rows.size(), 33u);
    EXPECT_EQ(cell(rows[29], TViewViewer::tcChannelColor)->text(), QStringLiteral("Black"));
    // Past the palette's end it starts again; the next file's rows go on from there.
    EXPECT_EQ(cell(rows[30], TViewViewer::tcChannelColor)->text(), QStringLiteral("Blue"));
    EXPECT_EQ(cell(rows[31], TViewViewer::tcChannelColor)->text(), QStringLiteral("Red"));
    EXPECT_EQ(ViewerLoggerList().List(1)->Sensor(0)->LineSeries->color(), QColor(0xFF, 0x3B, 0x30));
    EXPECT_EQ(ViewerLoggerList().List(0)->Sensor(30)->Points.size(), 50);
    // Strips: one per file, titled by the file name alone.
    ASSERT_NE(ViewerLoggerList().List(0)->CursorValues, nullptr);
    EXPECT_EQ(ViewerLoggerList().List(0)->CursorValues->Title()->text(), QStringLiteral("first.qrec"));
    EXPECT_EQ(main->GUIApp()->CurrentView(), viewer);
    EXPECT_FALSE(viewer->pnlChart()->isHidden());
    EXPECT_EQ(viewer->LoadingOverlay(), nullptr);
    EXPECT_TRUE(boxes->shown.empty());
}

// Two ways to fail around one good file. The broken file comes first in the selection, so the good
// one's ten points also show that a failure doesn't end the run for the files after it.
TEST_F(ViewerTest, FailedFilesAreNamedAndTheirChannelsStillListed)
{
    const QString good = file(QStringLiteral("good.qrec"));
    writeFile(good, 1, 10);
    const QString truncated = file(QStringLiteral("truncated.qrec"));
    writeFile(truncated, 1, 20000);
    QFile t(truncated);
    ASSERT_TRUE(t.open(QIODevice::ReadWrite));
    // Half the size keeps the start of the file and loses its end. The file is closed before the
    // load starts, so the loader meets the shortened file on disk.
    t.resize(t.size() / 2);
    t.close();
    const QString foreign = file(QStringLiteral("foreign.qrec"));
    // This one fails for another reason than the truncated file: it is written whole, but its
    // FileType entry names another type.
    quvtest::pyMake(foreign, R"({"file": [["FileType", "Other"], ["FileRevision", "0"]]})");
    TSelectedFiles files;
    for (const QString& p : {truncated, good, foreign})
        files.add(selection(p, {QStringLiteral("C0")}));
    open(files);

    // Each file keeps its list and its channel row although two of them didn't load, so indices
    // into the logger list still match the order of the selection: 0 truncated, 1 good, 2 foreign.
    EXPECT_EQ(channelRows().size(), 3u);
    EXPECT_EQ(ViewerLoggerList().List(1)->Sensor(0)->Points.size(), 10);
    EXPECT_TRUE(ViewerLoggerList().List(2)->Sensor(0)->Points.empty());
    // Both failures share a single message box at the end of the run instead of one box for each
    // file.
    ASSERT_EQ(boxes->shown.size(), 1u);
    const QString text = boxes->shown.front().message;
    EXPECT_TRUE(text.startsWith(LoadLangText(ltTheseDataFilesCouldNot_60020)));
    EXPECT_TRUE(text.contains(QStringLiteral("truncated.qrec")));
    EXPECT_TRUE(text.contains(QStringLiteral("foreign.qrec")));
    EXPECT_FALSE(text.contains(QStringLiteral("good.qrec")));
}

TEST_F(ViewerTest, CancelClearsTheChartAndGoesBack)
{
    const QString big = file(QStringLiteral("big.qrec"));
    // 4 channels of 200,000 values make 800,000 points, enough work that the load is still running
    // when the button is clicked below.
    writeFile(big, 4, 200000);
    // Cancel returns to the view that was current before the load, so a known one is made current
    // first; the last check compares against it.
    main->GUIApp()->activateView(main->GUIApp()->WelcomeView());
    TSelectedFiles files;
    files.add(selection(big, {QStringLiteral("C0"), QStringLiteral("C1"), QStringLiteral("C2"), QStringLiteral("C3")}));
    viewer->InitializeFileView(files, false);
    ASSERT_NE(viewer->LoadingOverlay(), nullptr);
    // While it loads only the overlay is shown: all four viewer bars are hidden.
    EXPECT_FALSE(barShown(ltViewer_59984));
    EXPECT_FALSE(barShown(ltChartTools_60031));
    EXPECT_FALSE(barShown(ltChartExport_60000));
    shot(QStringLiteral("load-in-progress"));
    // The click may end the run at once or only ask the loaders to stop. The overlay is therefore
    // fetched from the viewer again after it, and its checks are skipped if it has gone already.
    viewer->LoadingOverlay()->CancelButton()->click();
    // Until the loaders have stopped, Cancel stays disabled with the text "Canceling...".
    if (viewer->LoadingOverlay()) {
        EXPECT_FALSE(viewer->LoadingOverlay()->CancelButton()->isEnabled());
        EXPECT_EQ(viewer->LoadingOverlay()->ProgressBar()->format(), LoadLangText(ltCanceling_60004));
    }
    // The sessions go away while the event loop runs, so the test has to spin here. Chart, grid
    // and view are checked only after the last session is gone, when no loader can add to them.
    ASSERT_TRUE(spinUntil([&] { return viewer->FileLoadSessions().empty(); }));
    EXPECT_EQ(viewer->LoadingOverlay(), nullptr);
    EXPECT_TRUE(ViewerLoggerList().empty());
    EXPECT_TRUE(channelRows().empty());
    EXPECT_EQ(main->GUIApp()->CurrentView(), main->GUIApp()->WelcomeView());
}

TEST_F(ViewerTest, CursorMarkersAndStripsFollowTheShownSeries)
{
    const QString a = file(QStringLiteral("week.qrec"));
    writeFile(a, 3, 7 * 24 * 60);
    openFile(a, {QStringLiteral("C0"), QStringLiteral("C1"), QStringLiteral("C2")});
    main->show();
    // Showing the window and running events gives the chart its final size. The pixel positions
    // below come from that size, so mapping before this point would give places that no longer
    // match.
    quvtest::spinFor(50);
    TViewerChart* chart = viewer->ChartMain();
    TViewerSensorList* list = ViewerLoggerList().List(0);
    // Point 5000 is 83 hours and 20 minutes after the start, well inside the 10,080 points of the
    // week. As the cursor sits exactly on a sample time, the marker's place can be worked out from
    // that sample with no rounding to a neighbour.
    chart->setCursorX(list->ChartX(list->Sensor(0)->Points.time(5000)));

    // The markers sit on the cursor's raw points, in the series colours.
    const auto markerAt = [&](int sensor) {
        // The place comes from the loaded points and not from the line series, which may be fed
        // fewer points than were loaded and so may lack this one.
        const TQuvViewerSensor* s = list->Sensor(sensor);
        return chart->MapToPosition({list->ChartX(s->Points.time(5000)), double(s->Points.value(5000))}).toPoint();
    };
    // Runs only the viewer's after-draw step, on a white canvas without the series lines. A pixel
    // in a series colour can thus come only from that step, and a white one means that nothing was
    // drawn there. The canvas has the chart's logical size, so widget coordinates are also its
    // pixel coordinates.
    const auto drawn = [&] {
        QImage canvas(chart->size(), QImage::Format_ARGB32);
        canvas.fill(Qt::white);
        QPainter p(&canvas);
        viewer->ChartMainAfterDraw(p);
        return canvas;
    };
    QImage canvas = drawn();
    EXPECT_EQ(canvas.pixelColor(markerAt(1)), list->Sensor(1)->LineSeries->color());
    TFrameViewerLoggerValues* strip = list->CursorValues;
    EXPECT_TRUE(strip->ChannelLabel(1)->text().startsWith(QStringLiteral("C1: ")));
    EXPECT_TRUE(strip->ChannelLabel(1)->text().endsWith(QStringLiteral("%rH")));
    const int wide = strip->width();
    shot(QStringLiteral("week-three-channels"));

    // Hiding a channel in the grid removes its marker and its label; the strip shrinks.
    QStandardItem* row = channelRows()[1];
    // Changing the item's check state is what a click in the grid does. The effect is checked with
    // no event loop in between, so marker, label and strip width have to follow within this call.
    cell(row, TViewViewer::tcChannelVisible)->setCheckState(Qt::Unchecked);
    canvas = drawn();
    EXPECT_EQ(canvas.pixelColor(markerAt(1)), QColor(Qt::white));
    EXPECT_FALSE(strip->ChannelLabel(1)->isVisibleTo(strip));
    EXPECT_LT(strip->width(), wide);
    // With C1 gone, the labels of C0 and C2 are neighbours. They must move together but still keep
    // at least 75 pixels from one left edge to the next.
    EXPECT_GE(strip->ChannelLabel(2)->x() - strip->ChannelLabel(0)->x(), 75);
    cell(row, TViewViewer::tcChannelVisible)->setCheckState(Qt::Checked);

    // Cursor off: no markers, the values button up and disabled; on again: it stays up.
    QAction* cursor = viewer->Action("btnCursorVisible");
    QAction* values = viewer->Action("btnCursorValueDisplay");
    cursor->trigger();
    EXPECT_EQ(drawn().pixelColor(markerAt(0)), QColor(Qt::white));
    EXPECT_FALSE(values->isChecked());
    EXPECT_FALSE(values->isEnabled());
    EXPECT_FALSE(AppSettings->ChartCursorShow());
    cursor->trigger();
    // Turning the cursor on gives the values button back its use but not its earlier state, so the
    // values panel stays hidden until someone presses the button.
    EXPECT_FALSE(values->isChecked());
    EXPECT_TRUE(values->isEnabled());
    EXPECT_FALSE(viewer->pnlCursorValues()->isVisible());
}

TEST_F(ViewerTest, ASeriesWhollyRightOfTheViewHasNoMarkerAndNoValue)
{
    // A week of C0, and H (from the independent writer) only from its last day on. Zoomed to the
    // days before H, H's first point lies just right of the plot: no marker there, and its strip
    // label names no value.
    const QString week = file(QStringLiteral("week.qrec"));
    writeFile(week, 1, 7 * 24 * 60);
    const QString late = file(QStringLiteral("late.qrec"));
    // The week runs from 6 January 00:00 to 12 January 23:59, so H begins exactly six days after
    // C0 and has just two points, one hour apart.
    const qint64 start = QDateTimeToNs2000(QDateTime(QDate(2025, 1, 12), QTime(0, 0), Qt::UTC));
    // QString::arg replaces every occurrence of the lowest placeholder, so one argument fills a
    // time both in the description and in the data block. Tmin and Tmax thereby agree with the
    // first and last point.
    quvtest::pyMake(late, QStringLiteral(R"({"channels": [{"n": 0, "desc": [["ChDescName", "H"], ["ChDescAmount", "2"],
        ["ChDescTmin", "%1"], ["ChDescTmax", "%2"], ["ChDescBlocks", "1"]], "blocks": [[[%1, 50], [%2, 60]]]}]})")
                              .arg(start).arg(start + 3'600'000'000'000).toUtf8());
    TSelectedFiles files;
    files.add(selection(week, {QStringLiteral("C0")}));
    files.add(quvtest::viewerSelection(late, {QStringLiteral("H")}));
    open(files);
    main->show();
    quvtest::spinFor(50);
    TViewerChart* chart = viewer->ChartMain();
    TViewerSensorList* lateList = ViewerLoggerList().List(1);
    const TQuvViewerSensor* h = lateList->Sensor(0);
    const double first = lateList->ChartX(h->Points.time(0));
    const double from = ViewerLoggerList().List(0)->ChartX(ViewerLoggerList().List(0)->Sensor(0)->Points.time(0));
    // Five pixels of the plot short of H's first point.
    chart->setRangeX({from, first - (first - from) * 5 / chart->PlotArea().width()});
    // The middle is three days in: C0 has samples there, while H has none yet. Clamping to the
    // nearest H point would wrongly show 50 for a time before H began recording.
    chart->setCursorX(from + (first - from) / 2);
    const QPoint at = chart->MapToPosition({first, double(h->Points.value(0))}).toPoint();
    // These two make the white pixel below meaningful: H's first point must be outside the plot
    // but still on the canvas, where a marker drawn by mistake would be seen.
    ASSERT_GT(at.x(), chart->PlotArea().right());
    ASSERT_LT(at.x(), chart->width());
    QImage canvas(chart->size(), QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    {
        // The inner block ends the painter before the image is read.
        QPainter p(&canvas);
        viewer->ChartMainAfterDraw(p);
    }
    EXPECT_EQ(canvas.pixelColor(at), QColor(Qt::white));
    EXPECT_EQ(lateList->CursorValues->ChannelLabel(0)->text(), QStringLiteral("H: "));
    // "C0: " is four characters long, so a longer text means that a value follows. It shows that
    // H's empty label comes from H's own range and not from a cursor that isn't set.
    const QString shown = ViewerLoggerList().List(0)->CursorValues->ChannelLabel(0)->text();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("C0: ")) && shown.size() > 4) << shown.toStdString();
}

TEST_F(ViewerTest, InfiniteValuesAreGapsAndStayOutOfTheValueAxis)
{
    // From the independent writer: T holds +inf and -inf among values 1..4 (raw float bits of a
    // damaged page), H runs from 10 to 20. Both lines are drawn, the axis spans 1 to 20.
    const QString path = file(QStringLiteral("inf.qrec"));
    const qint64 t0 = 789'000'000'000'000'000;
    const qint64 m = 60'000'000'000;
    // Infinity and -Infinity aren't standard JSON, but Python's json module reads them. H has
    // samples at the first, third and fifth minute only, so both channels cover the same time
    // span.
    quvtest::pyMake(path, QStringLiteral(R"({"channels": [
        {"n": 0, "desc": [["ChDescName", "T"], ["ChDescAmount", "5"], ["ChDescTmin", "%1"], ["ChDescTmax", "%5"],
                          ["ChDescBlocks", "1"]],
         "blocks": [[[%1, 1], [%2, Infinity], [%3, 2], [%4, -Infinity], [%5, 4]]]},
        {"n": 1, "desc": [["ChDescName", "H"], ["ChDescAmount", "3"], ["ChDescTmin", "%1"], ["ChDescTmax", "%5"],
                          ["ChDescBlocks", "1"]],
         "blocks": [[[%1, 10], [%3, 15], [%5, 20]]]}]})")
                              .arg(t0).arg(t0 + m).arg(t0 + 2 * m).arg(t0 + 3 * m).arg(t0 + 4 * m).toUtf8());
    TSelectedFiles files;
    files.add(quvtest::viewerSelection(path, {QStringLiteral("T"), QStringLiteral("H")}));
    open(files);
    main->show();
    quvtest::spinFor(50);
    TViewerChart* chart = viewer->ChartMain();
    const TAxisRange y = chart->RangeY();
    // One infinite value in the minimum or maximum would make the whole axis useless. The finite
    // data span 19, from 1 to 20; the limits allow some room beyond both ends, but less than 6 in
    // total.
    EXPECT_TRUE(std::isfinite(y.min) && std::isfinite(y.max));
    EXPECT_LT(y.min, 1);
    EXPECT_GT(y.max, 20);
    EXPECT_LT(y.max - y.min, 25);
    const QImage picture = chart->grab().toImage();
    TViewerSensorList* list = ViewerLoggerList().List(0);
    for (int sensor = 0; sensor < 2; ++sensor) {
        SCOPED_TRACE(sensor);
        const QRgb colour = list->Sensor(sensor)->LineSeries->color().rgb();
        // Counts exact matches of the red, green and blue parts and ignores alpha. Blended edge
        // pixels don't count.
        int pixels = 0;
        for (int py = 0; py < picture.height(); ++py)
            for (int px = 0; px < picture.width(); ++px)
                pixels += (picture.pixel(px, py) & 0xFFFFFF) == (colour & 0xFFFFFF);
        EXPECT_GT(pixels, 50) << "the line is drawn";
    }
}

TEST_F(ViewerTest, WheelZoomsAroundTheMouseOnlyOverThePlot)
{
    const QString a = file(QStringLiteral("wheel.qrec"));
    writeFile(a, 1, 2000);
    openFile(a, {QStringLiteral("C0")});
    main->show();
    quvtest::spinFor(50);
    TViewerChart* chart = viewer->ChartMain();
    const TAxisRange before = chart->RangeX();
    const TAxisRange y = chart->RangeY();
    const QRectF plot = chart->PlotArea();
    // A quarter of the way across, not the middle: around the middle, zooming about the mouse and
    // zooming about the centre would give the same range.
    const QPointF mouse(plot.left() + plot.width() / 4, plot.center().y());
    const double anchor = chart->MapToValue(mouse).x();
    ASSERT_TRUE(viewer->ChartMainMouseWheel(mouse, 120));
    // One step in keeps 0.8 of the distance on each side of the anchor. For a range of 0 to 100
    // with the anchor at 25 that gives 5 to 85; the step out multiplies by 1.25 and leads back to
    // 0 to 100. The tolerance of 1 is one millisecond.
    EXPECT_NEAR(chart->RangeX().min, anchor - (anchor - before.min) * 0.8, 1);
    EXPECT_NEAR(chart->RangeX().max, anchor + (before.max - anchor) * 0.8, 1);
    EXPECT_EQ(chart->RangeY(), y);
    const TAxisRange narrowed = chart->RangeX();
    ASSERT_TRUE(viewer->ChartMainMouseWheel(mouse, -120));
    EXPECT_NEAR(chart->RangeX().min, anchor - (anchor - narrowed.min) * 1.25, 1);
    // Left of the plot the wheel isn't taken, and the return value says so.
    EXPECT_FALSE(viewer->ChartMainMouseWheel(QPointF(plot.left() - 5, plot.center().y()), 120));
    // Fewer points are fed than loaded, never more than four per column.
    EXPECT_LE(chart->FedPoints(chart->Sources().front()), 4 * int(plot.width()) + 2);
    viewer->Action("btnZoomReset")->trigger();
    EXPECT_NEAR(chart->RangeX().min, before.min, 1);

    // The clipboard gets a picture of the chart's size.
    viewer->Action("btnExportClipboard")->trigger();
    // The image size counts device pixels while the chart's size is logical, hence the factor on
    // scaled displays.
    EXPECT_EQ(QApplication::clipboard()->image().size(), chart->size() * chart->devicePixelRatioF());
}

TEST(ViewerChartTools, CursorPointIndexAndWheelZoomTables)
{
    TViewerPointBuffer p;
    for (const std::int64_t t : {10, 20, 30, 40, 50})
        p.append(t, float(t));
    // The buffer is finished before any lookup, as a loaded series would be.
    p.finish();
    // first and last are inclusive indices of the shown points, and cursor is a time. The five
    // times 10 to 50 have the indices 0 to 4: a cursor at 35 gives index 2, the earlier neighbour,
    // and with only 1 to 3 shown a cursor at 5 gives 1 instead of 0.
    struct Case { const char* name; std::int64_t first, last, cursor, index; };
    const Case cases[] = {
        {"left of all", 0, 4, 5, 0},       {"right of all", 0, 4, 99, 4}, {"between", 0, 4, 35, 2},
        {"on a point", 0, 4, 40, 3},       {"left of the shown", 1, 3, 5, 1},
        {"right of the shown", 1, 3, 99, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CursorPointIndex(p, c.first, c.last, c.cursor), c.index) << c.name;
    // An empty buffer also gives 0, an index it doesn't have, so a caller must check for points
    // before using the result.
    EXPECT_EQ(CursorPointIndex(TViewerPointBuffer(), 0, 0, 10), 0);

    // The distances of 50 on both sides shrink to 40. In the next case the anchor at 20 has 20 on
    // its left and 80 on its right, which grow to 25 and 100 and give -5 to 120.
    EXPECT_EQ(WheelZoom({0, 100}, 50, 120), (TAxisRange{10, 90}));
    EXPECT_EQ(WheelZoom({0, 100}, 20, -120), (TAxisRange{-5, 120}));
    // Only a positive delta zooms in; zero is handled like a turn backwards.
    EXPECT_EQ(WheelZoom({0, 100}, 20, 0), (TAxisRange{-5, 120}));
}

TEST_F(ViewerTest, StoredLegendPositionAndSettingsApplyAtConstruction)
{
    // These must be stored before the frame is created, since the constructor is what reads them.
    // Position 3 is the bottom, so the splitter becomes vertical with the grid as its second
    // widget, below the chart.
    AppSettings->setChartLegendPos(3);
    AppSettings->setChartLegendShow(false);
    AppSettings->setChartCursorFollowMouse(false);
    auto* second = TQUVFrame::create<TViewViewer>(main->MainPanel(), nullptr);
    EXPECT_FALSE(second->Action("btnShowLegend")->isChecked());
    EXPECT_FALSE(second->Action("btnCursorFollowsMouse")->isChecked());
    EXPECT_TRUE(second->Action("btnLegendPositionBottom")->isChecked());
    EXPECT_EQ(second->splChannelSettings()->orientation(), Qt::Vertical);
    EXPECT_EQ(second->splChannelSettings()->widget(1), second->qgChannelSettings());
    // "rt_interval" 0 selects the first interval.
    EXPECT_EQ(second->cmbRTSettingsInterval()->currentText(), QStringLiteral("1s"));
    // Docked at the bottom, a load leaves the grid three rows high (with its header).
    const QString a = file(QStringLiteral("rows.qrec"));
    writeFile(a, 5, 10);
    TSelectedFiles files;
    // Four channels, so there are more rows than the three that should fit. With fewer, the height
    // could come from the content and not from the docking rule.
    files.add(selection(a, {QStringLiteral("C0"), QStringLiteral("C1"), QStringLiteral("C2"), QStringLiteral("C3")}));
    // The fixture's open() works on its own viewer, so this second frame is loaded and waited for
    // by hand.
    second->InitializeFileView(files, false);
    ASSERT_TRUE(spinUntil([&] { return second->FileLoadSessions().empty(); }));
    QTreeView* grid = second->qgChannelSettings();
    const int header = grid->header()->sizeHint().height();
    const int row = grid->sizeHintForIndex(grid->model()->index(0, TViewViewer::tcChannelName)).height();
    // Between three and four rows, each counted with 5 pixels on top of its size hint. With a
    // header of 25 and a row hint of 20 the height may be 100 to 124.
    EXPECT_GE(grid->height(), header + 3 * (row + 5));
    EXPECT_LT(grid->height(), header + 4 * (row + 5));
    delete second;
    // "rt_interval" 1 keeps the initial "5s".
    AppSettings->setChartRTInterval(1);
    auto* third = TQUVFrame::create<TViewViewer>(main->MainPanel(), nullptr);
    EXPECT_EQ(third->cmbRTSettingsInterval()->currentText(), QStringLiteral("5s"));
    delete third;
    // The settings object outlives the frames, so the changed values are put back by hand once
    // both frames are gone.
    AppSettings->setChartRTInterval(0);
    AppSettings->setChartLegendPos(0);
    AppSettings->setChartLegendShow(true);
    AppSettings->setChartCursorFollowMouse(true);
}

TEST_F(ViewerTest, Screenshots)
{
    QUV_SHOTS_OR_SKIP();
    const QString a = file(QStringLiteral("SN4711_20250106_000000.qrec"));
    writeFile(a, 3, 7 * 24 * 60);
    main->show();
    openFile(a, {QStringLiteral("C0"), QStringLiteral("C1"), QStringLiteral("C2")});
    shot(QStringLiteral("week"));
    TViewerChart* chart = viewer->ChartMain();
    // The full range is kept from before the zoom, because the zoom and the cursor are both given
    // as fractions of it. The cursor at 0.42 falls inside the zoomed part from 0.40 to 0.45.
    const TAxisRange r = chart->RangeX();
    chart->ZoomTo({r.min + (r.max - r.min) * 0.4, r.min + (r.max - r.min) * 0.45}, chart->RangeY());
    chart->setCursorX(r.min + (r.max - r.min) * 0.42);
    shot(QStringLiteral("zoomed-cursor"));
    viewer->Action("btnLegendPositionLeft")->trigger();
    shot(QStringLiteral("legend-left"));
    viewer->Action("btnLegendPositionTop")->trigger();
    shot(QStringLiteral("legend-top"));
    viewer->Action("btnLegendPositionRight")->trigger();
    viewer->Action("btnShowGrid")->trigger();
    shot(QStringLiteral("table"));
    viewer->Action("btnChart")->trigger();
}

TEST_F(ViewerTest, GridEditsReachTheSensorAndItsStripLabel)
{
    const QString a = file(QStringLiteral("edit.qrec"));
    writeFile(a, 2, 100);
    openFile(a, {QStringLiteral("C0"), QStringLiteral("C1")});
    TViewerSensorList* list = ViewerLoggerList().List(0);
    QStandardItem* row = channelRows()[0];
    // Setting the item's text stands for an edit in the grid. The format reaches the sensor at
    // once; the strip's label is then refreshed with an explicit UpdateChannelValue. C0's first
    // value is 20, so the label reads "C0: 20.000°C".
    cell(row, TViewViewer::tcChannelFormat)->setText(QStringLiteral("0.000"));
    EXPECT_EQ(list->Sensor(0)->NumberFormat, QStringLiteral("0.000"));
    list->CursorValues->UpdateChannelValue(0, 0);
    EXPECT_EQ(list->CursorValues->ChannelLabel(0)->text(),
              QStringLiteral("C0: %1°C").arg(double(list->Sensor(0)->Points.value(0)), 0, 'f', 3));
    // A point beyond the series is ignored.
    list->CursorValues->UpdateChannelValue(0, 100);
    EXPECT_TRUE(list->CursorValues->ChannelLabel(0)->text().startsWith(QStringLiteral("C0: ")));

    QStandardItem* colour = cell(row, TViewViewer::tcChannelColor);
    // The colour cell carries the colour itself as decoration and its name as text, so both are
    // set, as a choice in the grid would leave them. The line and the strip's label must take the
    // new colour.
    colour->setData(QColor(0x00, 0x00, 0x00), Qt::DecorationRole);
    colour->setText(QStringLiteral("Black"));
    EXPECT_EQ(list->Sensor(0)->LineSeries->color(), QColor(Qt::black));
    EXPECT_EQ(list->CursorValues->ChannelLabel(0)->palette().color(QPalette::WindowText), QColor(Qt::black));

    // Table mode shows the values and disables the chart's tools; back to the chart again.
    // The table takes the chart's place in the view's panel, and gives it back.
    viewer->Action("btnShowGrid")->trigger();
    QTableView* table = viewer->ChartDataGrid();
    EXPECT_EQ(table->model()->rowCount(), 100);
    EXPECT_EQ(table->model()->columnCount(), 4);
    // isVisibleTo asks whether the widget would show if the viewer did, so this check and those
    // below hold even while the main window itself isn't shown.
    EXPECT_TRUE(table->isVisibleTo(viewer));
    EXPECT_EQ(table->parentWidget()->objectName(), QStringLiteral("pnlView"));
    EXPECT_FALSE(viewer->findChild<QWidget*>(QStringLiteral("splChannelSettings"))->isVisibleTo(viewer));
    EXPECT_FALSE(viewer->Action("btnCursorVisible")->isEnabled());
    viewer->Action("btnChart")->trigger();
    // Leaving table mode empties the model, so the hidden table doesn't keep its 100 rows.
    EXPECT_EQ(table->model()->rowCount(), 0);
    EXPECT_FALSE(table->isVisibleTo(viewer));
    EXPECT_TRUE(viewer->findChild<QWidget*>(QStringLiteral("splChannelSettings"))->isVisibleTo(viewer));
    EXPECT_TRUE(viewer->Action("btnShowLegend")->isEnabled());
}

TEST_F(ViewerTest, DraggingZoomsWithHistoryAndLargeSeriesStopFollowingTheMouse)
{
    // A limit of 50 makes the file of 100 points count as large without writing a really large
    // one. It must be stored before the load, which is where the two are compared.
    AppSettings->setShowDataFileRangeSelectionForCount(50);
    const QString a = file(QStringLiteral("drag.qrec"));
    writeFile(a, 1, 100);
    openFile(a, {QStringLiteral("C0")});
    // More points than "show_range_finder": following the mouse is switched off once.
    EXPECT_FALSE(viewer->Action("btnCursorFollowsMouse")->isChecked());
    EXPECT_FALSE(AppSettings->ChartCursorFollowMouse());
    AppSettings->setShowDataFileRangeSelectionForCount(5000000);
    AppSettings->setChartCursorFollowMouse(true);

    main->show();
    quvtest::spinFor(50);
    TViewerChart* chart = viewer->ChartMain();
    const TAxisRange whole = chart->RangeX();
    const QRectF plot = chart->PlotArea();
    // Sends a whole drag straight to the chart, handled before each call returns, so checks can
    // follow directly. As in real input, the move names no button of its own but has the held one
    // in its button state, and at the release no button is held any more.
    const auto drag = [&](QPointF from, QPointF to, Qt::MouseButton button) {
        QMouseEvent press(QEvent::MouseButtonPress, from, chart->mapToGlobal(from), button, button, Qt::NoModifier);
        QMouseEvent move(QEvent::MouseMove, to, chart->mapToGlobal(to), Qt::NoButton, button, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, to, chart->mapToGlobal(to), button, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(chart, &press);
        QApplication::sendEvent(chart, &move);
        QApplication::sendEvent(chart, &release);
    };
    const QPointF left(plot.left() + plot.width() * 0.25, plot.top() + 10);
    const QPointF right(plot.left() + plot.width() * 0.75, plot.bottom() - 10);
    drag(left, right, Qt::LeftButton);
    EXPECT_EQ(chart->ZoomDepth(), 1);
    // The drag goes from 25 to 75 percent of the plot, so half of the range remains. One percent
    // is allowed for rounding to pixels.
    EXPECT_NEAR(chart->RangeX().max - chart->RangeX().min, (whole.max - whole.min) * 0.5, (whole.max - whole.min) * 0.01);
    // Right-dragging pans sideways only.
    const TAxisRange zoomed = chart->RangeX();
    const TAxisRange y = chart->RangeY();
    drag(QPointF(plot.center().x(), plot.center().y()), QPointF(plot.center().x() - 100, plot.center().y() + 40),
         Qt::RightButton);
    // Pulling the content 100 pixels to the left brings later times into view. The 40 pixels
    // downwards in the same drag must leave the value axis alone.
    EXPECT_GT(chart->RangeX().min, zoomed.min);
    EXPECT_EQ(chart->RangeY(), y);
    // A drag towards the left goes back one step.
    drag(right, left, Qt::LeftButton);
    // Zooming in made the depth 1 and one step back makes it 0, so the pan in between didn't add a
    // step of its own to the history.
    EXPECT_EQ(chart->ZoomDepth(), 0);
}

TEST_F(ViewerTest, AViewerDestroyedWhileItLoadsStopsItsLoadersFirst)
{
    const QString big = file(QStringLiteral("big.qrec"));
    writeFile(big, 2, 200000);
    auto* second = TQUVFrame::create<TViewViewer>(main->MainPanel(), nullptr);
    TSelectedFiles files;
    files.add(selection(big, {QStringLiteral("C0"), QStringLiteral("C1")}));
    second->InitializeFileView(files, false);
    // Makes sure that the loaders are still at work when the frame is deleted; with a finished
    // load the test would show nothing.
    EXPECT_FALSE(second->FileLoadSessions().empty());
    delete second;  // the sanitizer build sees any write into the freed run
    // Runs whatever the loaders had queued before they stopped, so that a late call into the
    // deleted frame would happen inside this test.
    quvtest::spinFor(50);
}

TEST(ViewerTimeAxis, GridLinesFallOnRoundLocalTimesAcrossClockChanges)
{
    // Gives a UTC time in 2026 as milliseconds since 1970, the chart's X unit, so the ranges don't
    // depend on the zone that is set for the case.
    const auto utc = [](int month, int day, int h, int m) {
        return double(QDateTime(QDate(2026, month, day), QTime(h, m), Qt::UTC).toMSecsSinceEpoch());
    };
    // The steps are an hour (36e5 ms), half an hour (18e5) and a day (864e5). In March, Berlin's
    // 02:00 doesn't exist and is left out; in October, 02:00 and 02:30 come twice. The day case
    // has a day of only 23 hours, where adding a fixed 24 would move the lines to 01:00. Santiago
    // skips midnight, and Lord Howe moves by just half an hour, so 02:30 stands in for the missing
    // 02:00.
    const struct {
        const char* zone;
        TAxisRange range;
        double step;
        QStringList labels;
    } cases[] = {
        {"Europe/Berlin", {utc(3, 29, 0, 0), utc(3, 29, 4, 0)}, 36e5, {"01:00", "03:00", "04:00", "05:00", "06:00"}},
        {"Europe/Berlin", {utc(10, 25, 0, 0), utc(10, 25, 2, 0)}, 18e5, {"02:00", "02:30", "02:00", "02:30", "03:00"}},
        {"Europe/Berlin", {utc(3, 28, 12, 0), utc(3, 31, 0, 0)}, 864e5, {"00:00", "00:00", "00:00"}},
        {"America/Santiago", {utc(9, 6, 2, 0), utc(9, 6, 6, 0)}, 36e5, {"22:00", "23:00", "01:00", "02:00", "03:00"}},
        {"Australia/Lord_Howe", {utc(10, 3, 14, 0), utc(10, 3, 17, 0)}, 36e5, {"01:00", "02:30", "03:00", "04:00"}},
        {"UTC", {utc(3, 29, 0, 0), utc(3, 29, 2, 0)}, 36e5, {"00:00", "01:00", "02:00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone);
        // The zone has to stay set for both the ticks and their labels, since each depends on
        // local time. It is scoped to one pass of the loop, so every case starts with its own
        // zone.
        const quvtest::ScopedTimeZone zone(c.zone);
        QStringList labels;
        for (const double x : ChartTimeTicks(c.range, c.step))
            labels << FormatDateTime(QStringLiteral("hh:nn"), ChartWallTime(x));
        EXPECT_EQ(labels, c.labels);
    }
}
