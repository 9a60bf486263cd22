/*
 * Copies, stores and evaluates the state of a logger model: its channels, tasks, per-channel
 * limits and recording settings. Copying runs down the class chain, where a dynamic_cast at each
 * channel or task level rejects a foreign source before the base fields and then the level's own
 * are taken. JSON follows the same base-first order. Tasks hold only channel numbers, so rates,
 * current and recording flags are worked out by walking those numbers through the model's channel
 * list. Intervals are stored as ticks and turned into seconds in one place, which the byte rate
 * and current build on.
 */
#include "control/uQUVT2.h"

#include "control/uPageQUVT2.h"
#include "control/uSensorsQUVT2.h"
#include "core/ubItemCopy.h"

#include <algorithm>
#include <typeinfo>

namespace quv {

// ---------------------------------------------------------------------------------------------
std::unique_ptr<TQuvChannelLimit> TQuvChannelLimit::createCopy() const
{
    return copyOfItem(*this);
}

// Fields are copied one by one, so a new one has to be added here as well as in visitFields, or
// copies lose it.
void TQuvChannelLimit::copyFrom(const TQuvChannelLimit& source)
{
    rec_condition = source.rec_condition;
    alarm_condition = source.alarm_condition;
    global_trigger_enabled = source.global_trigger_enabled;
    ble_condition = source.ble_condition;
    limit_L1 = source.limit_L1;
    limit_L2 = source.limit_L2;
    bReaderRead = source.bReaderRead;
}

// ---------------------------------------------------------------------------------------------
void TChannelQUVLevels::copyFrom(const TChannelQUV& source)
{
    // The cast comes before any assignment: a channel of another kind raises std::bad_cast while
    // this object is still unchanged.
    const auto& other = dynamic_cast<const TChannelQUVLevels&>(source);
    TChannelQUV::copyFrom(source);
    Cfg = other.Cfg;
    RecRateL = other.RecRateL;
    RecRateH = other.RecRateH;
    DeviceInfo = other.DeviceInfo;
    BaseInfo = other.BaseInfo;
    DispInfo = other.DispInfo;
}

void TChannelQUVLevels::writeJson(TJsonObjectWriter& writer) const
{
    TChannelQUV::writeJson(writer);
    // Writing and reading share the one field list in visitFields, so both directions keep the
    // same names and order.
    visitFields(writer, *this);
}

void TChannelQUVLevels::readJson(TJsonObjectReader& reader)
{
    TChannelQUV::readJson(reader);
    visitFields(reader, *this);
}

std::unique_ptr<TChannelQUV> TChannelQUVT2::createCopy() const
{
    return copyOfItem(*this);
}

// The base class accepts any channel derived from TChannelQUVLevels; the narrower cast here runs
// first and throws for a channel of another family before anything is written.
void TChannelQUVT2::copyFrom(const TChannelQUV& source)
{
    (void)dynamic_cast<const TChannelQUVT2&>(source); // only from this family
    TChannelQUVLevels::copyFrom(source);
}

// ---------------------------------------------------------------------------------------------
void TMTaskQUVRates::copyFrom(const TMTaskQUV& source)
{
    const auto& other = dynamic_cast<const TMTaskQUVRates&>(source);
    TMTaskQUV::copyFrom(source);
    task_config = other.task_config;
    reg_config = other.reg_config;
    MeasRate = other.MeasRate;
    MeasRateMin = other.MeasRateMin;
    PreTime = other.PreTime;
    Options = other.Options;
}

void TMTaskQUVRates::writeJson(TJsonObjectWriter& writer) const
{
    TMTaskQUV::writeJson(writer);
    visitFields(writer, *this);
}

void TMTaskQUVRates::readJson(TJsonObjectReader& reader)
{
    TMTaskQUV::readJson(reader);
    visitFields(reader, *this);
}

void TMTaskQUVRates::setFastPeak(bool active)
{
    // Without bit 8 in reg_config the call does nothing, and Options keeps whatever bit 0 it had.
    if (!isFastPeakAvailable())
        return;
    // Only bit 0 changes: Options 0x0006 becomes 0x0007 when switched on and 0x0006 again when
    // switched off.
    if (active)
        Options |= 0x0001;
    else
        Options &= ~std::uint32_t{0x0001};
}

// ---------------------------------------------------------------------------------------------
std::unique_ptr<TMTaskQUV> TMTaskQUVT2::createCopy() const
{
    return copyOfItem(*this);
}

void TMTaskQUVT2::copyFrom(const TMTaskQUV& source)
{
    (void)dynamic_cast<const TMTaskQUVT2&>(source); // only from this family
    TMTaskQUVRates::copyFrom(source);
}

// Dividing by 512.0 keeps fractions of a second: 128 ticks give 0.25 s. The result 0 means no
// interval, and callers must test for it before dividing.
double TMTaskQUVT2::getMeasureTime_s() const
{
    return MeasRate > 0 ? MeasRate / 512.0 : 0;
}

// Looks at RecActive alone, not at Enabled. A task without valid channels gives false.
bool TMTaskQUVT2::anyChannelRecorded(const TQUV& model) const
{
    bool recorded = false;
    forEachTaskChannel(*this, model, [&](const TChannelQUV& ch) { recorded = recorded || ch.RecActive; });
    return recorded;
}

double TMTaskQUVT2::calculateBytesPerSeconds(const TQUV& model) const
{
    const double interval = getMeasureTime_s();
    // Guards the division below when the task has no interval.
    if (interval <= 0)
        return 0;
    int bytes = 0;
    forEachTaskChannel(*this, model, [&](const TChannelQUV& ch) {
        if (ch.Enabled && ch.RecActive)
            bytes += ch.getAmountBytes();
    });
    // Bytes of one measurement over its interval: 6 bytes every 256 ticks (0.5 s) make 12 bytes
    // per second.
    return bytes / interval;
}

double TMTaskQUVT2::calculateCurrent_uA(const TQUV& model) const
{
    const bool recorded = anyChannelRecorded(model);
    // Interval in milliseconds, so 512 ticks give 1000; it is 0 when no channel is recorded, and
    // fast peak is then passed as off too.
    const double x = recorded ? getMeasureTime_s() * 1000 : 0;
    return calcSensorCurrent(ID, reg_config, x, recorded && isFastPeakActive());
}

// ---------------------------------------------------------------------------------------------
std::unique_ptr<TBaseQUV> TQUVT2::createCopy() const
{
    return copyOfItem(*this);
}

void TQUVT2::copyFrom(const TBaseQUV& source)
{
    TQUV::copyFrom(source);  // raises for a model of another class
    if (&source == this)
        return;
    // The static_cast checks nothing itself; it relies on the base call above having raised for a
    // model of another class, so that call must stay first.
    const auto& o = static_cast<const TQUVT2&>(source);
    STATE = o.STATE;
    CFG_TIME = o.CFG_TIME;
    DIFFTIME = o.DIFFTIME;
    VALID_DIFFTIME = o.VALID_DIFFTIME;
    REC_STARTTIME = o.REC_STARTTIME;
    REC_STOPTIME = o.REC_STOPTIME;
    REC_STARTPASS = o.REC_STARTPASS;
    REC_STOPPASS = o.REC_STOPPASS;
    REC_STARTMODE = o.REC_STARTMODE;
    REC_STOPMODE = o.REC_STOPMODE;
    INT_CFG = o.INT_CFG;
    ACCU_CAPACITY = o.ACCU_CAPACITY;
    RTC_RULE = o.RTC_RULE;
    REC_OPT = o.REC_OPT;
    REC_OPT2 = o.REC_OPT2;
    REC_CTRL = o.REC_CTRL;
    REC_PAGE = o.REC_PAGE;
    REC_POS = o.REC_POS;
    REC_CAP = o.REC_CAP;
    REC_START_RESULT = o.REC_START_RESULT;
    SDCARD_INTERN = o.SDCARD_INTERN;
    SDCARD_CTRL = o.SDCARD_CTRL;
    SDCARD_CLASS = o.SDCARD_CLASS;
    SDCARD_VERSION = o.SDCARD_VERSION;
    LIMIT_CFG0 = o.LIMIT_CFG0;
    FLimits.copyFrom(o.FLimits);
}

// Takes over just the recording position and control, leaving settings, limits and STATE as they
// are. A model of another class raises std::bad_cast before anything changes.
void TQUVT2::copyRecState(const TQUV& source)
{
    const auto& o = dynamic_cast<const TQUVT2&>(source);
    REC_CTRL = o.REC_CTRL;
    REC_PAGE = o.REC_PAGE;
    REC_POS = o.REC_POS;
    REC_CAP = o.REC_CAP;
}

double TQUVT2::calculatePredictionTime(int typePrediction, int& ErrorCode) const
{
    return predictionFromTasks(typePrediction, ErrorCode);
}

bool TQUVT2::hasExternalControl() const
{
    // Both conditions must hold: below firmware 6.0 the answer is false even if the configuration
    // bit is set.
    return ID.VER >= MakeID(6, 0) && INT_CFG.contains(cINT_CFG_EXT_CTRL);
}

QString TQUVT2::getQUVCFGTime() const
{
    return FormatDateTimeByIndex(0, CFG_TIME);
}

TPageRef TQUVT2::getREF_Page() const
{
    // Hands out the factory function, not a page; the record reader calls it whenever it needs a
    // new decoder.
    return &newPage<TPageQUVT2>;
}

QString TQUVT2::getTypeStr() const
{
    return ID.MCLASS == MCLASS_QUVT2 && ID.VER >= MakeID(6, 0) ? QStringLiteral("QUVT2") : QStringLiteral("?");
}

// A fill reported by the logger takes precedence and is capped at 100 before the subtraction: 30
// gives 70%, and 130 gives 0% instead of a negative figure. Otherwise the page number is the last
// resort.
QString TQUVT2::getMemoryCapacity() const
{
    // The logger reports how full its memory is; this text is what is free.
    if (hasRecordInfo())
        return QString::number(100 - std::min<int>(REC_CAP, 100)) + QLatin1Char('%');
    if ((STATE & 0x0001) != 0 || (REC_CTRL & 0x03) == 1)
        return QStringLiteral("100%");
    constexpr int pages = 8192;
    // A page number beyond the memory (bad device data) must not give a negative fill.
    const int used = std::clamp(pages - static_cast<int>(REC_PAGE), 0, pages);
    // The value holds the pages after REC_PAGE, so page 2048 leaves 6144 of 8192, shown as 75%.
    // Integer division drops the fraction.
    return QString::number(used * 100 / pages) + QLatin1Char('%');
}

bool TQUVT2::isRecActive(int task) const
{
    if (task < 0 || task >= Tasks().Count())
        return false;
    bool active = false;
    forEachTaskChannel(*Tasks().getItem(task), *this, [&](const TChannelQUV& ch) { active = active || ch.RecActive; });
    return active;
}

// The flag sits in the model's channel, not in the task, so a channel listed in two tasks changes
// for both.
void TQUVT2::setRecActive(int task, bool active)
{
    if (task < 0 || task >= Tasks().Count())
        return;
    forEachTaskChannel(*Tasks().getItem(task), *this, [&](TChannelQUV& ch) { ch.RecActive = active; });
}

void FitLimitsToChannels(TLimitList& limits, int channels)
{
    // Surplus entries are dropped by rebuilding the list: the first ones are copied out before
    // clear() removes the originals, then moved back in order. With 5 limits and 3 channels,
    // entries 0 to 2 survive.
    if (limits.Count() > channels) {
        std::vector<std::unique_ptr<TQuvChannelLimit>> kept;
        for (int i = 0; i < channels; ++i)
            kept.push_back(limits[i].createCopy());
        limits.clear();
        for (auto& limit : kept)
            limits.add(std::move(limit));
    }
    // Runs only for a list that is too short; existing entries keep their index and so their
    // channel.
    while (limits.Count() < channels)
        limits.addNew();
}

} // namespace quv
