/*
 * Reads the block indexes of chosen channels on a thread of Qt's global pool. The starter and the
 * job share one result object: the job fills the lists, the starter may set stop, and a message
 * tells the window when the lists can be taken. Reading checks stop between blocks, so a long
 * index can be left early.
 */
#include "app/datafiles/uQuvZipFileAddToFileSelector.h"

#include "core/ubQuvZipFileRead.h"
#include "core/utOrder.h"
#include "platform/QueuedCall.h"

#include <QThreadPool>
#include <exception>

namespace quv {

TQuvZipFileAddToFileSelector::TQuvZipFileAddToFileSelector(WindowHandle aHandle, QString aFilePath, QStringList names,
                                                           std::shared_ptr<TFileSelectorBlocks> result)
    : FFilePath(std::move(aFilePath)), FHandle(aHandle), FNames(std::move(names)), FResult(std::move(result))
{
    setAutoDelete(true);
    // The pool's queue puts run() after what the starting thread did, with a lock of Qt's that
    // ThreadSanitizer cannot see: told here and in run().
    handOver(this);
}

void TQuvZipFileAddToFileSelector::start(WindowHandle aHandle, const QString& aFilePath, const QStringList& names,
                                         const std::shared_ptr<TFileSelectorBlocks>& result)
{
    QThreadPool::globalInstance()->start(new TQuvZipFileAddToFileSelector(aHandle, aFilePath, names, result));
}

bool TQuvZipFileAddToFileSelector::readBlocks(const QString& path, const QStringList& names, TFileSelectorBlocks& result)
{
    // Sized before the file is opened, so there is one list per name, if only an empty one, even
    // when the reading fails.
    result.blocks.assign(static_cast<size_t>(names.size()), {});
    try {
        TQuvZipReadFile reader;
        if (!reader.OpenFile(path)) {
            result.error = QStringLiteral("%1: not a data file of this program").arg(path);
            return false;
        }
        reader.ReadChannels();
        for (const auto& channel : reader.Channels()) {
            const QString name = channel->GetName();
            // Each name is compared with each channel. A name listed twice gets the index twice,
            // and two file channels of one name add to the same list.
            for (int i = 0; i < names.size(); ++i) {
                if (result.stop)
                    return false;
                if (names[i] != name || !channel->BeginReadoutDataInfo())
                    continue;
                TQuvZipChannelDataInfo info;
                while (!result.stop && channel->GetNextDataInfo(info))
                    result.blocks[static_cast<size_t>(i)].push_back(info);
            }
        }
        return true;
    } catch (const std::exception& e) {
        result.error = QString::fromUtf8(e.what());
    } catch (...) {
        result.error = path;
    }
    return false;
}

void TQuvZipFileAddToFileSelector::run()
{
    takeOver(this);
    const bool ok = readBlocks(FFilePath, FNames, *FResult);
    // The flag is checked here again, since a stop during the last index can still leave
    // readBlocks with true.
    if (!FResult->stop)
        postWindowMessage(FHandle, WM_QUV_LOADER_NOTIFY, ok ? 0 : 2, 0);
}

} // namespace quv
