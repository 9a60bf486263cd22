#pragma once
// Hands the setup's classes to the layers below: the family GUI holders (setup view, tile,
// report preview of each family), the setup view of a logger without a family holder, and the
// wizards the data loggers view runs (record and live-channel selection, settings to load).
// The shell calls it once at start; a second call changes nothing.

namespace quv {

void RegisterSetupClasses();

} // namespace quv
