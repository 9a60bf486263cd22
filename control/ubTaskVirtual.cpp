#include "control/ubTaskVirtual.h"

#include "control/uConfigFile.h"
#include "control/ubController.h"
#include "core/ubExceptions.h"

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
    case orderLoadConfig:
        return loadConfiguration();
    case orderStoreConfig:
    case orderApplyConfigAndSaveAndStartP2:
        return storeConfiguration();
    case orderApplyConfig:
    case orderApplyConfigAndSave:
    case orderApplyConfigAndStart:
    case orderApplyConfigAndSaveAndStart:
        // Nothing would reach a device: said so rather than reported as written.
        throw EQuv(tecNO_DEVICE, QStringLiteral("A virtual logger has no device to write to"));
    default:
        break; // nothing to do without a device, and nothing fails
    }
    return true;
}

bool TTaskVirtual::loadConfiguration()
{
    // The virtual logger holds what its file holds: every copy takes it.
    const TConfigFileFamily* family = controller().ConfigFileFamily();
    copies().startWork(TModelCopies::From::Live);
    if (!family || !LoadConfigurationOf(controller(), *family, TLoadLists::Take))
        return false;
    copies().applied();
    controller().settleCopies();
    return true;
}

bool TTaskVirtual::storeConfiguration()
{
    const TConfigFileFamily* family = controller().ConfigFileFamily();
    copies().startWork(TModelCopies::From::Stored);
    return family && StoreConfigurationOf(controller(), *family);
}

void TTaskVirtual::readInitialInfo()
{
    // As a real logger's identity is read: into the refresh copy, from which every copy starts
    // once it settles on the GUI thread (the views read the live copy meanwhile).
    copies().startRefresh();
    TQUV* model = copies().orderModel();
    if (!model)
        return;
    const TQuvPort& port = controller().QuvPort();
    model->ID.MCLASS = port.id_class;
    model->ID.VER = port.id_version;
    model->ID.VER_PC = port.id_ver_pc;
    model->SN = port.id_sn;
    controller().refreshEnded(true);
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
    // A refresh like a real logger's: the values reach the live copy, never a copy being edited.
    copies().startRefresh();
    TQUV* model = copies().orderModel();
    if (!model)
        return;
    TChannelListQUV& channels = model->Channels();
    for (int i = 0; i < channels.Count(); ++i)
        channels[i].fValue = static_cast<float>(RandomValueForUnit(channels[i].Info.sUnit));
    controller().refreshEnded(false);
}

} // namespace quv
