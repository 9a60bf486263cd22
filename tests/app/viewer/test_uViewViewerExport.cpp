// ctest-label: export
// The viewer's CSV and XLSX export of its visible channels, in the main window (offscreen, dialog
// service scripted, the options wizard answered by a timer): the save dialog's proposal, the
// visible time range in local time, hidden channels left out, the status-bar panel, and Python's
// csv and openpyxl as the readers of what was written; a cancelled wizard, dialog or job leaves
// no file. With QUV_SHOTS_DIR set it also saves a screenshot of the running export's panel.
#include "support/Shots.h"
#include "app/ExportCommandSupport.h"
#include "app/viewer/ViewerTestSupport.h"
#include "support/HermeticHome.h"
#include "support/ScopedTimeZone.h"

#include "app/uGUIApplication.h"
#include "app/uMain.h"
#include "app/datafiles/uSelectedFiles.h"
#include "app/viewer/uViewViewer.h"
#include "app/viewer/uViewerChart.h"
#include "app/viewer/uViewerSensorList.h"
#include "core/uLangText.h"
#include "core/ucFiles.h"
#include "core/ucQuvDlg.h"

#include <QAction>
#include <QPointer>
#include <QProgressBar>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QToolButton>

using namespace quv;
using quvtest::spinUntil;

namespace {

using quvtest::kExportT0;
using quvtest::countingChannel;
using quvtest::kMinute;

// The time zone outlives the window, as the window may still show local times while it closes.
struct BerlinTime {
    quvtest::ScopedTimeZone zone{"Europe/Berlin"};
};

class ViewerExportTest : private BerlinTime, public quvtest::ViewerFixture {
protected:
    void open(const std::vector<std::pair<QString, QStringList>>& files)
    {
        TSelectedFiles selected;
        for (const auto& [path, channels] : files)
            selected.add(quvtest::viewerSelection(path, channels));
        ViewerFixture::open(selected);
    }
    // The grid's channel row of that name (the first one).
    QStandardItem* row(const QString& channel, int column) const
    {
        QStandardItemModel* m = viewer->qgTableSeries();
        for (int g = 0; g < m->rowCount(); ++g) {
            QStandardItem* group = m->item(g, TViewViewer::tcChannelID);
            for (int r = 0; r < group->rowCount(); ++r)
                if (group->child(r, TViewViewer::tcChannelName)->text() == channel)
                    return group->child(r, column);
        }
        return nullptr;
    }
    // The chart's X of a sample time: its instant in ms since 1970.
    double chartX(std::int64_t ns2000) const { return double(Ns2000ToQDateTime(ns2000).toMSecsSinceEpoch()); }
    // Runs an export command to completion: the wizard finished, the dialog answered with `out`.
    void exportTo(QAction* command, const QString& out)
    {
        quvtest::answerExportWizard(true);
        boxes->answerFiles({out});
        const std::size_t before = boxes->shown.size();
        command->trigger();
        ASSERT_TRUE(spinUntil([&] { return boxes->shown.size() > before; }));
    }

};

} // namespace

TEST_F(ViewerExportTest, CsvHoldsTheVisibleChannelsOfTheVisibleRange)
{
    const QString data = file(QStringLiteral("Cellar.May.qrec"));
    quvtest::writeDataFile(data, {countingChannel(QStringLiteral("T"), 120), countingChannel(QStringLiteral("U"), 120, 1000),
                                  countingChannel(QStringLiteral("V"), 120, 0.5f)});
    open({{data, {QStringLiteral("T"), QStringLiteral("U"), QStringLiteral("V")}}});
    row(QStringLiteral("U"), TViewViewer::tcChannelVisible)->setCheckState(Qt::Unchecked);
    // The visible range: minutes 10 to 19 of the recording.
    viewer->ChartMain()->setRangeX({chartX(kExportT0 + 10 * kMinute), chartX(kExportT0 + 19 * kMinute)});

    const QString out = file(QStringLiteral("chosen.csv"));
    exportTo(viewer->Action("btnExportCSV"), out);

    ASSERT_EQ(boxes->fileDialogs.size(), 1u);
    const TFileDlgRequest& dialog = boxes->fileDialogs[0];
    EXPECT_EQ(dialog.kind, fdSave);
    EXPECT_EQ(dialog.title, QStringLiteral("Export visible channels to CSV"));
    EXPECT_EQ(dialog.proposedName, QStringLiteral("Cellar.May"));
    EXPECT_EQ(dialog.initialDir, IncludeTrailingPathDelimiter(GetExportFolder()));
    EXPECT_EQ(dialog.defaultExt, QStringLiteral("csv"));
    EXPECT_EQ(boxes->shown.back().message, QStringLiteral("Export completed successfully."));

    const auto rows = quvtest::readCsv(out, QStringLiteral(","));
    ASSERT_EQ(rows.size(), 19u + 10u) << "header rows and the ten minutes of the range";
    EXPECT_EQ(rows[13], (QStringList{QStringLiteral("SEKUNDEN"), QStringLiteral("T"), QStringLiteral("V")}));
    EXPECT_EQ(rows[19].mid(1), (QStringList{QStringLiteral("10.000"), QStringLiteral("10.500")}));
    EXPECT_EQ(rows.back().mid(1), (QStringList{QStringLiteral("19.000"), QStringLiteral("19.500")}));
    // The panel went with its job; no panel of it is left in the status bar.
    EXPECT_TRUE(main->GUIApp()->StatusBar()->findChildren<QProgressBar*>().isEmpty());
}

TEST_F(ViewerExportTest, ARecordingAcrossTheSpringChangeExportsWhatTheChartShows)
{
    // Every ten minutes from 00:00 to 03:00 UTC on 2026-03-29; Berlin's clocks go from 02:00 to
    // 03:00 at 01:00 UTC.
    const std::int64_t t0 = quvtest::utcNs(2026, 3, 29);
    quvtest::ChannelFixture channel{QStringLiteral("T"), QStringLiteral("°C"), {}};
    for (int i = 0; i <= 18; ++i)
        channel.values.emplace_back(t0 + i * 10 * kMinute, float(i));
    const QString data = file(QStringLiteral("Spring.qrec"));
    quvtest::writeDataFile(data, {channel});
    open({{data, {QStringLiteral("T")}}});
    const TViewerSensorList& list = *ViewerLoggerList().List(0);
    const auto shown = [&](std::int64_t ns) {
        return FormatDateTime(QStringLiteral("hh:nn"), ChartWallTime(list.ChartX(ns)));
    };
    EXPECT_EQ(shown(t0), QStringLiteral("01:00"));
    EXPECT_EQ(shown(t0 + 60 * kMinute), QStringLiteral("03:00"));
    EXPECT_EQ(shown(t0 + 180 * kMinute), QStringLiteral("05:00"));

    const struct {
        const char* trace;
        int first;
        int last;
    } ranges[] = {{"the whole recording", 0, 18}, {"an hour of summer time", 9, 15}};
    for (const auto& r : ranges) {
        SCOPED_TRACE(r.trace);
        if (r.first > 0)
            viewer->ChartMain()->setRangeX({chartX(t0 + r.first * 10 * kMinute), chartX(t0 + r.last * 10 * kMinute)});
        const QString out = file(QStringLiteral("spring.csv"));
        exportTo(viewer->Action("btnExportCSV"), out);
        const auto rows = quvtest::readCsv(out, QStringLiteral(","));
        ASSERT_EQ(rows.size(), 19u + std::size_t(r.last - r.first + 1));
        EXPECT_EQ(rows[19].value(1), QString::number(r.first) + QStringLiteral(".000"));
        EXPECT_EQ(rows.back().value(1), QString::number(r.last) + QStringLiteral(".000"));
    }
}

TEST_F(ViewerExportTest, XlsxOfTwoFilesProposesADatedNameAndLeavesHiddenFilesOut)
{
    const QString a = file(QStringLiteral("a.qrec"));
    const QString b = file(QStringLiteral("b.qrec"));
    const QString c = file(QStringLiteral("c.qrec"));
    quvtest::writeDataFile(a, {countingChannel(QStringLiteral("A1"), 30)});
    quvtest::writeDataFile(b, {countingChannel(QStringLiteral("B1"), 30, 100)});
    quvtest::writeDataFile(c, {countingChannel(QStringLiteral("C1"), 30, 200)});
    open({{a, {QStringLiteral("A1")}}, {b, {QStringLiteral("B1")}}, {c, {QStringLiteral("C1")}}});
    row(QStringLiteral("C1"), TViewViewer::tcChannelVisible)->setCheckState(Qt::Unchecked);
    viewer->btnZoomResetClick();

    const QString out = file(QStringLiteral("both.xlsx"));
    exportTo(viewer->Action("btnExportXLS"), out);

    ASSERT_EQ(boxes->fileDialogs.size(), 1u);
    EXPECT_EQ(boxes->fileDialogs[0].title, QStringLiteral("Export visible channels to XLSX"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^export_\\d{8}_\\d{6}$")).match(boxes->fileDialogs[0].proposedName).hasMatch())
        << boxes->fileDialogs[0].proposedName.toStdString();
    EXPECT_EQ(boxes->fileDialogs[0].defaultExt, QStringLiteral("xlsx"));
    ASSERT_EQ(boxes->shown.back().message, QStringLiteral("Export completed successfully."));

    const QJsonArray sheet = quvtest::readXlsx(out);
    ASSERT_EQ(sheet.size(), 19 + 30) << "the whole recording: the range after a zoom reset";
    // Names row: the time column, then the two visible files' channels in either order.
    const QJsonArray names = sheet[13].toArray();
    ASSERT_EQ(names.size(), 3);
    QStringList channels{names[1].toArray()[0].toString(), names[2].toArray()[0].toString()};
    channels.sort();
    EXPECT_EQ(channels, (QStringList{QStringLiteral("A1"), QStringLiteral("B1")}));
    const QJsonArray last = sheet.last().toArray();
    EXPECT_EQ(last[1].toArray()[1].toString(), QStringLiteral("n"));
    EXPECT_DOUBLE_EQ(last[1].toArray()[0].toDouble() + last[2].toArray()[0].toDouble(), 29 + 129);
}

TEST_F(ViewerExportTest, CancelledWizardDialogOrJobLeavesNoFile)
{
    const QString data = file(QStringLiteral("long.qrec"));
    quvtest::writeDataFile(data, {countingChannel(QStringLiteral("T"), 200000), countingChannel(QStringLiteral("U"), 200000)});
    open({{data, {QStringLiteral("T"), QStringLiteral("U")}}});
    viewer->btnZoomResetClick();
    const QString out = file(QStringLiteral("never.csv"));

    // The wizard cancelled: no save dialog, no message.
    quvtest::answerExportWizard(false);
    viewer->Action("btnExportCSV")->trigger();
    EXPECT_TRUE(boxes->fileDialogs.empty());
    // The save dialog cancelled: nothing started, no message.
    quvtest::answerExportWizard(true);
    boxes->answerFiles({});
    viewer->Action("btnExportXLS")->trigger();
    EXPECT_EQ(boxes->fileDialogs.size(), 1u);
    EXPECT_TRUE(boxes->shown.empty());
    EXPECT_TRUE(main->GUIApp()->StatusBar()->findChildren<QProgressBar*>().isEmpty());

    // "X" in the status-bar panel while the job runs.
    quvtest::answerExportWizard(true);
    boxes->answerFiles({out});
    viewer->Action("btnExportCSV")->trigger();
    const auto cancels = main->GUIApp()->StatusBar()->findChildren<QToolButton*>(QStringLiteral("btnExportCancel"));
    ASSERT_EQ(cancels.size(), 1);
    QPointer<QToolButton> cancel = cancels.front();
    cancel->click();
    ASSERT_TRUE(spinUntil([&] { return cancel.isNull(); }));
    ASSERT_EQ(boxes->shown.size(), 1u);
    const QString message = boxes->shown[0].message;
    // The worker may have finished before the click reached it; then the export stands.
    if (message.startsWith(QStringLiteral("Export failed."))) {
        EXPECT_EQ(message, QStringLiteral("Export failed.: Cancelled by user"));
        EXPECT_FALSE(QFileInfo::exists(out));
    } else {
        EXPECT_TRUE(QFileInfo::exists(out));
    }
}

TEST_F(ViewerExportTest, Screenshots)
{
    QUV_SHOTS_OR_SKIP();
    const QString data = file(QStringLiteral("SN4711_20250106_000000.qrec"));
    quvtest::writeDataFile(data, {countingChannel(QStringLiteral("T"), 400000), countingChannel(QStringLiteral("U"), 400000)});
    main->show();
    open({{data, {QStringLiteral("T"), QStringLiteral("U")}}});
    quvtest::answerExportWizard(true);
    boxes->answerFiles({file(QStringLiteral("shot.xlsx"))});
    viewer->Action("btnExportXLS")->trigger();
    // The panel while the job runs.
    quvtest::spinFor(150);
    quvtest::saveShot(*main, QStringLiteral("viewer"), QStringLiteral("export-running"), quvtest::shotLanguage());
    ASSERT_TRUE(spinUntil([&] { return !boxes->shown.empty(); }, 120000));
}
