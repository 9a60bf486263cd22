#pragma once
// The argument of a frame's refresh hook.

#include <cstdint>

namespace quv {

enum TUpdateView : std::uint8_t {
    viewACTIVATE = 0,   // the view is being shown
    viewDEACTIVATE = 1, // the view is being left (a tile: disabled)
    viewUPDATE = 2,     // refresh after a change of data or selection
    viewCUSTOM = 3,     // re-apply display settings
};

} // namespace quv
