#include "control/uPageQUVN4.h"

#include "control/uPageTarget.h"
#include "core/ubClasses.h"
#include "core/ubQUV.h"

namespace quv {

void TPageQUVN4::readData(std::uint16_t /*pageNo*/)
{
    decodePageQUVN4(Bytes(), *this);
}

void TPageQUVN4::floatValue(int channel, std::int64_t ticks, float value)
{
    AddBaseValue(static_cast<std::uint32_t>(channel), ConvertTimeToNS(ticks), value);
}

void TPageQUVN4::AddBaseValue(std::uint32_t channel, std::int64_t time, float value)
{
    if (TPageValueTarget* target = pageValueTarget(FController))
        target->SaveValue(channel, time, value);
}

void TPageQUVN4::flexChannel(const TFlexChannelItem& item)
{
    const auto* quv = FController ? dynamic_cast<const TQUV*>(FController->QUV()) : nullptr;
    if (!quv || item.Channel >= quv->Channels().Count())
        return;
    TPageValueTarget* target = pageValueTarget(FController);
    if (!target)
        return;
    // Named as the live channel would announce itself with this sensor plugged in. The live copy
    // itself stays as it is: the GUI reads it meanwhile, and the next recording is announced
    // from it with its own sensors.
    const std::unique_ptr<TChannelQUV> ch = quv->Channels()[item.Channel].createCopy();
    ch->Info.sName = item.Name;
    ch->Info.sUnit = item.Unit;
    ch->FlexChannelType = 1;
    ch->FlexChannelSN = item.SN;
    target->RenameChannel(static_cast<std::uint32_t>(item.Channel), ch->getName(), ch->GetUnit());
}

} // namespace quv
