/*
 * Duplicates a channel and scales its raw samples. createCopy relies on copyFrom, which lists the
 * fields by hand, so a new field must be added there as well as in visitFields.
 */
#include "core/ubQUVChannel.h"

#include "core/ubItemCopy.h"

namespace quv {

std::unique_ptr<TChannelQUV> TChannelQUV::createCopy() const
{
    return copyOfItem(*this);
}

void TChannelQUV::copyFrom(const TChannelQUV& source)
{
    Enabled = source.Enabled;
    Math = source.Math;
    RTSelected = source.RTSelected;
    FlexChannelType = source.FlexChannelType;
    FlexChannelSN = source.FlexChannelSN;
    RecActive = source.RecActive;
    MTaskNo = source.MTaskNo;
    bCalAllowed = source.bCalAllowed;
    RecMask = source.RecMask;
    fValue = source.fValue;
    Info = source.Info;
    Cal = source.Cal;
}

float TChannelQUV::CalcRecordedValue(std::int32_t raw) const
{
    // Gain 0.5, raw 200 and offset -40 give 60. A float holds integers exactly only up to
    // 16777216, so double keeps larger raw values intact until the final rounding.
    return static_cast<float>(static_cast<double>(Info.dGain) * raw + static_cast<double>(Info.dOfs));
}

} // namespace quv
