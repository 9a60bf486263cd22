#pragma once
// Typed access of the second family's task to the lists of its model: the lists hold the base
// item classes, the family task works on the family's items.

#include "control/uQUVN4.h"

#include <memory>
#include <vector>

namespace quv {

inline int channelCountOf(const TQUVN4& m)
{
    return m.Channels().Count();
}

inline TChannelQUVN4& channelAt(const TQUVN4& m, int ch)
{
    return dynamic_cast<TChannelQUVN4&>(m.Channels()[ch]);
}

inline TChannelQUVN4& appendChannel(TQUVN4& m)
{
    return *m.Channels().addNew<TChannelQUVN4>();
}

inline int taskCountOf(const TQUVN4& m)
{
    return m.Tasks().Count();
}

inline TMTaskQUVN4& taskAt(const TQUVN4& m, int t)
{
    return dynamic_cast<TMTaskQUVN4&>(m.Tasks()[t]);
}

inline TMTaskQUVN4& appendTask(TQUVN4& m)
{
    return *m.Tasks().addNew<TMTaskQUVN4>();
}

// Exactly one limit per channel, in channel order (the list would otherwise grow with every
// reading after a reset).
inline void fitLimitsToChannels(TQUVN4& m)
{
    FitLimitsToChannels(m.Limits(), channelCountOf(m));
}

} // namespace quv
