// ctest-label: export
// The data files view's CSV and XLSX export of its selected rows, in the main window (offscreen,
// dialog service scripted, the options wizard answered by a timer), over a cache that the real
// import filled from the data folder: the save dialog's proposal, the range of the selected
// channels, unselected channels left out, and Python's csv and openpyxl as the readers.
#include "app/ExportCommandSupport.h"
#include "app/datafiles/CacheTestSupport.h"
#include "support/HermeticHome.h"
#include "support/ScopedTimeZone.h"

#include "app/datafiles/uDataFilesGrid.h"
#include "app/uGUIApplication.h"
#include "app/uMain.h"
#include "app/datafiles/uViewDataFiles.h"
#include "core/uLangText.h"
#include "core/ucFiles.h"
#include "core/ucQuvDlg.h"

#include <QAction>
#include <QRegularExpression>

using namespace quv;
using quvtest::countingChannel;
using quvtest::spinUntil;

namespace {

// Holds a temporary folder with data files and cache, the scripted dialogs and the main window.
// C++ destroys members in reverse order, so the time zone and the folder outlast the window that
// works with them.
class DataFilesExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QDir().mkpath(folder());
        makeView();
    }
    // Builds a fresh window on the same cache path and data folder. A test can therefore drop
    // main, change the cache and call this again to get the effect of a restart; view is fetched
    // anew because the old pointer dies with the old window.
    void makeView()
    {
        main = std::make_unique<TMainForm>();
        main->setGUIApplication(TBaseGUIApplication::create<TGUIApplication>(*main));
        view = main->GUIApp()->DataFilesView();
        view->setCacheParams({dir.filePath(QStringLiteral("cache.sqlite")), TCacheOpenMode::omCreateUTF16, 10000});
        view->setDataFolder(folder());
    }
    QString cache() const { return dir.filePath(QStringLiteral("cache.sqlite")); }
    void TearDown() override { main.reset(); }

    QString folder() const { return dir.filePath(QStringLiteral("data")); }
    QString data(const QString& name) const { return folder() + QLatin1Char('/') + name; }
    // Opens the cache; its first preparation imports the data folder's files.
    void openCache()
    {
        // A failed ASSERT leaves only this helper, not the calling test.
        ASSERT_TRUE(view->initializeDB());
        // Both conditions are needed: the view has to be ready and no file may still be in
        // processing, otherwise a test could select rows from a half-filled grid.
        ASSERT_TRUE(spinUntil([&] { return view->Initialized() && view->FileProcessingCount() == 0; }));
    }
    void exportTo(QAction* command, const QString& out)
    {
        // The wizard's answer and the save path have to be arranged before the trigger, because
        // the command asks for them while it runs.
        quvtest::answerExportWizard(true);
        boxes->answerFiles({out});
        command->trigger();
        // The wait ends at the first box shown, so boxes->shown must be empty on entry; a message
        // left from an earlier export would end it at once.
        ASSERT_TRUE(spinUntil([&] { return !boxes->shown.empty(); }));
        ASSERT_EQ(boxes->shown.back().message, QStringLiteral("Export completed successfully."));
    }

    quvtest::ScopedTimeZone zone{"Europe/Berlin"};
    QTemporaryDir dir;
    TScopedScriptedQuvDlg boxes;
    std::unique_ptr<TMainForm> main;
    TViewDataFiles* view = nullptr;
};

} // namespace

TEST_F(DataFilesExportTest, CsvOfTheSelectedChannelsOfOneFileOverTheirWholeRange)
{
    // The third argument is the first value and the step is 1: T runs from 0 to 89, U starts at
    // 1000 and V runs from 0.5 to 89.5. A value in the output thus tells which channel it came
    // from.
    quvtest::writeDataFile(data(QStringLiteral("Cellar.May.qrec")),
                           {countingChannel(QStringLiteral("T"), 90), countingChannel(QStringLiteral("U"), 90, 1000),
                            countingChannel(QStringLiteral("V"), 90, 0.5f)});
    // A second file that is never selected: W must not reach the output, and the proposed name
    // must still come from the one selected file.
    quvtest::writeDataFile(data(QStringLiteral("other.qrec")), {countingChannel(QStringLiteral("W"), 90)});
    openCache();
    // The file's group selected, then its channel U left out.
    TDataFilesGrid* grid = view->qgrDBDataFilesTableView;
    QAbstractItemModel* m = grid->model();
    QModelIndex group;
    // Finds the group by its three channels, since other.qrec has only one. This keeps the test
    // free of the order in which the grid lists the files.
    for (int r = 0; r < m->rowCount() && !group.isValid(); ++r)
        if (m->rowCount(m->index(r, 0)) == 3)
            group = m->index(r, 0);
    ASSERT_TRUE(group.isValid());
    grid->selectionModel()->select(group, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    for (int r = 0; r < m->rowCount(group); ++r)
        if (m->index(r, dfcChannel, group).data().toString() == QStringLiteral("U"))
            grid->selectionModel()->select(m->index(r, 0, group), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    // Three channels through the group less U gives two source rows; the group row itself is not
    // counted.
    ASSERT_EQ(grid->selectedSourceRows().size(), 2u);

    const QString out = dir.filePath(QStringLiteral("cellar.csv"));
    exportTo(view->btnRTExportCSV, out);

    ASSERT_EQ(boxes->fileDialogs.size(), 1u);
    EXPECT_EQ(boxes->fileDialogs[0].title, QStringLiteral("Export selected files to CSV"));
    // Only the last suffix is cut off, so the dot inside the name survives: Cellar.May.qrec
    // becomes Cellar.May.
    EXPECT_EQ(boxes->fileDialogs[0].proposedName, QStringLiteral("Cellar.May"));
    EXPECT_EQ(boxes->fileDialogs[0].initialDir, IncludeTrailingPathDelimiter(GetExportFolder()));
    const auto rows = quvtest::readCsv(out, QStringLiteral(","));
    // 19 rows precede the values, then comes one row for each of the 90 time stamps, which T and V
    // share. The values therefore fill rows 19 to 108.
    ASSERT_EQ(rows.size(), 19u + 90u) << "the first and the last value stay inside the cached range";
    EXPECT_EQ(rows[13], (QStringList{QStringLiteral("SEKUNDEN"), QStringLiteral("T"), QStringLiteral("V")}));
    // mid(1) skips the time column, leaving T and V; the first row holds their start values and
    // the last one those plus 89.
    EXPECT_EQ(rows[19].mid(1), (QStringList{QStringLiteral("0.000"), QStringLiteral("0.500")}));
    EXPECT_EQ(rows.back().mid(1), (QStringList{QStringLiteral("89.000"), QStringLiteral("89.500")}));
}

TEST_F(DataFilesExportTest, XlsxOfTwoFilesProposesADatedName)
{
    // A1 and B1 have 40 values each from the same start time, so the rows of both files can be
    // merged by time stamp.
    quvtest::writeDataFile(data(QStringLiteral("a.qrec")), {countingChannel(QStringLiteral("A1"), 40)});
    quvtest::writeDataFile(data(QStringLiteral("b.qrec")), {countingChannel(QStringLiteral("B1"), 40, 100)});
    openCache();
    view->qgrDBDataFilesTableView->selectAllRows(true);

    const QString out = dir.filePath(QStringLiteral("both.xlsx"));
    exportTo(view->btnRTExportXLSX, out);

    ASSERT_EQ(boxes->fileDialogs.size(), 1u);
    EXPECT_EQ(boxes->fileDialogs[0].title, QStringLiteral("Export selected files to XLSX"));
    // With two files there is no single name to propose. The name is built from the current time,
    // so only its form can be checked: eight digits, an underscore, six digits.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^export_\\d{8}_\\d{6}$")).match(boxes->fileDialogs[0].proposedName).hasMatch());
    const QJsonArray sheet = quvtest::readXlsx(out);
    // 59 rows in all; without the merging of equal times there would be 19 + 80 = 99.
    ASSERT_EQ(sheet.size(), 19 + 40) << "equal time stamps of the two files share their rows";
    const QJsonArray names = sheet[13].toArray();
    ASSERT_EQ(names.size(), 3);
    // Each cell arrives as an array with its value in front. Column 0 is the time, and the two
    // names are sorted because the test leaves the order of the files open.
    QStringList channels{names[1].toArray()[0].toString(), names[2].toArray()[0].toString()};
    channels.sort();
    EXPECT_EQ(channels, (QStringList{QStringLiteral("A1"), QStringLiteral("B1")}));
}

TEST_F(DataFilesExportTest, RowsWithUnreadableCachedTimesTakeTheirTimesFromTheFile)
{
    const QString path = data(QStringLiteral("Cellar.qrec"));
    quvtest::writeDataFile(path, {countingChannel(QStringLiteral("T"), 30)});
    openCache();
    // Closes the window before the database is edited from outside. From here until makeView the
    // view pointer is dangling.
    main.reset();
    // 'x' cannot be read as a time, so the cached row no longer supplies a range for the export.
    quvtest::sqlite(cache(), {QStringLiteral("update quv_data_files set channel_start_time = 'x', channel_end_time = 'x'")});
    makeView();
    openCache();
    view->qgrDBDataFilesTableView->selectAllRows(true);
    const QString out = dir.filePath(QStringLiteral("cellar.csv"));
    exportTo(view->btnRTExportCSV, out);
    // All 30 values are there, which a range taken from the cached text could not give.
    EXPECT_EQ(quvtest::readCsv(out, QStringLiteral(",")).size(), 19u + 30u);

    // The file gone as well: nothing to export, and no file written.
    QFile::remove(path);
    // Removes the success message of the first export, so that the check below sees only the new
    // one.
    boxes->shown.clear();
    const QString none = dir.filePath(QStringLiteral("none.csv"));
    boxes->answerFiles({none});
    quvtest::answerExportWizard(true);  // not shown; it would only keep a wrong export from waiting
    // Triggered directly because exportTo insists on the success message. The refusal is expected
    // by the time trigger returns, hence no waiting.
    view->btnRTExportCSV->trigger();
    ASSERT_FALSE(boxes->shown.empty());
    EXPECT_EQ(boxes->shown.back().message, LoadLangText(ltTheSelectedFilesHoldNoValues));
    EXPECT_FALSE(QFile::exists(none));
}
