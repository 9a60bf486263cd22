#pragma once
// The viewer's cancellable operations (a file load, a real-time set-up, a real-time export), the
// run of one file load, and the notices its loader threads post to the viewer.

#include "app/viewer/uViewerSensorList.h"
#include "platform/WindowMessages.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace quv {

// What the viewer's loading overlay and its Cancel button belong to.
enum TViewerBusyMode : std::uint8_t {
    vbmNone,
    vbmFileLoad,
    vbmRealtimeInit,
    vbmRealtimeExportSnapshot,
    vbmRealtimeExportWrite,
};

// A numbered operation that any thread may cancel; shared by everyone who works for it.
class IViewerOperationSession {
public:
    virtual ~IViewerOperationSession() = default;
    virtual std::int32_t GetSessionID() const = 0;
    virtual bool IsCancelled() const = 0;
    virtual void Cancel() = 0;
};

using IViewerOperationSessionPtr = std::shared_ptr<IViewerOperationSession>;

class TViewerOperationSession final : public IViewerOperationSession {
public:
    explicit TViewerOperationSession(std::int32_t sessionID) : FSessionID(sessionID) {}

    std::int32_t GetSessionID() const override { return FSessionID; }
    bool IsCancelled() const override;
    void Cancel() override;

private:
    const std::int32_t FSessionID;
    std::atomic<std::int32_t> FCancelled{0};  // 0 running, 1 cancelled
};

// One run of opening a set of files: its sensor lists stay here, filled by the run's loaders,
// until the last loader has reported; then they move to the chart.
class TViewerFileLoadSession {
public:
    explicit TViewerFileLoadSession(IViewerOperationSessionPtr session) : FSession(std::move(session)) {}

    std::int32_t SessionID() const { return FSession->GetSessionID(); }
    const IViewerOperationSessionPtr& Session() const { return FSession; }

    IViewerOperationSessionPtr FSession;
    TViewerLoggerList Loggers;
    std::int32_t PendingCount = 0;  // loaders that have not reported lnkFileFinished yet
};

using TViewerFileLoadSessionList = std::vector<std::unique_ptr<TViewerFileLoadSession>>;

// Kinds of a loader notice.
enum TLoaderNotifyKind : std::int32_t {
    lnkFileFinished = 0,     // Value 0 read, 2 the file could not be opened or reading failed
    lnkBlockLoaded = 1,      // one more data block of a channel was loaded
    lnkBlocksAnnounced = 2,  // Value: data blocks that will be read for one matching channel
};

constexpr std::int64_t kLoaderFileRead = 0;
constexpr std::int64_t kLoaderFileFailed = 2;

struct TLoaderNotifyRecord {
    std::int32_t SessionID = 0;
    std::int32_t Kind = lnkFileFinished;
    std::int64_t Value = 0;
};

// WM_QUV_LOADER_NOTIFY with wParam 0 and lParam the record's address. The event owns the
// record, so a notice that never reaches its window is freed with the event.
class TLoaderNotifyEvent final : public WindowMessageEvent {
public:
    explicit TLoaderNotifyEvent(std::unique_ptr<TLoaderNotifyRecord> record);

    const TLoaderNotifyRecord* Record() const { return FRecord.get(); }

private:
    std::unique_ptr<TLoaderNotifyRecord> FRecord;
};

// Posts one notice; false (the record already freed) when the window is gone.
bool PostLoaderNotice(WindowHandle window, std::int32_t sessionID, TLoaderNotifyKind kind, std::int64_t value);

} // namespace quv
