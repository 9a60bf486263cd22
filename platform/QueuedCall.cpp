/*
 * Passes the token's address to ThreadSanitizer's release and acquire hooks; both sides must give
 * the same address for the order to be seen.
 */
#include "platform/QueuedCall.h"

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_release(void* address);
extern "C" void __tsan_acquire(void* address);
#endif

namespace quv {

#if defined(__SANITIZE_THREAD__)
void handOver(const void* token)
{
    __tsan_release(const_cast<void*>(token));
}

void takeOver(const void* token)
{
    __tsan_acquire(const_cast<void*>(token));
}
#else
void handOver(const void*) {}
void takeOver(const void*) {}
#endif

} // namespace quv
