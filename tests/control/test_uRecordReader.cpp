// ctest-label: readout control
// The record list and the record reader against simulated memories over a pseudo-terminal: the
// backward scan of each memory scenario, and the pages of selected records read into data files
// whose every value is checked with Python's zipfile against the scenario's own list.

#include "readout_support.h"

#include "control/uRecordReader.h"
#include "core/ubExceptions.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quv;
using namespace quvtest;

namespace {

// The rig gives its channels the same gain and offset that expectedValues is called with. Values
// are compared bit for bit, so both sides must use these very constants.
constexpr float kGain = 0.01f;
constexpr float kOfs = -5.0f;

// The simulated logger is declared before the controller, so the controller is destroyed first,
// while the other end of its connection still exists.
struct Rig {
    SimT2 sim;
    TControllerOwner<ReadoutController> controller;

    explicit Rig(const quvsim::MemScenario& scenario) : sim(scenario)
    {
        // Without a running simulator the controller stays empty, which is why each test asserts
        // sim.ok() before it touches the controller.
        if (!sim.ok())
            return;
        controller = TBaseController::create<ReadoutController>(false);
        controller->addChannels(scenario.channels, kGain, kOfs);
        controller->connect(sim.logger->slavePath());
        // No order that asks the logger for its state runs here, so the page from which the scan
        // goes backward is put in by hand.
        controller->work().MemInfo().setLastPageNo(scenario.lastPage);
    }
};

void expectRecordsEqual(const TRecordInfoList& list, const std::vector<quvsim::MemRecord>& expected)
{
    // The counts must agree before the loop indexes expected. A failed assertion leaves only this
    // helper and the calling test carries on.
    ASSERT_EQ(list.Count(), static_cast<int>(expected.size()));
    for (int i = 0; i < list.Count(); ++i) {
        SCOPED_TRACE(i);
        const auto* r = dynamic_cast<const TRecordInfoQUV*>(list.GetItem(i));
        ASSERT_NE(r, nullptr);
        const auto& e = expected[static_cast<std::size_t>(i)];
        EXPECT_EQ(r->getFirstPage(), e.firstPage);
        EXPECT_EQ(r->getLastPage(), e.lastPage);
        EXPECT_EQ(r->getStartPage(), e.startPage);
        EXPECT_EQ(r->getStartTime(), e.firstTimeNs);
        EXPECT_EQ(r->getLastPageTime(), e.lastPageTimeNs);
        EXPECT_EQ(r->getPageCount(), e.pageCount());
    }
}

// Reads the selected records the way the readout does, one data file each.
void readSelected(ReadoutController& c, TRecordReader& reader, const QString& folder)
{
    // Start puts the cursor on the first selected record and fails if there is none. That record
    // is read before Next is asked, hence the loop with its test at the end.
    ASSERT_TRUE(c.records().Start());
    do {
        // The order matters for each file: open it, announce all channels, let the reader deliver
        // the pages of the record under the cursor, then finish it. Only then may the cursor move
        // on.
        c.writer().StartSave(folder);
        for (int i = 0; i < c.live().Channels().Count(); ++i)
            c.writer().AddChannel(static_cast<std::uint32_t>(i), c.live().Channels()[i].getName(),
                                  c.live().Channels()[i].GetUnit());
        reader.readRecordData();
        c.writer().FinishSave();
    } while (c.records().Next());
}

// Every channel of the file holds exactly the record's values of its logger channel.
void expectFileHolds(const QString& path, const quvsim::MemRecord& record, int channels)
{
    const FileContents f = readWithPython(path);
    ASSERT_TRUE(f.ok) << f.error.toStdString();
    EXPECT_TRUE(f.testzipClean);
    // A channel without a single value in this record does not appear in the file, so the expected
    // number counts only the channels that have some.
    int withValues = 0;
    for (int ch = 0; ch < channels; ++ch)
        withValues += expectedValues(record, ch, kGain, kOfs).empty() ? 0 : 1;
    ASSERT_EQ(static_cast<int>(f.channels.size()), withValues);
    for (const FileChannel& fc : f.channels) {
        SCOPED_TRACE(fc.n);
        const QString name = fc.desc.at(QStringLiteral("ChDescName"));
        // Since channels can be missing, the position in the file does not give the logger's
        // channel. The number is taken from the name, after its first character.
        const int ch = name.mid(1).toInt();
        EXPECT_EQ(fc.desc.at(QStringLiteral("ChDescUnit")), QStringLiteral("°C"));
        const auto expected = expectedValues(record, ch, kGain, kOfs);
        ASSERT_EQ(fc.values.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            // Comparing the bits demands the exact float, with no tolerance. The first difference
            // ends the loop, as one shifted value would otherwise report all those after it.
            if (fc.values[i].time != expected[i].time || fc.values[i].bits != expected[i].bits) {
                ADD_FAILURE() << "value " << i << ": time " << fc.values[i].time << " vs " << expected[i].time
                              << ", bits " << fc.values[i].bits << " vs " << expected[i].bits;
                break;
            }
        }
    }
}

int pageReadsOfSize(const std::vector<quvsim::LogEntry>& log, int size)
{
    int n = 0;
    for (const auto& e : log) {
        // Code 11 reads from a page. Bytes 3 and 4 carry the page number and bytes 5 and 6 the
        // length, low byte first: 0x20 0x04 is 0x0420 = 1056.
        if (e.kind == quvsim::LogEntry::Command && e.code() == 11 && (e.bytes[5] | (e.bytes[6] << 8)) == size)
            ++n;
    }
    return n;
}

} // namespace

TEST(RecordList, CursorVisitsOnlySelectedRecords)
{
    TRecordInfoList list;
    EXPECT_FALSE(list.Start());
    EXPECT_EQ(list.ActiveRecNo(), -1);
    for (int i = 0; i < 5; ++i) {
        auto r = std::make_unique<TRecordInfoQUV>();
        // Record i covers the pages 10i to 10i + 9, ten pages with both ends counted.
        r->setInfo(10u * i, 10u * i + 9, 0, 0, 0);
        r->bSelected = (i == 1 || i == 4);
        list.add(std::move(r));
    }
    EXPECT_EQ(list.getActiveRecCount(), 2);
    ASSERT_TRUE(list.Start());
    EXPECT_EQ(list.ActiveRecNo(), 1);
    ASSERT_TRUE(list.Next());
    EXPECT_EQ(list.ActiveRecNo(), 4);
    EXPECT_EQ(list.ActiveRec()->getPageCount(), 10u);
    // Running past the last selected record puts the cursor back to -1, the same state as before
    // Start, and there is no active record any more.
    EXPECT_FALSE(list.Next());
    EXPECT_EQ(list.ActiveRecNo(), -1);
    EXPECT_EQ(list.ActiveRec(), nullptr);
    EXPECT_THROW(list.GetItem(5), std::out_of_range);
}

TEST(RecordReader, ScanListsTheRecordingsOfEachMemory)
{
    const quvsim::MemScenario scenarios[] = {
        quvsim::memoryNoWrap(false),        quvsim::memoryTwoRecordings(false),   quvsim::memoryWrapped(false, false),
        quvsim::memoryWrapped(true, false), quvsim::memoryErased(),               quvsim::memorySingleStartPage(false),
    };
    for (const auto& s : scenarios) {
        SCOPED_TRACE(s.name);
        Rig rig(s);
        ASSERT_TRUE(rig.sim.ok());
        TRecordReader reader(*rig.controller);
        reader.readRecordInfo();
        expectRecordsEqual(rig.controller->records(), s.records);
        // The scan reads headers only.
        const auto log = rig.sim.logger->commands();
        // A length of 8 is a page header. Together with the next check this shows that the scan
        // did read, and that no read was longer than a header, which keeps it quick on a memory of
        // 8192 pages.
        EXPECT_GT(pageReadsOfSize(log, 8), 0);
        EXPECT_EQ(pageReadsOfSize(log, 8), quvtest::countCommands(log, 11));
    }
}

// Bytes 6 and 7 of a page header name the page its recording started on. Set to 0xFF 0xFF they say
// 65535, and following that would ask the logger for a page outside its memory.
TEST(RecordReader, StartPageNumberBeyondTheMemoryIsNotFollowed)
{
    quvsim::MemScenario s = quvsim::memoryNoWrap(false);
    // The last page names a start page the memory does not have; the oldest pages are erased.
    s.pages[99][6] = 0xFF;
    s.pages[99][7] = 0xFF;
    Rig rig(s);
    ASSERT_TRUE(rig.sim.ok());
    TRecordReader reader(*rig.controller);
    reader.readRecordInfo();
    EXPECT_EQ(rig.controller->records().Count(), 0);
    for (const auto& e : rig.sim.logger->commands()) {
        if (e.code() == 11) {
            EXPECT_LT(e.bytes[3] | (e.bytes[4] << 8), quvsim::kMemPages);
        }
    }
}

TEST(RecordReader, ReadsSelectedRecordsIntoExactDataFiles)
{
    struct Case {
        quvsim::MemScenario scenario;
        std::vector<int> selected;
    };
    const Case cases[] = {
        {quvsim::memoryTwoRecordings(), {0, 1}},
        {quvsim::memoryWrapped(), {0}},  // runs across page 8191 to page 0
        {quvsim::memorySingleStartPage(), {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario.name);
        Rig rig(c.scenario);
        ASSERT_TRUE(rig.sim.ok());
        QTemporaryDir dir;
        TRecordReader reader(*rig.controller);
        reader.readRecordInfo();
        // Scanning only fills the list. What is read out is decided by the selection, which is set
        // on the entries afterwards.
        for (int i : c.selected)
            rig.controller->records().GetItem(i)->bSelected = true;
        readSelected(*rig.controller, reader, dir.path() + QLatin1Char('/'));
        const QStringList files = rig.controller->ReadoutFileList();
        ASSERT_EQ(files.size(), static_cast<int>(c.selected.size()));
        // The file list has the order of readout, so file k belongs to the k-th selected record.
        for (std::size_t k = 0; k < c.selected.size(); ++k)
            expectFileHolds(files[static_cast<int>(k)], c.scenario.records[static_cast<std::size_t>(c.selected[k])],
                            c.scenario.channels);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), files.size());  // nothing else left behind
    }
}

// Damaged pages must not end the readout. The reader skips them and counts them, and the file
// still has to hold exactly the values of the remaining pages.
TEST(RecordReader, DamagedPagesYieldNothingAndAreCounted)
{
    const quvsim::MemScenario s = quvsim::memoryDamagedExtHeader();
    Rig rig(s);
    ASSERT_TRUE(rig.sim.ok());
    QTemporaryDir dir;
    TRecordReader reader(*rig.controller);
    reader.readRecordInfo();
    ASSERT_EQ(rig.controller->records().Count(), 1);
    rig.controller->records().GetItem(0)->bSelected = true;
    readSelected(*rig.controller, reader, dir.path() + QLatin1Char('/'));
    EXPECT_EQ(reader.DamagedPages(), 2);
    // The scenario's own count is checked as well, so the 2 above cannot drift apart from the
    // memory that is simulated.
    EXPECT_EQ(s.records[0].damagedPages, 2);
    ASSERT_EQ(rig.controller->ReadoutFileList().size(), 1);
    expectFileHolds(rig.controller->ReadoutFileList()[0], s.records[0], s.channels);
}

TEST(RecordReader, PageAnswerWithWrongCrcIsAskedForAgain)
{
    const quvsim::MemScenario s = quvsim::memorySingleStartPage();
    Rig rig(s);
    ASSERT_TRUE(rig.sim.ok());
    QTemporaryDir dir;
    TRecordReader reader(*rig.controller);
    reader.readRecordInfo();
    rig.controller->records().GetItem(0)->bSelected = true;
    // The scan also sends page reads. Clearing the log, and adding the fault only now, makes the
    // wrong answer hit the readout and not a header read.
    rig.sim.logger->clearLog();
    rig.sim.logger->injectFault(quvsim::Fault::WrongCrc, 1, 11);
    readSelected(*rig.controller, reader, dir.path() + QLatin1Char('/'));
    // The record has a single page, so two reads of full page size are the spoilt answer and its
    // repetition.
    EXPECT_EQ(pageReadsOfSize(rig.sim.logger->commands(), quvsim::kMemPageSize), 2);
    ASSERT_EQ(rig.controller->ReadoutFileList().size(), 1);
    expectFileHolds(rig.controller->ReadoutFileList()[0], s.records[0], s.channels);
}

TEST(RecordReader, ReadoutWithoutActiveRecordIsRefused)
{
    // An erased memory, and no scan either, so the record list is empty and nothing can be active.
    // The reader has to throw the specific error before any page is read into a file.
    Rig rig(quvsim::memoryErased());
    ASSERT_TRUE(rig.sim.ok());
    TRecordReader reader(*rig.controller);
    try {
        reader.readRecordData();
        ADD_FAILURE() << "no error";
    } catch (const EQuv& e) {
        EXPECT_EQ(e.code(), tecRECORD_EMPTY_SELECTION);
    }
}
