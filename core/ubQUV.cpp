/*
 * Copies logger models, estimates running times from the measuring tasks, scales raw samples and
 * finds the texts of limit settings. createCopy makes a new object and leaves the filling to
 * copyFrom, which insists on equal classes. The prediction adds up current and data rate over the
 * tasks, then combines them with the battery capacity or the memory layout.
 */
#include "core/ubQUV.h"

#include "core/uLangText.h"
#include "core/ubItemCopy.h"

#include <array>
#include <typeinfo>

namespace quv {

std::unique_ptr<TBaseQUV> TBaseQUV::createCopy() const
{
    return copyOfItem(*this);
}

void TBaseQUV::copyFrom(const TBaseQUV& source)
{
    ID = source.ID;
    SN = source.SN;
}

double TBaseQUV::calculatePredictionTime(int typePrediction, int& ErrorCode) const
{
    ErrorCode = -1;
    return 0;
}

// ---------------------------------------------------------------------------------------------
TQUV::TQUV(TMemInfoRef memInfoClass) : FMemInfo(memInfoClass()) {}

double TQUV::predictionFromTasks(int typePrediction, int& ErrorCode) const
{
    // Stands while the tasks are asked, so it is what remains if one of them throws.
    ErrorCode = -2;
    if (typePrediction != 0 && typePrediction != 1) {
        ErrorCode = -3;
        return 0;
    }
    // Starting above zero keeps the battery life finite without tasks: a capacity of 1000 gives
    // 1000 * 1000 / 30, about 33333 hours.
    double current = 30;
    double bytesPerSecond = 0;
    for (const auto& task : Tasks()) {
        current += task->calculateCurrent_uA(*this);
        bytesPerSecond += task->calculateBytesPerSeconds(*this);
    }
    // Milliseconds to fill one page.
    const double msPerPage = bytesPerSecond > 0 ? MemInfo().getPageSize() / bytesPerSecond * 1000.0 : 0.0;
    double hours = 0;
    // The two rates meet at 30 ms, where 600000 / 30 is 20000; at 1000 ms per page the addition is
    // only 600.
    if (typePrediction == 0) {
        // Writing a page costs current of its own: a flat rate for pages filled faster than 30 ms.
        if (bytesPerSecond > 0)
            current += msPerPage <= 30 ? 20000.0 : 600000.0 / msPerPage;
        hours = getBatteryCapacity() * 1000.0 / current;
    } else {
        // At 1056 bytes per second a 1056-byte page takes 1000 ms, so 8192 pages last about 2.28
        // hours. A data rate of zero gives 0 hours, also with ErrorCode 1.
        hours = msPerPage / 3600000.0 * (MemInfo().getEndPageNo() + 1.0);
    }
    ErrorCode = 1;
    return hours;
}

// Makes a plain TQUV, so a derived class needs its own override: copyFrom would raise
// std::bad_cast for a derived source.
std::unique_ptr<TBaseQUV> TQUV::createCopy() const
{
    return copyOfItem(*this);
}

void TQUV::copyFrom(const TBaseQUV& source)
{
    // Compares the exact dynamic classes before any field changes, so a rejected source leaves
    // this model as it was.
    if (typeid(source) != typeid(*this))
        throw std::bad_cast();
    if (&source == this)
        return;
    const auto& other = static_cast<const TQUV&>(source);
    TBaseQUV::copyFrom(source);
    FChannels.copyFrom(other.FChannels);
    FTasks.copyFrom(other.FTasks);
    // Copies the contents only; each model keeps its own layout object.
    FMemInfo->copyFrom(*other.FMemInfo);
    QUVNAME = other.QUVNAME;
    calTaskChannel = other.calTaskChannel;
    calTaskMask = other.calTaskMask;
}

float TQUV::calcRecordedValue(int ch, std::int32_t raw) const
{
    if (ch < 0 || ch >= FChannels.Count())
        return 0;
    return FChannels.getItem(ch)->CalcRecordedValue(raw);
}

namespace {

// The table length N is part of the type, so the range check follows when an entry is added.
template <std::size_t N>
QString textAt(const std::array<const TLangRes*, N>& table, int idx)
{
    if (idx < 0 || idx >= static_cast<int>(N))
        return {};
    return LoadLangText(*table[static_cast<std::size_t>(idx)]);
}

} // namespace

QString TQUV::getLimitAlarmConditionText(int idx)
{
    // An entry's position is the condition number, so reordering the table would change the text
    // shown for a setting.
    static const std::array<const TLangRes*, 6> table{&ltOff_348,     &ltLtT1,        &ltGtT1,
                                                      &ltGtT1AndLtT2, &ltLtT1OrGtT2, &ltStartGtT1StopLt};
    return textAt(table, idx);
}

QString TQUV::getLimitRecConditionText(int idx)
{
    // Indices 3 to 5 match the alarm table; the others differ, so the two tables cannot stand in
    // for each other.
    static const std::array<const TLangRes*, 8> table{&ltAlways_347,     &ltLtT2,
                                                      &ltGtT2,           &ltGtT1AndLtT2,
                                                      &ltLtT1OrGtT2,     &ltStartGtT1StopLt,
                                                      &ltThresholdOfAnotherChannel, &ltNever_340};
    return textAt(table, idx);
}

QString TQUV::getLimitBleConditionText(int idx)
{
    static const std::array<const TLangRes*, 4> table{&ltNever_341, &ltLikeAlarm, &ltLikeRecording,
                                                      &ltAlways_344};
    return textAt(table, idx);
}

QString TQUV::getLimitOnOffText(bool on)
{
    return LoadLangText(on ? ltYes_345 : ltNo_346);
}

} // namespace quv
