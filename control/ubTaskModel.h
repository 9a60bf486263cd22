#pragma once
// Typed access of a family's task to the lists of its model: the lists hold the base item
// classes, the family task works on the family's items. Each family names its items in a
// FamilyItems specialisation beside its task (uTaskQUVT2Model.h, uTaskQUVN4Model.h).

#include "control/uQUVT2.h"

namespace quv {

// Channel and Task: the item classes of a family's model.
template <class Model>
struct FamilyItems;

template <class Model>
concept FamilyModel = requires {
    typename FamilyItems<Model>::Channel;
    typename FamilyItems<Model>::Task;
};

template <FamilyModel Model>
using ChannelOf = typename FamilyItems<Model>::Channel;
template <FamilyModel Model>
using TaskOf = typename FamilyItems<Model>::Task;

template <FamilyModel Model>
int channelCountOf(const Model& m)
{
    return m.Channels().Count();
}

template <FamilyModel Model>
ChannelOf<Model>& channelAt(const Model& m, int ch)
{
    return dynamic_cast<ChannelOf<Model>&>(m.Channels()[ch]);
}

template <FamilyModel Model>
ChannelOf<Model>& appendChannel(Model& m)
{
    return *m.Channels().template addNew<ChannelOf<Model>>();
}

template <FamilyModel Model>
int taskCountOf(const Model& m)
{
    return m.Tasks().Count();
}

template <FamilyModel Model>
TaskOf<Model>& taskAt(const Model& m, int t)
{
    return dynamic_cast<TaskOf<Model>&>(m.Tasks()[t]);
}

template <FamilyModel Model>
TaskOf<Model>& appendTask(Model& m)
{
    return *m.Tasks().template addNew<TaskOf<Model>>();
}

// Exactly one limit per channel, in channel order: entries past the channel count go, missing
// ones are added with their defaults. Without this the list grew by one entry per channel with
// every reading after a reset, and configuration files carried the surplus.
template <FamilyModel Model>
void fitLimitsToChannels(Model& m)
{
    FitLimitsToChannels(m.Limits(), channelCountOf(m));
}

} // namespace quv
