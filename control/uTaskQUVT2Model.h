#pragma once
// Typed access of the first family's task to the lists of its model: the lists hold the base
// item classes, the family task works on the family's items.

#include "control/uQUVT2.h"

#include <memory>
#include <vector>

namespace quv {

inline int channelCountOf(const TQUVT2& m)
{
    return m.Channels().Count();
}

inline TChannelQUVT2& channelAt(const TQUVT2& m, int ch)
{
    return dynamic_cast<TChannelQUVT2&>(m.Channels()[ch]);
}

inline TChannelQUVT2& appendChannel(TQUVT2& m)
{
    return *m.Channels().addNew<TChannelQUVT2>();
}

inline void clearChannels(TQUVT2& m)
{
    m.Channels().clear();
}

inline int taskCountOf(const TQUVT2& m)
{
    return m.Tasks().Count();
}

inline TMTaskQUVT2& taskAt(const TQUVT2& m, int t)
{
    return dynamic_cast<TMTaskQUVT2&>(m.Tasks()[t]);
}

inline TMTaskQUVT2& appendTask(TQUVT2& m)
{
    return *m.Tasks().addNew<TMTaskQUVT2>();
}

inline void clearTasks(TQUVT2& m)
{
    m.Tasks().clear();
}

// Exactly one limit per channel, in channel order: entries past the channel count go, missing
// ones are added with their defaults. Without this the list grew by one entry per channel with
// every reading after a reset, and configuration files carried the surplus.
inline void fitLimitsToChannels(TQUVT2& m)
{
    FitLimitsToChannels(m.Limits(), channelCountOf(m));
}

inline TQuvChannelLimit& limitAt(TQUVT2& m, int ch)
{
    return m.Limits()[ch];
}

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
