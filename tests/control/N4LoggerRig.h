#pragma once
// A second-family logger on the simulator with its controller and its WLAN module, as the
// end-to-end tests of the second family use it: two channels of one task (the second a plug-in
// sensor), a name, limits, a display and WLAN settings, a recording window that finishes the
// orders, and short link and module timings.

#include "ControlTestSupport.h"
#include "LoggerRig.h"
#include "comm/ubRegisteredQUV.h"
#include "control/uControllerQUVN4.h"
#include "control/uQUVN4.h"
#include "core/ubQuvID.h"
#include "core/ucQuvDateTime.h"
#include "sim/SimQUVN4.h"

#include <QDateTime>
#include <functional>
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

namespace quvtest {

using namespace quv;

inline constexpr std::uint32_t kSerialN4 = 8150;

// Two channels of one task, the second a plug-in sensor; a name, limits, a display, WLAN.
inline void describeLoggerN4(quvsim::SimQUVN4& n4)
{
    n4.store.quvName = padded<24>("Boiler room");
    n4.store.channels.assign(2, {});
    const char* names[] = {"Temp", "Flow"};
    for (int ch = 0; ch < 2; ++ch) {
        quvsim::T2Channel& c = n4.store.channels[static_cast<std::size_t>(ch)];
        for (auto& level : c.level) {
            level.name = padded<6>(names[ch]);
            level.unit = padded<6>(ch == 0 ? "C" : "l/min");
        }
        c.recMask = 1;
        c.limitCtrl = 0x4A;
        c.limitCtrl2 = 0x02;
        c.limitL1 = floatBits(5.5f);
        c.limitL2 = floatBits(-1.25f);
        c.measValue = floatBits(20.5f + static_cast<float>(ch));
    }
    n4.store.channels[1].ctrlWord = 0xA000; // enabled, plug-in sensor of the first kind
    n4.flexSerials = {0, 0x00BC614E};
    quvsim::T2Task task;
    task.id = 1;
    task.channelCount = 2;
    task.name = padded<8>("Heating");
    n4.store.tasks = {task};
    n4.n4.tableChannels = {1, 2, 3, 4, 5, 6, 7, 8};
    n4.n4.graphics[1].channel = {0, 1, 0, 1};
    n4.n4.graphics[1].color = {4, 5, 6, 7};
    n4.n4.wlanCfg = 0x0003;
    n4.n4.wlanFrom = 480;
    n4.rtcNow = secondsSince2000(QDateTime::currentDateTimeUtc()) + 120;
    n4.wlanModule.ssid = {'H', 'o', 'm', 'e', 0};
    n4.wlanModule.key = {'k', 'e', 'y', '1', 0};
    n4.wlanModule.host = "upload.example.invalid";
    n4.wlanModule.quietMs = 60;
}

struct N4Rig : LoggerRig<TControllerQUVN4, TQUVN4> {
    std::unique_ptr<quvsim::SimQUVN4> n4;

    // describe fills the simulated logger before the program sees it.
    explicit N4Rig(std::uint16_t version = MakeID(2, 24), std::uint16_t keType = 2,
                   std::uint16_t versionPc = MakeID(2, 26),
                   const std::function<void(quvsim::SimQUVN4&)>& describe = &describeLoggerN4)
        : LoggerRig(60000)
    {
        RegisterControllerQUVN4();
        quvsim::Persona persona;
        persona.classId = MCLASS_QUVN4;
        persona.version = version;
        persona.versionPc = versionPc;
        persona.serial = kSerialN4;
        EXPECT_TRUE(startSim(persona));
        {
            // The simulator's thread already runs: its state is filled under its lock.
            const std::lock_guard<std::recursive_mutex> lock(sim->mutex());
            n4 = std::make_unique<quvsim::SimQUVN4>(*sim);
            describe(*n4);
            n4->keType = keType;
        }
        EXPECT_TRUE(connect(MCLASS_QUVN4, version, kSerialN4));
        controller->TaskQUVN4()->setModuleTiming({2000, 1});
    }

    template <class Fn>
    auto withLogger(Fn fn)
    {
        std::lock_guard<std::recursive_mutex> lock(sim->mutex());
        return fn(*n4);
    }
    // Reads all sections once, so that a write has something to write.
    void readAll()
    {
        expectSuccess(orderReadInitialInfo);
        expectSuccess(orderReadAllSections);
    }
};

} // namespace quvtest
