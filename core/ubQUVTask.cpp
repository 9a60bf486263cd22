#include "core/ubQUVTask.h"

#include "core/ubItemCopy.h"

#include <stdexcept>

namespace quv {

std::unique_ptr<TMTaskQUV> TMTaskQUV::createCopy() const
{
    return copyOfItem(*this);
}

void TMTaskQUV::copyFrom(const TMTaskQUV& source)
{
    ID = source.ID;
    Name = source.Name;
    // Taken, not appended: a copy onto a task that already serves channels must not repeat them.
    FChannels = source.FChannels;
}

std::int32_t TMTaskQUV::getChannel(int i) const
{
    if (i < 0 || i >= ChannelCount())
        throw std::out_of_range("task channel position out of range");
    return FChannels[static_cast<std::size_t>(i)];
}

int TMTaskListQUV::findTaskID(std::uint16_t ID) const
{
    for (int i = 0; i < Count(); ++i)
        if (getItem(i)->ID == ID)
            return i;
    return -1;
}

} // namespace quv
