#include "control/uRecordReader.h"

#include "comm/ubCommand.h"
#include "comm/ubTransferCom.h"
#include "control/uFileWriter.h"
#include "control/uPageDecode.h"
#include "control/uPageQUVN4.h"
#include "control/uPageTarget.h"
#include "control/ubController.h"
#include "control/ubRecordInfo.h"
#include "control/ubThread.h"
#include "core/ubExceptions.h"
#include "core/ubQUV.h"
#include "core/ucFiles.h"
#include "core/ucQuvReg.h"

#include <algorithm>

namespace quv {

namespace {

// Decodes nothing; only asks whether the extended header holds up.
class NullSink : public TPageEntrySink {};

// The model the readout works on: the running order's, or the work copy outside a controller.
TQUV* orderModelOf(TBaseController& controller)
{
    if (auto* c = dynamic_cast<TController*>(&controller))
        return c->OrderModel();
    return dynamic_cast<TQUV*>(controller.QUVWork());
}

} // namespace

TRecordReader::TRecordReader(TBaseController& controller) : Controller(controller) {}

TCommand& TRecordReader::cmd() const
{
    auto* c = dynamic_cast<TCommand*>(Controller.CMD());
    if (!c)
        throw EQuv(tecPORT_ERROR, QStringLiteral("The logger has no command set"));
    return *c;
}

TQUV& TRecordReader::work() const
{
    auto* q = orderModelOf(Controller);
    if (!q)
        throw EQuv(QStringLiteral("The logger has no device model"));
    return *q;
}

TRecordInfoList& TRecordReader::list() const
{
    auto* l = dynamic_cast<TRecordInfoList*>(Controller.RecordInfoList());
    if (!l)
        throw EQuv(QStringLiteral("The logger has no record list"));
    return *l;
}

std::unique_ptr<TPage> TRecordReader::newPage() const
{
    const TPageRef ref = work().getREF_Page();
    if (!ref)
        throw EQuv(QStringLiteral("The logger has no page decoder"));
    return ref(&Controller);
}

void TRecordReader::readPage(TPage& page, std::uint32_t real, std::int32_t bytes)
{
    TCommand& c = cmd();
    c.setMemoryPageSize(bytes);
    c.readMemoryPage(work().MemInfo().getTxPageNo(real));
    page.setLink(static_cast<std::uint16_t>(real), c.getMemoryPagePointer(), bytes);
}

void TRecordReader::addRecord(std::uint32_t first, std::uint32_t last, std::uint32_t start, std::int64_t firstTime,
                              std::int64_t lastTime)
{
    auto record = std::make_unique<TRecordInfoQUV>();
    record->setInfo(first, last, start, firstTime, lastTime);
    list().add(std::move(record));
}

void TRecordReader::addRecordWithoutStart(std::uint32_t v, std::uint32_t start, std::int64_t lastTime)
{
    const TMemInfo& mem = work().MemInfo();
    for (std::uint32_t first = 0; first <= 1 && first <= v; ++first) {
        auto page = newPage();
        readPage(*page, mem.getRealPageNo(first), page->getHeaderSize());
        if (page->isValid()) {
            addRecord(first, v, start, page->GetTime(), lastTime);
            return;
        }
    }
}

void TRecordReader::readRecordInfo()
{
    const TMemInfo& mem = work().MemInfo();
    std::uint32_t v = mem.getEndPageNo();
    const TQuvThread* thread = TQuvThread::current();
    for (;;) {
        // A memory of many short recordings takes thousands of header reads.
        if (thread && thread->isTerminated())
            throw EQuv(tecCANCEL);
        auto page = newPage();
        readPage(*page, mem.getRealPageNo(v), page->getHeaderSize());
        if (!page->isValid())
            return;
        const std::uint32_t s = page->getStartPageNo();
        const std::int64_t t = page->GetTime();
        if (page->isStartPage()) {
            addRecord(v, v, s, t, t);
        } else {
            bool accepted = false;
            std::uint32_t w = 0;
            std::int64_t startTime = 0;
            // The start page number comes from the logger: checked before it is used.
            if (mem.isValidPageNo(s)) {
                auto startPage = newPage();
                readPage(*startPage, s, startPage->getHeaderSize());
                w = mem.getVirtualPageNo(s);
                accepted = startPage->isValid() && w <= v && startPage->isStartPage();
                startTime = startPage->GetTime();
            }
            if (!accepted) {
                // The ring has overwritten this recording's start (or its header is damaged):
                // this is the oldest recording left.
                if (v == 0)
                    addRecord(0, 0, s, t, t);
                else
                    addRecordWithoutStart(v, s, t);
                return;
            }
            addRecord(w, v, s, startTime, t);
            v = w;
        }
        if (v == 0)
            return;
        --v;
    }
}

bool TRecordReader::isAbandoned(TPage& page)
{
    const TPageFamily family = dynamic_cast<TPageQUVN4*>(&page) ? TPageFamily::QUVN4 : TPageFamily::QUVT2;
    NullSink sink;
    return walkExtendedHeader(page.Bytes(), family, sink) < 0;
}

void TRecordReader::readRecordData()
{
    const TBaseRecordInfo* record = list().ActiveRec();
    if (!record)
        throw EQuv(tecRECORD_EMPTY_SELECTION);
    const TMemInfo& mem = work().MemInfo();
    const auto n = static_cast<std::int32_t>(mem.getPageSize());
    const std::uint32_t first = record->getFirstPage();
    const std::uint32_t last = std::min(record->getLastPage(), mem.getEndPageNo());
    FDamagedPages = 0;

    auto page = newPage();
    page->beginReading();
    TQuvThread* thread = TQuvThread::current();
    const std::uint32_t steps = record->getLastPage() > first ? record->getLastPage() - first : 0;
    if (thread && steps > 0)
        thread->postMaxProgress(steps);
    if (first > last) {
        page->finishReading();
        return;
    }
    TCommand& c = cmd();
    c.setMemoryPageSize(n);
    const TPageValueTarget* target = pageValueTarget(&Controller);
    requestPage(first);
    for (std::uint32_t v = first; v <= last; ++v) {
        const std::uint32_t real = mem.getRealPageNo(v);
        c.receiveMemoryPage();
        // While the page's values cannot fail to be taken, the next page is on the wire while
        // this one is decoded: the logger sees the same requests, each after the last answer.
        const bool more = v < last;
        const bool ahead = more && target && target->takesValuesWithoutFailing();
        if (ahead)
            requestPage(v + 1);
        try {
            decodePage(*page, real, n);
        } catch (...) {
            if (ahead)
                dropAnswer();
            throw;
        }
        if (thread && steps > 0)
            thread->postProgress(std::min(v - first + 1, steps));
        if (more && !ahead)
            requestPage(v + 1);
    }
    page->finishReading();
}

void TRecordReader::requestPage(std::uint32_t v)
{
    // Pages keep coming while the link works, so a cancel is looked at between them.
    if (const TQuvThread* thread = TQuvThread::current(); thread && thread->isTerminated())
        throw EQuv(tecCANCEL);
    const TMemInfo& mem = work().MemInfo();
    cmd().requestMemoryPage(mem.getTxPageNo(mem.getRealPageNo(v)));
}

void TRecordReader::decodePage(TPage& page, std::uint32_t real, std::int32_t bytes)
{
    page.setLink(static_cast<std::uint16_t>(real), cmd().getMemoryPagePointer(), bytes);
    if (isAbandoned(page))
        ++FDamagedPages;
    page.readData(static_cast<std::uint16_t>(real));
}

// The logger answers the request in flight whatever happens here; taking that answer leaves the
// line quiet for whatever the failure does next.
void TRecordReader::dropAnswer()
{
    try {
        cmd().receiveMemoryPage();
    } catch (...) {
    }
}

// ---------------------------------------------------------------------------------------------
// The readout road

namespace {

struct Readout {
    TBaseController& c;
    const TReadoutCommands& commands;
    TTransferCom& link;
    TQUV& work;
    TQUV& live;
    TRecordInfoList& list;
    TFileWriter& writer;
};

template <class T, class S>
T& need(S* object, const char* what)
{
    auto* typed = dynamic_cast<T*>(object);
    if (!typed)
        throw EQuv(QStringLiteral("The logger's controller has no %1").arg(QLatin1String(what)));
    return *typed;
}

Readout readoutOf(TBaseController& c, const TReadoutCommands& commands)
{
    return {c,
            commands,
            need<TTransferCom>(c.Transfer(), "serial link"),
            need<TQUV>(orderModelOf(c), "work copy"),
            need<TQUV>(orderModelOf(c), "live copy"),
            need<TRecordInfoList>(c.RecordInfoList(), "record list"),
            need<TFileWriter>(c.FileWriter(), "readout file writer")};
}

// Reads the recording state; the work copy's memory layout takes its page as the last page.
std::uint8_t readRecordState(Readout& r)
{
    std::uint16_t page = 0;
    const std::uint8_t ctrl = r.commands.RecordState(page);
    r.work.MemInfo().setLastPageNo(page);
    return ctrl;
}

// The data folder as a prefix of file names; a folder without its closing separator would put
// the files beside it.
QString targetFolder()
{
    const QString folder = RegistryConfig.sRegFileDir;
    if (folder.isEmpty())
        throw EQuv(QStringLiteral("No data folder to write the data files to"));
    return IncludeTrailingPathDelimiter(folder);
}

void readRecord(Readout& r, TRecordReader& reader, const QString& folder, int number)
{
    r.writer.StartSave(folder);
    for (int i = 0; i < r.live.Channels().Count(); ++i) {
        const TChannelQUV& ch = r.live.Channels()[i];
        r.writer.AddChannel(static_cast<std::uint32_t>(i), ch.getName(), ch.GetUnit());
    }
    reader.readRecordData();
    if (reader.DamagedPages() > 0)
        r.c.addDebugText(QStringLiteral("Readout record %1: %2 page(s) with a damaged header skipped")
                             .arg(number)
                             .arg(reader.DamagedPages()));
    r.writer.StartFinishSave();
}

// After a failure the logger may still run at the fast rate; ask it back, without letting a
// second error hide the first. A port that is gone is left alone.
void restoreBaudrateAfterFailure(Readout& r)
{
    if (!r.link.isPortOpen() || r.link.IdxCurrentBaudrate() == 0)
        return;
    try {
        r.link.changeBaudrate(0, true);
    } catch (...) {
    }
}

} // namespace

bool ReadRecordList(TBaseController& controller, const TReadoutCommands& commands)
{
    Readout r = readoutOf(controller, commands);
    r.list.clear();
    readRecordState(r);
    TRecordReader reader(controller);
    reader.readRecordInfo();
    return true;
}

bool ReadRecordsIntoFiles(TBaseController& controller, const TReadoutCommands& commands)
{
    Readout r = readoutOf(controller, commands);
    // Only this readout's files go to the data files view.
    controller.setReadoutFileList({});
    const std::uint8_t ctrl = readRecordState(r);
    if ((ctrl & 0x03) != 0)
        throw EQuv(tecRECORD_RUNNING);
    TRecordReader reader(controller);
    const int n = r.list.getActiveRecCount();
    if (n == 0)
        throw EQuv(tecRECORD_EMPTY_SELECTION);
    const QString folder = targetFolder();
    if (TQuvThread* thread = TQuvThread::current())
        thread->initProgress(n);
    r.list.Start();

    const std::uint8_t maxIndex = commands.MaxBaudrateIndex();
    try {
        r.link.changeBaudrate(maxIndex, true);
        int number = 0;
        do {
            readRecord(r, reader, folder, ++number);
        } while (r.list.Next());
        r.writer.WaitForSaves();
    } catch (...) {
        r.writer.AbortSave();
        restoreBaudrateAfterFailure(r);
        // The finished files stay; one whose commit failed failed first, and its error is the
        // one to pass on.
        r.writer.WaitForSaves();
        throw;
    }
    r.link.changeBaudrate(0, true);
    return true;
}

} // namespace quv
