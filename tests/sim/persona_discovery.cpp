/*
 * Registers one code-6 handler that reads the persona's serial at each request, not at
 * registration.
 */
#include "persona_discovery.h"

namespace quvsim {

void addLegacySerialNumber(SimLogger& sim)
{
    sim.setHandler(6, SimLogger::kAnySub, [&sim](const Request& r) -> Answer {
        Bytes d = data6();
        if (r.b(3) == 16)
            setLe32(d, 3, sim.persona().serial);
        return d;
    });
}

} // namespace quvsim
