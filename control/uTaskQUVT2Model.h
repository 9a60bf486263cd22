#pragma once
// What the first family's task works on in its model: the family's item classes for the typed
// access of the task base (ubTaskModel.h), and the first configuration word.

#include "control/uQUVT2.h"
#include "control/ubTaskModel.h"

namespace quv {

template <>
struct FamilyItems<TQUVT2> {
    using Channel = TChannelQUVT2;
    using Task = TMTaskQUVT2;
};

// The first configuration word, bit by bit: 0 battery, 5 external control, 12 SD card,
// 13 memory VMCU; other bits mean nothing to the model.
inline void setIntCfgFromWord(TQUVT2& m, std::uint16_t word)
{
    TSET_INT_CFG_QUVT2 set;
    if (word & 0x0001)
        set.include(cINT_CFG_ACCU);
    if (word & 0x0020)
        set.include(cINT_CFG_EXT_CTRL);
    if (word & 0x1000)
        set.include(cINT_CFG_SDCARD);
    if (word & 0x2000)
        set.include(cINT_CFG_MEM_VMCU);
    m.INT_CFG = set;
}

} // namespace quv
