#include "control/ubTaskVirtual.h"

#include "control/ubController.h"

#include <QRandomGenerator>

namespace quv {
namespace {

struct TUnitRange {
    const char* unit;
    int low;
    int high;
    double step;
};

// Compared exactly, case and all.
constexpr TUnitRange kUnitRanges[] = {
    {"g", -160, 159, 0.1},
    {"\u00B0C", -200, 499, 0.1},
    {"%rH", 0, 999, 0.1},
    {"lux", 0, 999, 1.0},
    {"mbar", 0, 9999, 1.0},
    {"V", 400, 498, 0.01},
};

} // namespace

TTaskVirtual::TTaskVirtual(TBaseController& controller)
    : TTask(controller),
      FRandomInt([](int low, int high) { return QRandomGenerator::global()->bounded(low, high + 1); })
{
}

bool TTaskVirtual::Execute(TOrder order)
{
    switch (order) {
    case orderReadInitialInfo:
        readInitialInfo();
        break;
    case orderUpdateSensorData:
    case orderUpdateSensorDataWait:
        updateSensorData();
        break;
    default:
        break; // nothing to do without a device, and nothing fails
    }
    return true;
}

void TTaskVirtual::readInitialInfo()
{
    TController& c = controller();
    TBaseQUV* live = c.TBaseController::QUV();
    if (!live)
        return;
    const TQuvPort& port = c.QuvPort();
    live->ID.MCLASS = port.id_class;
    live->ID.VER = port.id_version;
    live->ID.VER_PC = port.id_ver_pc;
    live->SN = port.id_sn;
}

double TTaskVirtual::RandomValueForUnit(const QString& unit) const
{
    for (const TUnitRange& range : kUnitRanges)
        if (unit == QString::fromUtf8(range.unit))
            return FRandomInt(range.low, range.high) * range.step;
    return 0.0;
}

void TTaskVirtual::updateSensorData()
{
    TQUV* live = controller().QUV();
    if (!live)
        return;
    TChannelListQUV& channels = live->Channels();
    for (int i = 0; i < channels.Count(); ++i)
        channels[i].fValue = static_cast<float>(RandomValueForUnit(channels[i].Info.sUnit));
}

} // namespace quv
