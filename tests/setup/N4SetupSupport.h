#pragma once
// What the setup tests of the QUVN4 share: a started simulated logger with the program's QUVN4
// classes registered, and its controller.

#include "setup/SetupTestSupport.h"

#include "control/uControllerQUVN4.h"
#include "control/uQUVN4.h"
#include "core/uLangText.h"
#include "core/ubQuvID.h"
#include "setup/uSetupClasses.h"
#include "sim/SimQUVN4.h"

#include <memory>
#include <mutex>

namespace quvtest {

// In English, a QUVN4 (firmware 2.24, PC protocol 2.26) with the common commands, its module of
// keType (1 BLE, 2 WLAN) and named "Boiler room" with the task "Heating". False where the
// simulator does not start.
inline bool startSimQUVN4(std::unique_ptr<quvsim::SimLogger>& sim, std::unique_ptr<quvsim::SimQUVN4>& n4,
                          std::uint32_t serial, std::uint16_t keType)
{
    quv::SetLanguage(quv::langEnglish);
    quv::RegisterControllerQUVN4();
    quv::RegisterSetupClasses();
    quvsim::Persona persona;
    persona.classId = quv::MCLASS_QUVN4;
    persona.version = quv::MakeID(2, 24);
    persona.versionPc = quv::MakeID(2, 26);
    persona.serial = serial;
    sim = std::make_unique<quvsim::SimLogger>(persona);
    sim->addCommonCommands();
    if (!sim->start())
        return false;
    // The simulator's thread already runs: its state is filled under its lock.
    const std::lock_guard<std::recursive_mutex> lock(sim->mutex());
    n4 = std::make_unique<quvsim::SimQUVN4>(*sim);
    n4->keType = keType;
    describeSimLogger(*n4, "Boiler room", "Heating");
    return true;
}

// The controller of that logger, its device waits shortened a hundredfold; null where there is none.
inline quv::TControllerQUVN4* controllerOfSimQUVN4(const quvsim::SimLogger& sim, std::uint32_t serial)
{
    auto* controller = controllerOfSimLogger<quv::TControllerQUVN4>(sim, quv::MCLASS_QUVN4, quv::MakeID(2, 24), serial);
    if (controller)
        controller->TaskQUVN4()->setDeviceWait([](int ms) { quv::InterruptibleSleep(ms / 100); });
    return controller;
}

} // namespace quvtest
