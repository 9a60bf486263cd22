#pragma once
// What the second family's task works on in its model: the family's item classes for the typed
// access of the task base (ubTaskModel.h).

#include "control/uQUVN4.h"
#include "control/ubTaskModel.h"

namespace quv {

template <>
struct FamilyItems<TQUVN4> {
    using Channel = TChannelQUVN4;
    using Task = TMTaskQUVN4;
};

} // namespace quv
