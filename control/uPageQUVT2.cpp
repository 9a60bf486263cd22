/*
 * Hands the page's bytes to the first-family decoder, takes the raw samples back in rawValue,
 * scales them there and saves them through the controller's file writer.
 */
#include "control/uPageQUVT2.h"

#include "control/uPageTarget.h"
#include "core/ubClasses.h"
#include "core/ubQUV.h"

namespace quv {

void TPageQUVT2::readData(std::uint16_t /*pageNo*/)
{
    decodePageQUVT2(Bytes(), *this);  // a malformed page yields nothing; the readout goes on
}

void TPageQUVT2::rawValue(int channel, std::int64_t ticks, std::int16_t raw)
{
    // Without a model the sample is still handed on, with value 0.
    const auto* quv = FController ? dynamic_cast<const TQUV*>(FController->QUV()) : nullptr;
    AddBaseValue(static_cast<std::uint32_t>(channel), ConvertTimeToNS(ticks),
                 quv ? quv->calcRecordedValue(channel, raw) : 0.0f);
}

void TPageQUVT2::AddBaseValue(std::uint32_t channel, std::int64_t time, float value)
{
    if (TPageValueTarget* target = pageValueTarget(FController))
        target->SaveValue(channel, time, value);
}

} // namespace quv
