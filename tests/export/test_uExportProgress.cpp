// ctest-label: export
// The export commands' shared road: the status-bar panel with its progress bar and "X", the job
// on its worker thread, the outcome as a notice through the scripted dialog service, and the
// panel gone afterwards.

#include "export/wizard/uExportProgress.h"

#include "core/ucQuvDlg.h"

#include "ExportTestSupport.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QProgressBar>
#include <QStatusBar>
#include <QToolButton>

namespace {

using namespace quv;

// Runs exports through the status-bar panel and checks what the user gets to see. Start puts the
// panel into a status widget and begins the job; the test then runs the event loop until its
// QPointer to that widget turns null, which marks the end of the export. By then the notice has
// been recorded in dialogs, where the tests read its type and text.
struct PanelRig {
    // Must stay the first member: data and out are initialised from it, and members are built in
    // the order of declaration.
    QTemporaryDir dir;
    QString data = dir.filePath(QStringLiteral("in.qrec"));
    QString out = dir.filePath(QStringLiteral("out.csv"));
    QStatusBar bar;
    TScopedScriptedQuvDlg dialogs;

    PanelRig()
    {
        const auto values = quvtest::rampValues(0, 30000);
        // Two channels, so that an export of "U" alone can be told from one that ignores the
        // selection.
        quvtest::writeDataFile(data, {{QStringLiteral("T"), QStringLiteral("°C"), values},
                                      {QStringLiteral("U"), QStringLiteral("V"), values}});
    }

    // The bar owns the widget, but the export deletes it at its end, so callers hold it in a
    // QPointer and ask for a new one per export.
    QWidget* statusPanel()
    {
        auto* panel = new QWidget(&bar);
        new QHBoxLayout(panel);
        bar.addPermanentWidget(panel);
        return panel;
    }
};

TEST(ExportProgress, PanelFollowsTheJobAndGoesWithIt)
{
    PanelRig rig;
    QPointer<QWidget> status = rig.statusPanel();
    std::vector<QString> texts;
    TExportProgressPanel* panel = TExportProgressPanel::Start(
        status, quvtest::optionsFor(qefCSV, rig.out), {{rig.data, {QStringLiteral("U")}}}, TQuvExportTimeRange::AllData());
    // Read before the event loop runs again, so no queued progress text can have replaced the
    // starting text yet.
    EXPECT_EQ(panel->ProgressBar()->format(), QStringLiteral("Starting CSV export..."));
    EXPECT_EQ(panel->CancelButton()->text(), QStringLiteral("X"));
    EXPECT_EQ(panel->width(), 500);
    ASSERT_TRUE(quvtest::spinUntil([&] { return status.isNull(); }));
    ASSERT_EQ(rig.dialogs->shown.size(), 1u);
    EXPECT_EQ(rig.dialogs->shown[0].type, mtInformation);
    EXPECT_EQ(rig.dialogs->shown[0].message, QStringLiteral("Export completed successfully."));
    const auto rows = quvtest::readCsv(rig.out, QStringLiteral(";"));
    // Thirteen rows of file header come before the column headings at index 13. The guard keeps a
    // short file from being read past its end.
    ASSERT_GT(rows.size(), 13u);
    EXPECT_EQ(rows[13], (QStringList{QStringLiteral("SEKUNDEN"), QStringLiteral("U")}));
}

TEST(ExportProgress, FailureAndCancelReachTheUser)
{
    PanelRig rig;
    QPointer<QWidget> status = rig.statusPanel();
    const QString gone = rig.dir.filePath(QStringLiteral("gone.qrec"));
    // The input file does not exist, so the job fails with its own error text, which the notice
    // appends to "Export failed." after a colon.
    TExportProgressPanel::Start(status, quvtest::optionsFor(qefXLSX, rig.out), {{gone, {}}},
                                TQuvExportTimeRange::AllData());
    ASSERT_TRUE(quvtest::spinUntil([&] { return status.isNull(); }));
    ASSERT_EQ(rig.dialogs->shown.size(), 1u);
    EXPECT_EQ(rig.dialogs->shown[0].type, mtError);
    EXPECT_EQ(rig.dialogs->shown[0].message, QStringLiteral("Export failed.: File not found: ") + gone);

    // "X" while the job runs: the job's cancel text, no file.
    QPointer<QWidget> second = rig.statusPanel();
    TExportProgressPanel* panel = TExportProgressPanel::Start(second, quvtest::optionsFor(qefCSV, rig.out),
                                                              {{rig.data, {}}}, TQuvExportTimeRange::AllData());
    // Clicked right after the start, without waiting for the writer, so either outcome below is
    // possible.
    panel->CancelButton()->click();
    ASSERT_TRUE(quvtest::spinUntil([&] { return second.isNull(); }));
    // The rig's dialogs add up over both exports, so this notice is the second one.
    ASSERT_EQ(rig.dialogs->shown.size(), 2u);
    const QString message = rig.dialogs->shown[1].message;
    // The worker may have finished before the click reached it; then the export stands.
    if (message.startsWith(QStringLiteral("Export failed.")))
        EXPECT_EQ(message, QStringLiteral("Export failed.: Cancelled by user"));
    else
        EXPECT_TRUE(QFileInfo::exists(rig.out));
}

} // namespace
