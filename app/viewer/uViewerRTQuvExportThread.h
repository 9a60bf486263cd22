#pragma once
// The recording export of the live chart: a snapshot of the shown points, taken on the GUI
// thread, written into one data file per logger by a thread of its own, with progress, cancel
// and a final report queued back to the GUI thread.

#include "app/viewer/uViewerSession.h"

#include <QPointer>
#include <QString>
#include <QThread>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace quv {

struct TViewerRTExportPoint {
    std::int64_t TimeNS = 0;  // ns since 2000-01-01 UTC, as taken
    float Value = 0;
};

struct TViewerRTExportChannelSnapshot {
    std::int32_t ChannelID = 0;
    QString Name;
    QString ValueUnit;
    std::vector<TViewerRTExportPoint> Points;
};

struct TViewerRTExportFileSnapshot {
    QString FileName;
    QString QuvName;
    QString QuvModel;
    QString QuvSN;
    std::vector<TViewerRTExportChannelSnapshot> Channels;
};

struct TViewerRTExportSnapshot {
    std::vector<TViewerRTExportFileSnapshot> Files;
    std::int64_t PointCount() const;
};

using TViewerRTExportProgressEvent =
    std::function<void(std::int32_t sessionID, int current, int total, const QString& text)>;
using TViewerRTExportFinishedEvent =
    std::function<void(std::int32_t sessionID, const QString& error, bool cancelled)>;

class TViewerRTQuvExportThread final : public QThread {
public:
    // Starts at once. Reports run on the receiver's thread and only while the receiver lives;
    // the owner frees the thread after the finished report (freeing waits for the thread).
    TViewerRTQuvExportThread(QObject* receiver, IViewerOperationSessionPtr session,
                             std::unique_ptr<TViewerRTExportSnapshot> snapshot, QString progressText,
                             TViewerRTExportProgressEvent onProgress, TViewerRTExportFinishedEvent onFinished);
    ~TViewerRTQuvExportThread() override;

    std::int32_t SessionID() const { return FSession->GetSessionID(); }

protected:
    void run() override;

private:
    // True when cancelled; throws on a writer error.
    bool writeFile(const TViewerRTExportFileSnapshot& file, int total, int& written, int& lastReported);
    void reportProgress(int current, int total);
    void reportFinished(const QString& error, bool cancelled);

    QPointer<QObject> FReceiver;
    IViewerOperationSessionPtr FSession;
    std::unique_ptr<TViewerRTExportSnapshot> FSnapshot;
    QString FProgressText;
    TViewerRTExportProgressEvent FOnProgress;
    TViewerRTExportFinishedEvent FOnFinished;
};

} // namespace quv
