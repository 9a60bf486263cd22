// ctest-label: cache
// The data files view over a cache in a temporary folder: grouping and its stored index, the
// "New files" rule, missing files and their purge, the hand-over of a readout counted down to the
// refresh, the threshold of the range selection, the time filter in local time, and damaged
// files and caches. Caches are filled by the sqlite3 shell or by the real import.

#include "app/datafiles/CacheTestSupport.h"
#include "support/EventLoop.h"
#include "support/HermeticHome.h"
#include "support/MessageCapture.h"
#include "support/ScopedTimeZone.h"
#include "tools/datafile_fixture.h"
#include "core/uLangText.h"
#include "core/ucQuvDateTime.h"

#include "app/datafiles/uDataFilesGrid.h"
#include "app/datafiles/uSelectedFiles.h"
#include "app/datafiles/uViewDataFiles.h"
#include "app/datafiles/ufDataFilesFilterBuilder.h"
#include "app/datafiles/ufFilterByTime.h"
#include "control/uControlHooks.h"
#include "core/uApplicationSettings.h"
#include "core/ucQuvDlg.h"
#include "gui/uFrameLoadingOverlay.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace quv;
using namespace quvtest;

namespace {

// Nanoseconds in a second, the unit of the stored channel times: seven values one second apart
// from 0 end at 6 * kSecond.
constexpr qint64 kSecond = 1'000'000'000LL;

// One call to the viewer or to the range wizard, as the view made it. The files are listed once
// each, while counts and ends run on over the channels of all files: a file with two channels and
// one with a single channel give two files but three counts.
struct OpenCall {
    QStringList files;
    QList<qint64> counts;
    QList<TDateTime> ends;
    bool withRange = false;
    bool wizard = false;
};

// Each test gets its own temporary folder with the settings, the cache and a data folder side by
// side. The usual order is to fill the cache with insertRows or the data folder with files, then
// call makeView, then drive the view's actions and look at its models. A test may build several
// views one after the other over the same cache and settings.
class ViewFixture : public ::testing::Test {
protected:
    // Declared first so that it is destroyed last, after everything that may still hold files in
    // it.
    QTemporaryDir dir;
    std::unique_ptr<ScriptedSession> session;
    // Owned by the session and valid only until TearDown resets it.
    TScriptedQuvDlgPresenter* dlg = nullptr;
    // Filled by record(); tests that open files in several rounds clear it between them, because
    // they expect exactly one call.
    std::vector<OpenCall> opened;

    QString db() const { return dir.filePath(QStringLiteral("cache.sqlite")); }
    QString folder() const { return dir.filePath(QStringLiteral("data")); }
    // Paths are compared as plain strings with those the view reports, so every test builds them
    // here and none spells one out.
    QString data(const QString& name) const { return folder() + QLatin1Char('/') + name; }

    void SetUp() override
    {
        // The folder has to exist before a test writes its first data file into it.
        QDir().mkpath(folder());
        session = std::make_unique<ScriptedSession>(dir.filePath(QStringLiteral("settings.ini")));
        dlg = session->dlg;
    }
    void TearDown() override
    {
        session.reset();
        // The hook is global and is set once a view has been made, so it is cleared here;
        // otherwise it would outlast the view and the test it belongs to.
        ControlHooks().addNewQUVFileList = nullptr;
    }

    // Builds a view on the fixture's cache and folder with the viewer and the wizard replaced by
    // recorders. With init false the cache stays unopened, for tests that prepare it ahead or
    // expect the opening to fail.
    std::unique_ptr<TViewDataFiles> makeView(bool init = true)
    {
        std::unique_ptr<TViewDataFiles> view(TQUVFrame::create<TViewDataFiles>(nullptr, nullptr));
        // Cache and folder are set before initializeDB, which opens the one and starts the import
        // from the other.
        view->setCacheParams({db(), TCacheOpenMode::omCreateUTF16, 10000});
        view->setDataFolder(folder());
        // The callbacks hold the fixture's this pointer, which is sound because the views are
        // locals of the test body and go before the fixture does.
        view->OpenInViewer = [this](TSelectedFiles& files, bool withRange) { record(files, withRange, false); };
        view->RunRangeWizard = [this](TSelectedFiles& files) {
            record(files, true, true);
            return 1;
        };
        // A fixed size keeps the number of rows on the first screen and the widths behind the
        // caption checks the same for every test.
        view->resize(1200, 700);
        if (init) {
            EXPECT_TRUE(view->initializeDB());
            // A true result from initializeDB does not mean the table is filled: the import goes
            // on in the event loop. Both conditions are needed, as a count of 0 may also hold
            // before the import has begun.
            EXPECT_TRUE(spinUntil([&] { return view->Initialized() && view->FileProcessingCount() == 0; }));
        }
        return view;
    }

    // Copies names, counts and end times out during the call, so that nothing in opened refers to
    // the view's selection afterwards.
    void record(TSelectedFiles& files, bool withRange, bool wizard)
    {
        OpenCall call{{}, {}, {}, withRange, wizard};
        for (int i = 0; i < files.Count(); ++i) {
            call.files << files.Item(i)->FileName;
            for (const auto& c : files.Item(i)->FChannelInfoList) {
                call.counts << c->ValueCount;
                call.ends << c->EndTime;
            }
        }
        opened.push_back(call);
    }

    // Rows by the sqlite3 shell: (path, channel, count, record start "yyyy-mm-dd hh:mm:ss.zzz" UTC).
    void insertRows(const QList<std::tuple<QString, QString, qint64, QString>>& rows)
    {
        // Opening and closing once creates the file and its tables, without which the inserts
        // would fail. On an existing cache it changes nothing that matters here, so rows can also
        // be added later while a view is open.
        TCacheConnection c;
        ASSERT_TRUE(c.open({db(), TCacheOpenMode::omCreateUTF16, 1000}));
        c.close();
        QStringList sql;
        // Start and end are the same instant for the record and for the channel, and every row has
        // serial number 1001, so grouping by serial number gives one group. The texts go between
        // quotes unescaped and must not contain a single quote.
        for (const auto& [path, channel, count, start] : rows)
            sql << QStringLiteral("insert into quv_data_files(serial_number, logger_name, model, channel, channel_unit, "
                                  "record_start_time, record_end_time, data_file_path, recorded_values, "
                                  "channel_start_time, channel_end_time) values ('1001', 'Logger', 'M', '%1', 'C', "
                                  "'%4', '%4', '%2', %3, '%4', '%4');")
                       .arg(channel, path)
                       .arg(count)
                       .arg(start);
        sqlite(db(), {sql.join(QLatin1Char(' '))});
    }

    // Every group caption spans its row, as laid out.
    static void expectSpanningCaptions(TViewDataFiles& view)
    {
        // Call this only while the view is grouped: without groups the top rows are data rows,
        // which do not span.
        TDataFilesGrid* grid = view.qgrDBDataFilesTableView;
        QAbstractItemModel* m = grid->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            EXPECT_TRUE(grid->isFirstColumnSpanned(r, {})) << r;
            // The flag alone does not prove that the row was laid out with it. A caption confined
            // to its first column is no wider than that column, and a row not laid out has an
            // empty rectangle; both fail here.
            EXPECT_GT(grid->visualRect(m->index(r, 0)).width(), grid->columnWidth(0)) << r;
        }
    }

    // Counts data rows in the model the grid shows, after the filter and whether or not their
    // group is open. Groups of 2 and 1 rows give 3.
    static int visibleDataRows(TViewDataFiles& view)
    {
        QAbstractItemModel* m = view.qgrDBDataFilesTableView->model();
        int n = 0;
        for (int r = 0; r < m->rowCount(); ++r) {
            const int children = m->rowCount(m->index(r, 0));
            // A top row without children is a data row only when there is no grouping; under
            // grouping it would be an empty group and adds 0.
            n += children > 0 ? children : (view.GroupModel()->groupColumn() < 0 ? 1 : 0);
        }
        return n;
    }
};

// Clicking the button of the active grouping again removes the grouping, and that choice is stored
// and taken up by the next view.
TEST_F(ViewFixture, GroupedByFileUntilRecordingIsClickedAgain)
{
    insertRows({{"/x/a.qrec", "T1", 1, "2024-01-01 10:00:00.000"}, {"/x/a.qrec", "T2", 1, "2024-01-01 10:00:00.000"},
                {"/x/b.qrec", "T1", 1, "2024-01-01 10:00:00.000"}});
    {
        auto view = makeView();
        // With fresh settings the view starts grouped by file: three rows over two paths make two
        // groups.
        EXPECT_TRUE(view->btnDFSortRecordID->isChecked());
        EXPECT_EQ(view->GroupModel()->groupColumn(), dfcDataFilePath);
        EXPECT_EQ(view->qgrDBDataFilesTableView->model()->rowCount(), 2);
        expectSpanningCaptions(*view);
        view->btnDFSortRecordID->trigger();
        EXPECT_FALSE(view->btnDFSortRecordID->isChecked());
        EXPECT_EQ(view->GroupModel()->groupColumn(), -1);
        // The stored index is 0 for no grouping, while the group model says -1 for the same state.
        EXPECT_EQ(AppSettings->DataFilesGroupingIndex(), 0);
        view->btnDFSortSN->trigger();
        EXPECT_EQ(AppSettings->DataFilesGroupingIndex(), 5);
        EXPECT_EQ(view->qgrDBDataFilesTableView->model()->rowCount(), 1);
        expectSpanningCaptions(*view);
        // Leaves the stored index at no grouping before this view goes at the end of the block, so
        // the next view has something other than the default to restore.
        view->btnDFSortSN->trigger();
    }
    auto next = makeView();
    EXPECT_EQ(next->GroupModel()->groupColumn(), -1);
    // Without groups each of the three cached rows is a top row.
    EXPECT_EQ(next->qgrDBDataFilesTableView->model()->rowCount(), 3);
}

// Follows the list of current files through three sources: the import of the first preparation, a
// readout handed over by the hook, and a file found by a later check.
TEST_F(ViewFixture, NewFilesAreTheReadoutsAndTheLaterPreparations)
{
    // Written before the view exists, so the first preparation imports it and it must not count as
    // new.
    makeSimpleDataFile(data("first.qrec"));
    auto view = makeView();
    EXPECT_EQ(view->TableModel()->rowCount(), 1);
    EXPECT_TRUE(view->CurrentFiles().isEmpty());

    // A readout hands over three files: the count runs down to 0, then the overlay goes and the
    // table holds them.
    for (const char* name : {"r1.qrec", "r2.qrec", "r3.qrec"})
        makeSimpleDataFile(data(name));
    QList<int> counts;
    ASSERT_TRUE(ControlHooks().addNewQUVFileList);
    ControlHooks().addNewQUVFileList({data("r1.qrec"), data("r2.qrec"), data("r3.qrec")}, true);
    // Taken before the event loop runs again, so the full count of 3 is seen before any file has
    // been worked off.
    counts << view->FileProcessingCount();
    ASSERT_TRUE(spinUntil([&] {
        // Notes each change the loop happens to see. Two files may be finished between two looks,
        // so only the first and last values are checked, not 2 and 1.
        if (counts.last() != view->FileProcessingCount())
            counts << view->FileProcessingCount();
        return view->FileProcessingCount() == 0;
    }));
    EXPECT_EQ(counts.first(), 3);
    EXPECT_EQ(counts.last(), 0);
    EXPECT_EQ(view->LoadingOverlay(), nullptr);
    // The one file from the start and the three of the readout.
    EXPECT_EQ(view->TableModel()->rowCount(), 4);
    EXPECT_EQ(view->CurrentFiles().size(), 3);

    // The first preparation imported a file, so the files later preparations find count as new;
    // the first preparation's own did not.
    makeSimpleDataFile(data("later.qrec"));
    view->verifyQUVFilesExist();
    // verifyQUVFilesExist only starts the check. First the preparation must end, then the files it
    // found must be worked off, so the wait asks for both.
    ASSERT_TRUE(spinUntil([&] { return !view->PreparationRunning() && view->FileProcessingCount() == 0; }));
    EXPECT_TRUE(view->CurrentFiles().contains(data("later.qrec")));
    EXPECT_FALSE(view->CurrentFiles().contains(data("first.qrec")));

    view->btnDFSourceRecent->trigger();
    // Five files are in the table; the filter leaves the three of the readout and later.qrec, and
    // drops first.qrec.
    EXPECT_EQ(visibleDataRows(*view), 4);
    view->btnDFSourceRecent->trigger();
    EXPECT_EQ(visibleDataRows(*view), 5);
}

// A file that vanishes from the disk keeps its row, marked red, until the user purges it; only
// then does it leave the table and the cache.
TEST_F(ViewFixture, MissingFileIsRedUntilPurged)
{
    makeSimpleDataFile(data("keep.qrec"));
    makeSimpleDataFile(data("gone.qrec"));
    auto view = makeView();
    ASSERT_EQ(view->TableModel()->rowCount(), 2);
    EXPECT_FALSE(view->btnDFPurgeMissingFiles->isEnabled());
    // Only the disk changes here. The row stays in the cache, which is why the table still has 2
    // rows after the check.
    ASSERT_TRUE(QFile::remove(data("gone.qrec")));
    view->verifyQUVFilesExist();
    ASSERT_TRUE(spinUntil([&] { return !view->PreparationRunning() && view->FileProcessingCount() == 0; }));
    EXPECT_EQ(view->MissingFiles(), QStringList{data("gone.qrec")});
    EXPECT_TRUE(view->btnDFPurgeMissingFiles->isEnabled());
    EXPECT_EQ(view->TableModel()->rowCount(), 2);
    for (int r = 0; r < view->TableModel()->rowCount(); ++r) {
        const bool missing = view->TableModel()->record(r).data_file_path == data("gone.qrec");
        const QVariant bg = view->TableModel()->index(r, dfcChannel).data(Qt::BackgroundRole);
        // Compares both ways: the missing file must be red and the file still there must not be.
        EXPECT_EQ(bg.isValid() && bg.value<QBrush>().color() == QColor(Qt::red), missing);
    }
    view->btnDFPurgeMissingFiles->trigger();
    EXPECT_FALSE(view->btnDFPurgeMissingFiles->isEnabled());
    // The purge is done when the trigger returns, so there is no wait before this check.
    EXPECT_EQ(view->TableModel()->rowCount(), 1);
    // Asks the cache file itself, since a row dropped only from the table would come back with the
    // next view.
    EXPECT_EQ(sqlite(db(), {QStringLiteral("select count(*) from quv_data_files where data_file_path like '%gone%'")}),
              QStringLiteral("0"));
}

TEST_F(ViewFixture, PurgeKeepsTheSelectionOnItsFiles)
{
    // c.qrec selected, b.qrec purged before it: the selection stays on c, and the viewer opens c,
    // grouped by file and without groups.
    for (const int group : {int(dfcDataFilePath), -1}) {
        SCOPED_TRACE(group);
        // Each round starts from an empty cache, and the files are written again because the round
        // before removed b.qrec. The view of that round is already gone, so the cache is closed.
        QFile::remove(db());
        for (const char* name : {"a.qrec", "b.qrec", "c.qrec", "d.qrec"})
            makeSimpleDataFile(data(QString::fromLatin1(name)));
        opened.clear();
        auto view = makeView();
        // Set on the group model directly, so both rounds run the same steps without the buttons.
        view->GroupModel()->setGroupColumn(group);
        TDataFilesGrid* grid = view->qgrDBDataFilesTableView;
        QAbstractItemModel* m = grid->model();
        // Visits captions and data rows alike, so it works with and without groups. The lambda
        // gets itself as an argument because a lambda with an auto variable cannot name itself in
        // its own body.
        const auto selectFile = [&](const QModelIndex& parent, auto& self) -> void {
            for (int r = 0; r < m->rowCount(parent); ++r) {
                const QModelIndex index = m->index(r, 0, parent);
                self(index, self);
                // A grid index goes through the filter to the group model and from there to a row
                // of the table; captions have no such row and give a negative number.
                const int row = view->GroupModel()->sourceRow(grid->filterModel()->mapToSource(index));
                if (row >= 0 && view->TableModel()->record(row).data_file_path == data("c.qrec"))
                    grid->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
            }
        };
        selectFile(QModelIndex(), selectFile);
        ASSERT_EQ(grid->selectedSourceRows().size(), 1u);
        ASSERT_TRUE(QFile::remove(data("b.qrec")));
        view->verifyQUVFilesExist();
        ASSERT_TRUE(spinUntil([&] { return !view->PreparationRunning() && view->FileProcessingCount() == 0; }));
        view->btnDFPurgeMissingFiles->trigger();
        ASSERT_EQ(view->TableModel()->rowCount(), 3);
        const std::vector<int> rows = grid->selectedSourceRows();
        // With the rows in name order, c moves from row 2 to row 1 when b goes. A selection held
        // by row number would now name d.
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(view->TableModel()->record(rows[0]).data_file_path, data("c.qrec"));
        view->btnDFViewFiles->trigger();
        // The opened file is checked as well as the selected row, because the viewer gets its list
        // by way of the selection.
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].files, QStringList{data("c.qrec")});
    }
}

// The limit applies to the largest single channel and not to a sum: in the second case file a has
// 5,000,009 values over its two channels and the selection 5,000,019, yet no wizard runs.
TEST_F(ViewFixture, RangeSelectionFromTheThresholdOn)
{
    struct Case {
        const char* name;
        qint64 count;
        bool wizard;
    };
    const Case cases[] = {{"at the limit", 5'000'000, true}, {"below it", 4'999'999, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(db());
        opened.clear();
        insertRows({{"/x/a.qrec", "T1", 10, "2024-01-01 10:00:00.000"}, {"/x/a.qrec", "T2", c.count, "2024-01-01 10:00:00.000"},
                    {"/x/b.qrec", "T1", 10, "2024-01-01 10:00:00.000"}});
        auto view = makeView();
        // With nothing selected the action must not reach the viewer, and it must be disabled
        // rather than open an empty list.
        view->btnDFViewFiles->trigger();
        EXPECT_TRUE(opened.empty()) << "nothing selected";
        EXPECT_FALSE(view->btnDFViewFiles->isEnabled());
        view->qgrDBDataFilesTableView->selectAllRows(true);
        EXPECT_TRUE(view->btnDFViewFiles->isEnabled());
        view->btnDFViewFiles->trigger();
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].wizard, c.wizard);
        // Without the wizard the plain viewer call must not carry a range either.
        EXPECT_FALSE(opened[0].withRange && !c.wizard);
        // File a has two selected channels but is listed once, with both counts kept in cache
        // order.
        EXPECT_EQ(opened[0].files, (QStringList{"/x/a.qrec", "/x/b.qrec"}));
        EXPECT_EQ(opened[0].counts, (QList<qint64>{10, c.count, 10}));
    }
}

// Runs one view through several groupings and searches and compares the whole shown tree as text.
// Each case sets both the grouping and the search, so nothing from the case before remains.
TEST_F(ViewFixture, GridShowsTheFilteredRowsUnderTheirGroups)
{
    // Groups in ascending order with the rows the search leaves them, each row in cache order
    // under its own group; a group the search empties is gone.
    insertRows({{"/x/c.qrec", "RH", 1, "2024-01-01 10:00:00.000"}, {"/x/a.qrec", "T2", 1, "2024-01-01 10:00:00.000"},
                {"/x/b.qrec", "T1", 1, "2024-01-01 10:00:00.000"}, {"/x/a.qrec", "T1", 1, "2024-01-01 10:00:00.000"}});
    auto view = makeView();
    const QString file = DataFilesColumnCaption(dfcDataFilePath) + QStringLiteral(": ");
    const QString channel = DataFilesColumnCaption(dfcChannel) + QStringLiteral(": ");
    struct Case {
        int group;
        const char* search;
        QStringList shown;
    };
    // A line is the caption, a bar and the rows as file:channel. T2 of file a was inserted before
    // its T1, so it comes first in the group. The search ignores case, as t1 finds T1, and looks
    // at the path even when grouped by channel, as a.q does.
    const Case cases[] = {
        {dfcDataFilePath, "", {file + "a.qrec (2)|a:T2 a:T1", file + "b.qrec (1)|b:T1", file + "c.qrec (1)|c:RH"}},
        {dfcDataFilePath, "t1", {file + "a.qrec (1)|a:T1", file + "b.qrec (1)|b:T1"}},
        {dfcChannel, "", {channel + "RH (1)|c:RH", channel + "T1 (2)|b:T1 a:T1", channel + "T2 (1)|a:T2"}},
        {dfcChannel, "a.q", {channel + "T1 (1)|a:T1", channel + "T2 (1)|a:T2"}},
        {-1, "", {"|c:RH", "|a:T2", "|b:T1", "|a:T1"}},
        {-1, "T1", {"|b:T1", "|a:T1"}},
        {-1, "nowhere", {}},
    };
    TDataFilesFilterProxy* shown = view->FilterModel();
    const auto rowText = [&](const QModelIndex& index) {
        const int row = view->GroupModel()->sourceRow(shown->mapToSource(index));
        // A caption where a data row belongs gets a text that matches no expected line, instead of
        // an index of -1 into the table.
        if (row < 0)
            return QStringLiteral("group?");
        const TDataFilesRecord& r = view->TableModel()->record(row);
        // Position 3 of a path such as /x/a.qrec is the file's letter, here a.
        return r.data_file_path.mid(3, 1) + QLatin1Char(':') + r.channel;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.group) + " " + c.search);
        view->GroupModel()->setGroupColumn(c.group);
        shown->setSearchText(QString::fromUtf8(c.search));
        QStringList lines;
        for (int r = 0; r < shown->rowCount(); ++r) {
            const QModelIndex top = shown->index(r, 0);
            EXPECT_FALSE(shown->parent(top).isValid());
            if (c.group < 0) {
                EXPECT_EQ(shown->rowCount(top), 0);
                lines << QStringLiteral("|") + rowText(top);
                continue;
            }
            QStringList rows;
            for (int k = 0; k < shown->rowCount(top); ++k) {
                // The child is taken in the channel column to check two things: its parent is
                // still the caption in column 0, and the cell shows the channel of the table row
                // it maps to.
                const QModelIndex child = shown->index(k, dfcChannel, top);
                EXPECT_EQ(shown->parent(child), top);
                // Dropping two characters turns a:T1 into T1.
                EXPECT_EQ(child.data().toString(), rowText(child).mid(2));
                rows << rowText(child);
            }
            lines << top.data().toString() + QLatin1Char('|') + rows.join(QLatin1Char(' '));
        }
        EXPECT_EQ(lines, c.shown);
    }
}

TEST_F(ViewFixture, ManyGroupsAreAllLaidOutOnceTheFirstScreenIsPainted)
{
    // 3,000 files of a channel each: more groups than the first screen and the column fitting see.
    constexpr int kFiles = 3000;
    {
        // Creates the cache and its tables; the connection closes at the end of the block, before
        // the shell writes.
        TCacheConnection c;
        ASSERT_TRUE(c.open({db(), TCacheOpenMode::omCreateUTF16, 1000}));
    }
    // The recursion yields 0 to 2999, one path each, as the last step runs for i = 2998. Only %1
    // is filled in: arg() replaces the lowest marker, so %05d reaches SQLite intact, but a second
    // arg() would take it for marker 5.
    sqlite(db(), {QStringLiteral("with recursive n(i) as (select 0 union all select i + 1 from n where i < %1) "
                                 "insert into quv_data_files(serial_number, logger_name, model, channel, channel_unit, "
                                 "record_start_time, record_end_time, data_file_path, recorded_values, "
                                 "channel_start_time, channel_end_time) select 1000 + i % 7, 'Logger ' || (i % 13), "
                                 "'M', 'T' || (i % 3), 'C', '2024-01-01 10:00:00.000', '2024-01-01 10:00:00.000', "
                                 "printf('/x/f%05d.qrec', i), i * i, '2024-01-01 10:00:00.000', "
                                 "'2024-01-02 11:00:00.000' from n")
                      .arg(kFiles - 1)});
    auto view = makeView();
    TDataFilesGrid* grid = view->qgrDBDataFilesTableView;
    QAbstractItemModel* m = grid->model();
    ASSERT_EQ(m->rowCount(), kFiles);
    // The view is not shown yet, so only the first groups are laid out and the rest must still be
    // pending, or the test would not cover the later step.
    ASSERT_TRUE(grid->groupsPending());
    EXPECT_TRUE(grid->isExpanded(m->index(0, 0)));
    EXPECT_TRUE(grid->isFirstColumnSpanned(0, {}));

    // The remaining groups follow once the first screen is painted, which needs a visible view.
    view->show();
    ASSERT_TRUE(spinUntil([&] { return !grid->groupsPending(); }));
    // An assertion stops at the first closed group, where an expectation could report thousands.
    for (int r = 0; r < m->rowCount(); ++r)
        ASSERT_TRUE(grid->isExpanded(m->index(r, 0))) << r;
    expectSpanningCaptions(*view);
    EXPECT_EQ(visibleDataRows(*view), kFiles);
    // The columns fitted while the first screen alone was laid out are as wide as Qt fits them
    // over every row.
    for (int c = 0; c < dfcColumnCount; ++c) {
        if (grid->isColumnHidden(c))
            continue;
        // Read before the next line fits the column again over all rows.
        const int fitted = grid->columnWidth(c);
        grid->resizeColumnToContents(c);
        EXPECT_EQ(grid->columnWidth(c), fitted) << c;
    }
}

// A group's selection and check marks follow its rows, and what is opened is the selected
// channels, not whole files.
TEST_F(ViewFixture, SelectingAGroupSelectsItsRows)
{
    insertRows({{"/x/a.qrec", "T1", 1, "2024-01-01 10:00:00.000"}, {"/x/a.qrec", "T2", 1, "2024-01-01 10:00:00.000"},
                {"/x/b.qrec", "T1", 1, "2024-01-01 10:00:00.000"}});
    auto view = makeView();
    TDataFilesGrid* grid = view->qgrDBDataFilesTableView;
    QAbstractItemModel* m = grid->model();
    grid->selectionModel()->select(m->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Only the caption was selected; its two rows come with it, and the caption itself is not
    // counted as a row.
    EXPECT_EQ(grid->selectedSourceRows().size(), 2u);
    EXPECT_EQ(grid->rowCheckState(m->index(0, 0)), Qt::Checked);
    // Two of the three rows are selected, as b.qrec is not.
    EXPECT_EQ(grid->headerCheckState(), Qt::PartiallyChecked);
    // Takes the first row out of the first group again, leaving one selected row.
    grid->selectionModel()->select(m->index(0, 0, m->index(0, 0)), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    EXPECT_EQ(grid->rowCheckState(m->index(1, 0)), Qt::Unchecked);
    view->btnDFViewFiles->trigger();
    ASSERT_EQ(opened.size(), 1u);
    // File a has two channels in the cache, but only the one still selected is handed over.
    EXPECT_EQ(opened[0].counts.size(), 1);
}

TEST_F(ViewFixture, TimeFilterTakesLocalTimes)
{
    ScopedTimeZone berlin("Europe/Berlin");
    // Recording starts in UTC; in Berlin (summer time, +2 h) they are 10:30, 11:30 and 12:30.
    insertRows({{"/x/a.qrec", "T1", 1, "2024-07-01 08:30:00.000"}, {"/x/b.qrec", "T1", 1, "2024-07-01 09:30:00.000"},
                {"/x/c.qrec", "T1", 1, "2024-07-01 10:30:00.000"}});
    auto view = makeView();
    TFormFilterByTime* dialog = view->TimeFilterDialog();
    // The trigger below returns only once the dialog is closed, so the work inside the dialog is
    // queued beforehand and runs in its event loop.
    QTimer::singleShot(0, dialog, [&] {
        // The first use presets the earliest and latest recording start, in local time.
        EXPECT_EQ(FormatDateTime("hh:nn", dialog->BeginDateTime()), QStringLiteral("10:30"));
        EXPECT_EQ(FormatDateTime("hh:nn", dialog->EndDateTime()), QStringLiteral("12:30"));
        // 11:00 to 12:45 keeps 11:30 and 12:30 and drops 10:30. Taken as UTC the range would hold
        // none of the three, since those times are 08:30, 09:30 and 10:30.
        dialog->setRange(EncodeDateTime(2024, 7, 1, 11, 0), EncodeDateTime(2024, 7, 1, 12, 45));
        dialog->btnApplyTimeFilteringToReport->click();
    });
    view->btnDFFilterTime->trigger();
    EXPECT_TRUE(view->btnDFFilterTime->isChecked());
    EXPECT_EQ(visibleDataRows(*view), 2);
    // A second click turns the filter off without the dialog.
    view->btnDFFilterTime->trigger();
    EXPECT_FALSE(view->btnDFFilterTime->isChecked());
    EXPECT_EQ(visibleDataRows(*view), 3);
}

// The preset must keep every recording it was made from, even when local times repeat and the
// starts have fractions of a second.
TEST_F(ViewFixture, TimeFilterKeepsEveryRecordingOfItsPresetAndTakesFarDates)
{
    ScopedTimeZone berlin("Europe/Berlin");
    // 02:30:00.250 in summer time and 02:45:00.750 in standard time: 02:00-03:00 comes twice.
    insertRows({{"/x/a.qrec", "T1", 1, "2026-10-25 00:30:00.250"}, {"/x/b.qrec", "T1", 1, "2026-10-25 01:45:00.750"}});
    auto view = makeView();
    TFormFilterByTime* dialog = view->TimeFilterDialog();
    // Applies the preset as it stands. An end cut to whole seconds would lose the start at .750,
    // and reading 02:45 as summer time would put the end an hour too early.
    QTimer::singleShot(0, dialog, [&] { dialog->btnApplyTimeFilteringToReport->click(); });
    view->btnDFFilterTime->trigger();
    EXPECT_EQ(visibleDataRows(*view), 2) << "the untouched preset";
    // Turns the filter off, as only a click while it is off opens the dialog.
    view->btnDFFilterTime->trigger();
    QTimer::singleShot(0, dialog, [&] {
        // An end in 2999 is cut to the last possible day as soon as it is set, so the later
        // comparison works with a time that can be held.
        dialog->setRange(EncodeDate(2026, 1, 1), EncodeDate(2999, 12, 31));
        EXPECT_EQ(DateOf(dialog->EndDateTime()), QDate(2292, 4, 9)) << "the last day data files can hold";
        dialog->btnApplyTimeFilteringToReport->click();
    });
    view->btnDFFilterTime->trigger();
    EXPECT_EQ(visibleDataRows(*view), 2) << "an end far in the future";
}

TEST_F(ViewFixture, FileReplacedUnderItsNameIsReadAgain)
{
    // A later recording written over a known file: the next check reads it again into its row.
    makeSimpleDataFile(data("a.qrec"), QStringLiteral("T1"), 0, 3);
    auto view = makeView();
    ASSERT_EQ(view->TableModel()->rowCount(), 1);
    // The row's identity is kept to show that the second reading updates the row in place, not by
    // removing it and adding another.
    const std::int64_t id = view->TableModel()->record(0).id;
    EXPECT_EQ(view->TableModel()->record(0).recorded_values, 3);
    makeSimpleDataFile(data("a.qrec"), QStringLiteral("T1"), 0, 7);
    view->verifyQUVFilesExist();
    ASSERT_TRUE(spinUntil([&] { return !view->PreparationRunning() && view->FileProcessingCount() == 0; }));
    ASSERT_EQ(view->TableModel()->rowCount(), 1);
    EXPECT_EQ(view->TableModel()->record(0).id, id);
    EXPECT_EQ(view->TableModel()->record(0).recorded_values, 7);
    // Seven values one second apart from 0 have their last at 6 s; the three values of the first
    // file ended at 2 s.
    EXPECT_EQ(view->TableModel()->record(0).channel_end_time, 6 * kSecond);
}

TEST_F(ViewFixture, FolderCheckReadsTheCacheAgainOnlyAfterAnImport)
{
    makeSimpleDataFile(data("a.qrec"));
    auto view = makeView();
    ASSERT_EQ(view->TableModel()->rowCount(), 1);
    int reads = 0;
    // Connected after makeView, so the first filling is not counted. A reset stands for a reading
    // of the cache into the table.
    QObject::connect(view->TableModel(), &QAbstractItemModel::modelReset, [&] { ++reads; });
    // One whole check of the folder, waited for until nothing is left to do, so that a late reset
    // cannot slip into the next count.
    const auto check = [&] {
        view->verifyQUVFilesExist();
        ASSERT_TRUE(spinUntil([&] { return !view->PreparationRunning() && view->FileProcessingCount() == 0; }));
    };

    // Nothing new in the folder, or only a file gone: the rows already shown still hold.
    check();
    EXPECT_EQ(reads, 0);
    makeSimpleDataFile(data("gone.qrec"));
    check();
    // One new file means one reading, which also brings its row into the table.
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(view->TableModel()->rowCount(), 2);
    ASSERT_TRUE(QFile::remove(data("gone.qrec")));
    check();
    // The missing file is marked on the rows already shown, so the count stays at 1.
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(view->MissingFiles(), QStringList{data("gone.qrec")});
    EXPECT_EQ(view->LoadingOverlay(), nullptr);
}

TEST_F(ViewFixture, ShowingTheViewAgainReadsTheCacheOnlyAfterAWrite)
{
    // These paths do not exist on disk, which does not keep their rows from being shown.
    insertRows({{"/x/a.qrec", "T1", 1, "2024-01-01 10:00:00.000"}, {"/x/a.qrec", "T2", 1, "2024-01-01 10:00:00.000"}});
    auto view = makeView();
    ASSERT_EQ(view->TableModel()->rowCount(), 2);
    int reads = 0;
    QObject::connect(view->TableModel(), &QAbstractItemModel::modelReset, [&] { ++reads; });
    TDataFilesGrid* grid = view->qgrDBDataFilesTableView;

    // Nothing written: the rows stay, and a group the user closed opens again as on every showing.
    grid->collapse(grid->model()->index(0, 0));
    view->updateView(viewACTIVATE);
    EXPECT_EQ(reads, 0);
    EXPECT_TRUE(grid->isExpanded(grid->model()->index(0, 0)));
    // Rows added and removed by another program are read.
    insertRows({{"/x/b.qrec", "T1", 1, "2024-01-01 10:00:00.000"}});
    view->updateView(viewACTIVATE);
    // The shell wrote through its own connection, so the view has to notice a change it did not
    // make itself.
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(view->TableModel()->rowCount(), 3);
    view->updateView(viewACTIVATE);
    // Activating again without a write in between must not read again, or each showing would cost
    // a full reading.
    EXPECT_EQ(reads, 1);
    sqlite(db(), {QStringLiteral("delete from quv_data_files where data_file_path = '/x/a.qrec'")});
    view->updateView(viewACTIVATE);
    EXPECT_EQ(reads, 2);
    // Both channels of a.qrec are gone and the one row of b.qrec remains.
    EXPECT_EQ(view->TableModel()->rowCount(), 1);
    expectSpanningCaptions(*view);
}

TEST_F(ViewFixture, DamagedFileIsNamedOnceAndSkipped)
{
    // Garbage, and a file whose 200 descriptions would unfold to 200 MiB: both are skipped, the
    // files beside them listed, and each bad one named with its reason in the log.
    makeSimpleDataFile(data("a-good.qrec"));
    makeSimpleDataFile(data("z-good.qrec"));
    pyMake(data("hostile.qrec"), R"({"channels": [{"n": 0, "copies": 200, "zero_desc": 1048568, "blocks": [[[10, 1]]]}]})");
    QFile bad(data("bad.qrec"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("garbage");
    bad.close();
    // Must exist before the view is made, because the import logs its messages during makeView.
    const MessageCapture log;
    auto view = makeView();
    EXPECT_EQ(view->TableModel()->rowCount(), 2);
    // One message names both bad files; there is not one dialog for each.
    ASSERT_EQ(dlg->shown.size(), 1u);
    EXPECT_TRUE(dlg->shown[0].message.contains(data("bad.qrec")));
    EXPECT_TRUE(dlg->shown[0].message.contains(data("hostile.qrec")));
    const std::vector<QString> messages = MessageCapture::messages();
    for (const char* name : {"bad.qrec", "hostile.qrec"})
        EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [&](const QString& m) {
            return m.startsWith(QStringLiteral("data files import:")) && m.contains(data(QString::fromLatin1(name)));
        })) << name;
    view->verifyQUVFilesExist();
    ASSERT_TRUE(spinUntil([&] { return !view->PreparationRunning() && view->FileProcessingCount() == 0; }));
    // The second check meets the same two files again and must not report them a second time.
    EXPECT_EQ(dlg->shown.size(), 1u);
}

// A file in the cache's place that is no database must make the opening fail, leave every action
// of the view harmless and stay untouched.
TEST_F(ViewFixture, CacheThatCannotBeOpenedLeavesAnEmptyView)
{
    QFile f(db());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'z'));
    f.close();
    // Without init, since makeView would expect the opening to succeed.
    auto view = makeView(false);
    EXPECT_FALSE(view->initializeDB());
    EXPECT_FALSE(view->CacheOpen());
    EXPECT_EQ(view->TableModel()->rowCount(), 0);
    view->verifyQUVFilesExist();
    // Without an open cache the check does not start at all, so there is nothing to wait for.
    EXPECT_FALSE(view->PreparationRunning());
    view->btnDFViewFiles->trigger();
    view->btnDFPurgeMissingFiles->trigger();
    view->btnRTExportCSV->trigger();
    // Of the three actions only the export speaks up; viewing and purging stay silent with nothing
    // to work on.
    ASSERT_EQ(dlg->shown.size(), 1u);
    EXPECT_EQ(dlg->shown[0].message, QStringLiteral("No files selected for export."));
    // The file is left as it was.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The whole content is compared, as a failed opening must not create a new cache over the
    // file.
    EXPECT_EQ(f.readAll(), QByteArray(4096, 'z'));
}

TEST_F(ViewFixture, CachePreparedAheadOpensAsOneOpenedAtShow)
{
    // Created on a worker while the windows are built, the cache is the one the view opens.
    {
        auto view = makeView(false);
        // The next call follows with no wait, so initializeDB must cope with a worker that is
        // still busy.
        view->prepareCacheAhead();
        EXPECT_TRUE(view->initializeDB());
        EXPECT_TRUE(view->CacheOpen());
        EXPECT_TRUE(spinUntil([&] { return view->Initialized() && view->FileProcessingCount() == 0; }));
    }
    // Asked after the view is gone. Encoding, journal mode and both tables must come out as they
    // would without the worker.
    EXPECT_EQ(sqlite(db(), {QStringLiteral("pragma encoding;"), QStringLiteral("pragma journal_mode;"),
                            QStringLiteral("select name from sqlite_master where name like 'quv%' order by name;")}),
              QStringLiteral("UTF-16le\nwal\nquv_data_file_stamps\nquv_data_files"));

    // A file that is no cache is left as it was, and the view stays empty.
    QFile f(db());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray(4096, 'z'));
    f.close();
    // Side files of the former cache would belong to a database that no longer exists, so they go
    // and the garbage stands alone.
    QFile::remove(db() + QStringLiteral("-wal"));
    QFile::remove(db() + QStringLiteral("-shm"));
    auto view = makeView(false);
    view->prepareCacheAhead();
    EXPECT_FALSE(view->initializeDB());
    EXPECT_FALSE(view->CacheOpen());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray(4096, 'z'));
}

} // namespace

namespace {

// The search counts only while its bar is shown, and the filter takes hidden rows out of the
// selection for good.
TEST_F(ViewFixture, SearchBarFiltersOnlyWhileShownAndKeepsTheSelection)
{
    insertRows({{"/x/a.qrec", "Temperature", 1, "2024-01-01 10:00:00.000"}, {"/x/a.qrec", "Humidity", 1, "2024-01-01 10:00:00.000"},
                {"/x/b.qrec", "Temperature", 1, "2024-01-01 10:00:00.000"}});
    auto view = makeView();
    view->qgrDBDataFilesTableView->selectAllRows(true);
    view->btnDFSearchVisible->trigger();
    EXPECT_FALSE(view->edSearch->isHidden());
    EXPECT_EQ(view->edSearch->placeholderText(), QStringLiteral("Enter search text... "));
    // The model is asked anew each time, so the text is that of the group now at this position.
    const auto caption = [&](int group) {
        QAbstractItemModel* m = view->qgrDBDataFilesTableView->model();
        return m->index(group, 0).data().toString();
    };
    EXPECT_TRUE(caption(0).endsWith(QStringLiteral("a.qrec (2)"))) << caption(0).toStdString();
    view->edSearch->setText(QStringLiteral("temp"));
    // Called directly, so the checks below do not depend on when the edit field passes its text
    // on.
    view->applySearchText();
    // The text finds the two Temperature rows without regard to case and hides Humidity, so one of
    // the three selected rows drops out.
    EXPECT_EQ(visibleDataRows(*view), 2);
    EXPECT_EQ(view->qgrDBDataFilesTableView->selectedSourceRows().size(), 2u);
    // A group's caption counts the rows the filter leaves it.
    EXPECT_TRUE(caption(0).endsWith(QStringLiteral("a.qrec (1)"))) << caption(0).toStdString();
    EXPECT_TRUE(caption(1).endsWith(QStringLiteral("b.qrec (1)"))) << caption(1).toStdString();
    view->btnDFSearchVisible->trigger();
    EXPECT_TRUE(view->edSearch->isHidden());
    // Hiding the bar lifts the filter, although the test does not clear the text.
    EXPECT_EQ(visibleDataRows(*view), 3);
    // The rows the search hid come back unselected; the others keep their selection.
    EXPECT_EQ(view->qgrDBDataFilesTableView->selectedSourceRows().size(), 2u);
}

} // namespace

namespace {

TEST_F(ViewFixture, FilterBuilderConditionsAndTheSerialNumberFilter)
{
    insertRows({{"/x/a.qrec", "T1", 3, "2024-01-01 10:00:00.000"}, {"/x/a.qrec", "T2", 30, "2024-01-01 10:00:00.000"},
                {"/x/b.qrec", "T1", 300, "2024-01-01 10:00:00.000"}});
    // insertRows gives every row the serial number 1001, so b.qrec gets another one for the filter
    // to tell apart.
    sqlite(db(), {QStringLiteral("update quv_data_files set serial_number = '2002' where data_file_path = '/x/b.qrec'")});
    auto view = makeView();
    TFormDataFilesFilterBuilder builder(nullptr, {dfcSerialNumber, dfcChannel, dfcRecordedValues});
    struct Case {
        const char* name;
        std::vector<TFilterCondition> items;
        bool all;
        int rows;
    };
    // The counts are 3, 30 and 300. Below 100 are 3 and 30; compared as text none of them would
    // be, as each starts with a 3. The either case takes the row with 3 and the row of serial
    // number 2002.
    const Case cases[] = {
        {"count above 10", {{dfcRecordedValues, foGreater, "10"}}, true, 2},
        {"count as a number, not as text", {{dfcRecordedValues, foLess, "100"}}, true, 2},
        {"both", {{dfcRecordedValues, foGreater, "10"}, {dfcChannel, foEquals, "T1"}}, true, 1},
        {"either", {{dfcRecordedValues, foLess, "10"}, {dfcSerialNumber, foBeginsWith, "20"}}, false, 2},
        {"contains ignores case", {{dfcChannel, foContains, "t2"}}, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        builder.setConditions({c.items, c.all});
        // The dialog gives back what it was given.
        const TFilterConditions back = builder.conditions();
        ASSERT_EQ(back.items.size(), c.items.size());
        EXPECT_EQ(back.matchAll, c.all);
        // The filter gets what the dialog gave back, not the case itself, so a condition changed
        // on its way through the dialog shows in the row count.
        view->FilterModel()->setConditions(back);
        view->qgrDBDataFilesTableView->expandAllGroups();
        EXPECT_EQ(visibleDataRows(*view), c.rows);
    }
    view->showViewFilteredForSN(QStringLiteral("2002"));
    // The last case left a condition on channel t2, which the row of 2002 with its T1 does not
    // meet. The call must therefore replace the earlier conditions, or no row would be left.
    EXPECT_EQ(visibleDataRows(*view), 1);
}

} // namespace

namespace {

TEST_F(ViewFixture, FilterBuilderComparesTimesAsInstants)
{
    const quvtest::ScopedTimeZone zone("Europe/Berlin");
    // Across a year end: neither day-first nor month-first texts sort as the instants do.
    insertRows({{"/x/a.qrec", "T1", 3, "2023-12-05 10:00:00.000"}, {"/x/b.qrec", "T1", 3, "2024-01-03 10:00:00.000"}});
    auto view = makeView();
    for (const int locDate : {1, 2, 3, 0}) {
        // The format is shared state, read when the texts below are made, so it is set before them
        // in each round.
        ApplyFormatSettings(locDate, 0);
        SCOPED_TRACE(FormatSettings().ShortDateFormat.toStdString());
        const QString dec1 = FormatDateTimeByIndex(0, EncodeDateTime(2023, 12, 1));
        // At noon, so the text has a time of day besides the date.
        const QString jan1 = FormatDateTimeByIndex(0, EncodeDateTime(2024, 1, 1, 12));
        // Instants put December 5 between the two limits and January 3 after both. As day-first
        // text, 05.12.2023 would come after 01.01.2024 and the second case would fail. A text that
        // is no date matches no row.
        const struct {
            TFilterCondition condition;
            int rows;
        } cases[] = {
            {{dfcChannelStartTime, foGreater, dec1}, 2},
            {{dfcChannelStartTime, foLess, jan1}, 1},
            {{dfcChannelStartTime, foGreater, jan1}, 1},
            {{dfcChannelStartTime, foLess, dec1}, 0},
            {{dfcChannelStartTime, foLess, QStringLiteral("no date")}, 0},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.condition.value.toStdString());
            view->FilterModel()->setConditions({{c.condition}, true});
            view->qgrDBDataFilesTableView->expandAllGroups();
            EXPECT_EQ(visibleDataRows(*view), c.rows);
        }
    }
}

} // namespace
