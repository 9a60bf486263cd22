/*
 * Keeps the cancel flag that threads share, and packs a loader's notice into a window event that
 * owns it.
 */
#include "app/viewer/uViewerSession.h"

#include "core/utOrder.h"

namespace quv {

bool TViewerOperationSession::IsCancelled() const
{
    return FCancelled.load(std::memory_order_acquire) != 0;
}

void TViewerOperationSession::Cancel()
{
    FCancelled.exchange(1, std::memory_order_acq_rel);
}

// The base is initialised before FRecord, so the address is read while the parameter still holds
// the record.
TLoaderNotifyEvent::TLoaderNotifyEvent(std::unique_ptr<TLoaderNotifyRecord> record)
    : WindowMessageEvent(WM_QUV_LOADER_NOTIFY, 0, reinterpret_cast<std::uintptr_t>(record.get())),
      FRecord(std::move(record))
{
}

bool PostLoaderNotice(WindowHandle window, std::int32_t sessionID, TLoaderNotifyKind kind, std::int64_t value)
{
    auto record = std::make_unique<TLoaderNotifyRecord>(TLoaderNotifyRecord{sessionID, kind, value});
    return postWindowEvent(window, std::make_unique<TLoaderNotifyEvent>(std::move(record)));
}

} // namespace quv
