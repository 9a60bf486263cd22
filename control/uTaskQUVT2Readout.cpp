#include "control/uTaskQUVT2Readout.h"

#include "comm/uCommandQUVT2.h"
#include "control/uFileWriter.h"
#include "control/uRecordReader.h"
#include "control/ubController.h"
#include "control/ubRecordInfo.h"
#include "control/ubThread.h"
#include "core/ubExceptions.h"
#include "core/ucFiles.h"
#include "core/ucQuvReg.h"

namespace quv {

namespace {

struct Readout {
    TController& c;
    TCommandQUVT2& cmd;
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

Readout readoutOf(TController& c)
{
    return {c,
            need<TCommandQUVT2>(c.TBaseController::CMD(), "first-family command set"),
            need<TTransferCom>(c.TBaseController::Transfer(), "serial link"),
            need<TQUV>(c.TBaseController::QUVWork(), "work copy"),
            need<TQUV>(c.TBaseController::QUV(), "live copy"),
            need<TRecordInfoList>(c.TBaseController::RecordInfoList(), "record list"),
            need<TFileWriter>(c.TBaseController::FileWriter(), "readout file writer")};
}

// Reads the recording state; the work copy's memory layout takes its page as the last page.
std::uint8_t readRecordState(Readout& r)
{
    std::uint8_t ctrl = 0;
    std::uint16_t page = 0;
    std::uint16_t pos = 0;
    r.cmd.F1_32_GetRecordState(ctrl, page, pos);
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
    r.writer.FinishSave();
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

bool ReadRecordInfoOnlyQUVT2(TController& controller)
{
    Readout r = readoutOf(controller);
    r.list.clear();
    readRecordState(r);
    TRecordReader reader(controller);
    reader.readRecordInfo();
    return true;
}

bool ReadRecordDataQUVT2(TController& controller)
{
    Readout r = readoutOf(controller);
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

    std::uint8_t maxIndex = 0;
    r.cmd.F1_2_GetMaxBaudrate(maxIndex);
    try {
        r.link.changeBaudrate(maxIndex, true);
        int number = 0;
        do {
            readRecord(r, reader, folder, ++number);
        } while (r.list.Next());
    } catch (...) {
        r.writer.AbortSave();
        restoreBaudrateAfterFailure(r);
        throw;
    }
    r.link.changeBaudrate(0, true);
    return true;
}

} // namespace quv
