#pragma once
// Hands the setup's classes to the layers below: the family GUI holders (setup view, tile,
// report preview of each family) and the setup view of a logger without a family holder.
// The shell calls it once at start; a second call changes nothing.

namespace quv {

void RegisterSetupClasses();

} // namespace quv
