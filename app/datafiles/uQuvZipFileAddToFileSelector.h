#pragma once
// The loader of the range selection: reads the block index of the wanted channels of one data
// file on a pool thread. It fills a result of its own, shared with the frame that started it, and
// posts WM_QUV_LOADER_NOTIFY to the frame: wParam 0 (the indexes are read) or 2 (the file could
// not be opened or read). A stopped loader posts nothing; the frame takes the result over on the
// GUI thread only after the message, so a loader that outlives its wizard touches nothing of it.

#include "core/ubQuvZipFile.h"
#include "platform/WindowMessages.h"

#include <QRunnable>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>
#include <vector>

namespace quv {

struct TFileSelectorBlocks {
    std::atomic<bool> stop{false};
    // One list per wanted channel name, in the order of the names handed in.
    std::vector<std::vector<TQuvZipChannelDataInfo>> blocks;
    QString error;
};

class TQuvZipFileAddToFileSelector : public QRunnable {
public:
    // names: the channel records' names; a file channel feeds every record of its name.
    TQuvZipFileAddToFileSelector(WindowHandle aHandle, QString aFilePath, QStringList names,
                                 std::shared_ptr<TFileSelectorBlocks> result);
    // Starts a loader on the global pool.
    static void start(WindowHandle aHandle, const QString& aFilePath, const QStringList& names,
                      const std::shared_ptr<TFileSelectorBlocks>& result);
    void run() override;

    // The reading itself (any thread): true when the file was read.
    static bool readBlocks(const QString& path, const QStringList& names, TFileSelectorBlocks& result);

private:
    QString FFilePath;
    WindowHandle FHandle;
    QStringList FNames;
    std::shared_ptr<TFileSelectorBlocks> FResult;
};

} // namespace quv
