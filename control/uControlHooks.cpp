/*
 * Keeps the one hook table, built on first use, and reads the millisecond clock through it when
 * that slot is filled.
 */
#include "control/uControlHooks.h"

#include <chrono>

namespace quv {

TControlHooks& ControlHooks()
{
    static TControlHooks hooks;
    return hooks;
}

std::int64_t ControlTickCount()
{
    const TControlHooks& hooks = ControlHooks();
    if (hooks.tickCount)
        return hooks.tickCount();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace quv
