/*
 * Copies the fields of one configuration section, or of everything but some sections, from one
 * logger model to another. CopySectionFields first finds the family both models belong to and
 * copies that family's own fields, then walks the channels and tasks by position. CopyAllBut makes
 * a full copy and lays the kept sections of an earlier snapshot back over it. Pairs whose classes
 * do not match are passed over without an error, so the caller gets no sign of what was skipped.
 */
#include "control/ucSectionFields.h"

#include "control/uQUVN4.h"
#include "control/uQUVT2.h"

#include <algorithm>
#include <memory>

namespace quv {
namespace {

// The recording fields both families keep alike; the record state is none of them.
template <class M>
void copyRecordFields(const M& from, M& to)
{
    to.REC_STARTTIME = from.REC_STARTTIME;
    to.REC_STOPTIME = from.REC_STOPTIME;
    to.REC_STARTPASS = from.REC_STARTPASS;
    to.REC_STOPPASS = from.REC_STOPPASS;
    to.REC_STARTMODE = from.REC_STARTMODE;
    to.REC_STOPMODE = from.REC_STOPMODE;
    to.REC_OPT = from.REC_OPT;
    to.LIMIT_CFG0 = from.LIMIT_CFG0;
    to.Limits().copyFrom(from.Limits());
}

// Calibration matches neither branch here: its one field, Cal, sits in the channels and is copied
// there.
void copyFamilyFields(const TQUVT2& from, TQUVT2& to, TOrder section)
{
    if (section == orderReadCfgDevice) {
        to.RTC_RULE = from.RTC_RULE;
    } else if (section == orderReadCfgRecord) {
        copyRecordFields(from, to);
        to.REC_OPT2 = from.REC_OPT2;
        to.REC_START_RESULT = from.REC_START_RESULT;
    }
}

void copyFamilyFields(const TQUVN4& from, TQUVN4& to, TOrder section)
{
    if (section == orderReadCfgDevice) {
        to.RTC_RULE = from.RTC_RULE;
        to.RTC_OFFSET = from.RTC_OFFSET;
        to.ViewTimeOff = from.ViewTimeOff;
        to.ViewTimeLogo = from.ViewTimeLogo;
        to.ViewCfg = from.ViewCfg;
        to.ViewTableList().CopyFrom(from.ViewTableList());
        to.ViewGraphicList1().CopyFrom(from.ViewGraphicList1());
        to.ViewGraphicList2().CopyFrom(from.ViewGraphicList2());
        // The WLAN fields are split: these go with the device section, WLAN_CFG and the time
        // windows below with the record section. Replacing one section leaves the other half as it
        // was.
        to.WLAN_CFG_POR = from.WLAN_CFG_POR;
        to.WLAN_CFG_SSID = from.WLAN_CFG_SSID;
        to.WLAN_CFG_PWD = from.WLAN_CFG_PWD;
        to.WLAN_CFG_HOST = from.WLAN_CFG_HOST;
        to.WLAN_CFG_PWD_WRITE = from.WLAN_CFG_PWD_WRITE;
    } else if (section == orderReadCfgRecord) {
        copyRecordFields(from, to);
        to.WLAN_CFG = from.WLAN_CFG;
        to.WLAN_TIME_CFG = from.WLAN_TIME_CFG;
        to.WLAN_TIME_FROM = from.WLAN_TIME_FROM;
        to.WLAN_TIME_TO = from.WLAN_TIME_TO;
        to.WLAN_TIME_FROM2 = from.WLAN_TIME_FROM2;
        to.WLAN_TIME_TO2 = from.WLAN_TIME_TO2;
        to.BLE_CFG = from.BLE_CFG;
        to.BLE_TIME_CFG = from.BLE_TIME_CFG;
        to.BLE_TIME_FROM = from.BLE_TIME_FROM;
        to.BLE_TIME_TO = from.BLE_TIME_TO;
        to.BLE_PWD = from.BLE_PWD;
    }
}

// False when either model is not an M, so that the next family can be tried. True even for a
// section without family fields, such as calibration, so that the channels and tasks are still
// copied.
template <class M>
bool copyFamilyFieldsAs(const TQUV& from, TQUV& to, TOrder section)
{
    const auto* typedFrom = dynamic_cast<const M*>(&from);
    auto* typedTo = dynamic_cast<M*>(&to);
    if (!typedFrom || !typedTo)
        return false;
    copyFamilyFields(*typedFrom, *typedTo, section);
    return true;
}

void copyListFields(const TQUV& from, TQUV& to, TOrder section, bool flex)
{
    // With 8 channels in from and 4 in to, indexes 0 to 3 are copied; neither list grows or
    // shrinks.
    const int channels = std::min(from.Channels().Count(), to.Channels().Count());
    for (int ch = 0; ch < channels; ++ch) {
        const auto* source = dynamic_cast<const TChannelQUVLevels*>(&from.Channels()[ch]);
        auto* target = dynamic_cast<TChannelQUVLevels*>(&to.Channels()[ch]);
        if (source && target)
            CopyChannelSectionFields(*source, *target, section, to.Tasks().Count(), flex);
    }
    const int tasks = std::min(from.Tasks().Count(), to.Tasks().Count());
    for (int t = 0; t < tasks; ++t)
        CopyTaskSectionFields(from.Tasks()[t], to.Tasks()[t], section, true);
}

} // namespace

// With a taskCount of 4, the task numbers -1 to 3 are taken. A 4 or a -2 leaves to.MTaskNo as it
// was, while the other device fields still change.
void CopyChannelSectionFields(const TChannelQUVLevels& from, TChannelQUVLevels& to, TOrder section, int taskCount,
                              bool flex)
{
    switch (section) {
    case orderReadCfgDevice:
        to.Info = from.Info;
        to.BaseInfo = from.BaseInfo;
        to.DispInfo = from.DispInfo;
        to.DeviceInfo = from.DeviceInfo;
        to.Cfg = from.Cfg;
        // The task number later becomes a task bit and a list index: only one of the model's tasks.
        if (from.MTaskNo >= -1 && from.MTaskNo < taskCount)
            to.MTaskNo = from.MTaskNo;
        to.Enabled = from.Enabled;
        to.Math = from.Math;
        to.bCalAllowed = from.bCalAllowed;
        if (flex) {
            to.FlexChannelType = from.FlexChannelType;
            to.FlexChannelSN = from.FlexChannelSN;
        }
        break;
    case orderReadCfgRecord:
        to.RecRateL = from.RecRateL;
        to.RecRateH = from.RecRateH;
        to.RecMask = from.RecMask;
        to.RecActive = from.RecActive;
        break;
    case orderReadCfgCalibration:
        to.Cal = from.Cal;
        break;
    default:
        break;
    }
}

void CopyTaskSectionFields(const TMTaskQUV& from, TMTaskQUV& to, TOrder section, bool names)
{
    if (section == orderReadCfgDevice && names) {
        to.Name = from.Name;
        return;
    }
    // The device section without names also ends here and changes nothing.
    if (section != orderReadCfgRecord)
        return;
    const auto* source = dynamic_cast<const TMTaskQUVRates*>(&from);
    auto* target = dynamic_cast<TMTaskQUVRates*>(&to);
    if (!source || !target)
        return;
    target->MeasRate = source->MeasRate;
    target->Options = source->Options;
}

void CopySectionFields(const TQUV& from, TQUV& to, TOrder section)
{
    // The second family is tried only when the first does not fit. If neither fits, the name,
    // channels and tasks stay untouched too.
    const bool copied = copyFamilyFieldsAs<TQUVN4>(from, to, section) || copyFamilyFieldsAs<TQUVT2>(from, to, section);
    if (!copied)
        return;
    if (section == orderReadCfgDevice)
        to.QUVNAME = from.QUVNAME;
    copyListFields(from, to, section, dynamic_cast<const TQUVN4*>(&from) != nullptr);
}

void CopyAllBut(const TQUV& source, TQUV& target, const std::vector<TOrder>& kept)
{
    if (kept.empty()) {
        target.copyFrom(source);
        return;
    }
    // Taken before copyFrom, which overwrites the very fields that are to be kept.
    const std::unique_ptr<TBaseQUV> before = target.createCopy();
    target.copyFrom(source);
    // The task numbers are checked against the task list target has after the full copy, so a kept
    // number beyond that list is not restored.
    for (const TOrder section : kept)
        CopySectionFields(dynamic_cast<const TQUV&>(*before), target, section);
}

} // namespace quv
