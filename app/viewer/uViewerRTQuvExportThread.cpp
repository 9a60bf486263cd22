/*
 * Writes the snapshot's points to data files on a worker thread that starts with the object. run()
 * takes the files in order and hands each to writeFile, which fills an archive channel by channel;
 * a cancel or an exception ends the whole run, not just the current file. Progress and the final
 * result go to the receiver as queued calls marked with the session ID. The session's cancel flag
 * is the link back from the owner, and the loops poll it down to the single point.
 */
#include "app/viewer/uViewerRTQuvExportThread.h"

#include "core/ubQuvZipFile.h"
#include "platform/QueuedCall.h"

#include <QFile>
#include <algorithm>
#include <climits>
#include <exception>

namespace quv {

namespace {
// Points between two progress reports, so that a long export does not flood the receiver with
// queued calls.
constexpr int kProgressStep = 250;

// Progress is reported as int, so a larger count is held at the limit: 3,000,000,000 points become
// 2,147,483,647.
int capped(std::int64_t count)
{
    return static_cast<int>(std::clamp<std::int64_t>(count, 0, INT_MAX));
}
}

std::int64_t TViewerRTExportSnapshot::PointCount() const
{
    std::int64_t count = 0;
    for (const auto& file : Files)
        for (const auto& channel : file.Channels)
            count += static_cast<std::int64_t>(channel.Points.size());
    return count;
}

TViewerRTQuvExportThread::TViewerRTQuvExportThread(QObject* receiver, IViewerOperationSessionPtr session,
                                                   std::unique_ptr<TViewerRTExportSnapshot> snapshot,
                                                   QString progressText, TViewerRTExportProgressEvent onProgress,
                                                   TViewerRTExportFinishedEvent onFinished)
    : FReceiver(receiver), FSession(std::move(session)), FSnapshot(std::move(snapshot)),
      FProgressText(std::move(progressText)), FOnProgress(std::move(onProgress)), FOnFinished(std::move(onFinished))
{
    // Must stay last: run() may begin at once and reads the members set above.
    start();
}

TViewerRTQuvExportThread::~TViewerRTQuvExportThread()
{
    // Cancel comes before the wait, so that run() stops at its next check instead of writing the
    // rest. The members run() uses are freed after it has returned.
    FSession->Cancel();
    wait();
}

void TViewerRTQuvExportThread::run()
{
    // Counted over all files, as are written and lastReported, so progress rises once from start
    // to end and does not restart per file.
    const int total = capped(FSnapshot->PointCount());
    int written = 0;
    int lastReported = 0;
    for (const TViewerRTExportFileSnapshot& file : FSnapshot->Files) {
        if (FSession->IsCancelled()) {
            reportFinished({}, true);
            return;
        }
        // Anything thrown ends the export with its message; the file being written is dropped.
        QString error;
        try {
            if (writeFile(file, total, written, lastReported)) {
                reportFinished({}, true);
                return;
            }
            continue;
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        } catch (...) {
            error = QStringLiteral("Unknown error.");
        }
        reportFinished(error, false);
        return;
    }
    reportFinished({}, FSession->IsCancelled());
}

bool TViewerRTQuvExportThread::writeFile(const TViewerRTExportFileSnapshot& file, int total, int& written,
                                         int& lastReported)
{
    // The writer builds the archive aside: freed without CloseFile it leaves no file behind, and
    // an older file of that name stays as it was.
    TQuvZipWriteFile writer;
    if (!writer.OpenFile(file.FileName))
        throw std::runtime_error("Could not open target file.");
    for (const TViewerRTExportChannelSnapshot& channel : file.Channels) {
        if (FSession->IsCancelled())
            break;
        TQuvZipChannel* target = writer.AddChannel(static_cast<std::uint32_t>(channel.ChannelID));
        if (!target)
            throw std::runtime_error("Could not create channel export entry.");
        target->SetName(channel.Name);
        target->SetUnit(channel.ValueUnit);
        target->SetQuvName(file.QuvName);
        target->SetQuvModel(file.QuvModel);
        target->SetQuvSN(file.QuvSN);
        for (const TViewerRTExportPoint& point : channel.Points) {
            if (FSession->IsCancelled())
                break;
            target->AddValue(point.TimeNS, point.Value);
            written = std::min(written + 1, INT_MAX);
            // With 600 points in all the reports come at 250, 500 and 600.
            if (written - lastReported >= kProgressStep || written == total) {
                lastReported = written;
                reportProgress(written, total);
            }
        }
    }
    // Both loops leave by break on a cancel and end up here, ahead of CloseFile, so the partly
    // filled archive is dropped.
    if (FSession->IsCancelled())
        return true;
    writer.CloseFile();
    return false;
}

void TViewerRTQuvExportThread::reportProgress(int current, int total)
{
    if (!FOnProgress || !FReceiver)
        return;
    // The call carries copies and not this, so it can still run after the thread object is gone.
    queueCall(FReceiver.data(),
              [cb = FOnProgress, id = SessionID(), current, total, text = FProgressText] { cb(id, current, total, text); });
}

void TViewerRTQuvExportThread::reportFinished(const QString& error, bool cancelled)
{
    if (!FOnFinished || !FReceiver)
        return;
    queueCall(FReceiver.data(), [cb = FOnFinished, id = SessionID(), error, cancelled] { cb(id, error, cancelled); });
}

} // namespace quv
