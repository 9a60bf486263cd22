#pragma once
// The loader of one data file opened in the viewer: reads the file block by block into the
// points of its sensor list, on a thread of its own, and reports by loader notices.

#include "app/viewer/uViewerSession.h"

#include <QRunnable>
#include <QString>
#include <cstdint>
#include <functional>

class QThreadPool;

namespace quv {

// How the reading is watched: a stop test asked before each channel, index record and value,
// and where its notices go.
struct TViewerLoadHooks {
    std::function<bool()> Stopped;
    std::function<void(TLoaderNotifyKind, std::int64_t)> Notify;
};

// Reads the channels of the file that match the list's sensors by name into their points; with
// aStartTime and aEndTime (ns since 2000 UTC; both -1 for the whole file) only that range.
// Returns kLoaderFileRead, or kLoaderFileFailed when the file cannot be opened or reading fails
// (the list then says why; the points read so far stay). Raises nothing.
std::int64_t LoadFileIntoSensorList(const QString& path, TViewerSensorList& list, std::int64_t aStartTime,
                                    std::int64_t aEndTime, const TViewerLoadHooks& hooks);

class TQuvZipFileAddToViewer final : public QRunnable {
public:
    // Starts the loader at once on the pool; it frees itself when it ends. It writes only into
    // inSensorList, which must stay until its lnkFileFinished notice (or until the pool is done).
    static void Create(QThreadPool& pool, WindowHandle aHandle, const QString& aFilePath,
                       TViewerSensorList* inSensorList, IViewerOperationSessionPtr ASession,
                       std::int64_t aStartTime, std::int64_t aEndTime);

    void run() override;

private:
    TQuvZipFileAddToViewer(WindowHandle aHandle, const QString& aFilePath, TViewerSensorList* inSensorList,
                           IViewerOperationSessionPtr ASession, std::int64_t aStartTime, std::int64_t aEndTime);
    void notify(TLoaderNotifyKind kind, std::int64_t value) const;

    const WindowHandle FHandle;
    const QString FFilePath;
    TViewerSensorList* const FSensorList;
    const IViewerOperationSessionPtr FSession;
    const std::int64_t FStartTime;
    const std::int64_t FEndTime;
};

} // namespace quv
