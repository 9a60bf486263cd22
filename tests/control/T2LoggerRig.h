#pragma once
// A first-family logger on the simulator with its controller, as the end-to-end tests of the
// first family use it: two channels of one task, a name, limits and calibration values, a
// recording window that finishes the orders, and short link timings.

#include "ControlTestSupport.h"
#include "LoggerRig.h"
#include "comm/ubRegisteredQUV.h"
#include "control/uControllerQUVT2.h"
#include "control/uQUVT2.h"
#include "core/ucQuvDateTime.h"
#include "sim/SimQUVT2.h"

#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace quvtest {

using namespace quv;

inline constexpr std::uint32_t kSerial = 4711;

// Two channels served by one task, a name, limits and calibration values.
inline void describeLogger(quvsim::SimQUVT2& t2, int channels = 2, int taskChannels = 2)
{
    t2.store.quvName = padded<24>("Cellar north");
    t2.store.channels.assign(static_cast<std::size_t>(channels), {});
    const char* names[] = {"Temp", "Hum", "Press"};
    for (int ch = 0; ch < channels; ++ch) {
        quvsim::T2Channel& c = t2.store.channels[static_cast<std::size_t>(ch)];
        for (auto& level : c.level) {
            level.name = padded<6>(names[ch]);
            level.unit = padded<6>(ch == 0 ? "C" : "%rH");
        }
        c.recMask = 1;
        c.limitCtrl = 0x4A; // recording condition 2, alarm condition 1, global trigger
        c.limitL1 = floatBits(5.5f);
        c.limitL2 = floatBits(-1.25f);
        c.measValue = floatBits(20.5f + static_cast<float>(ch));
    }
    quvsim::T2Task task;
    task.id = 1;
    task.channelBase = 0;
    task.channelCount = static_cast<std::uint8_t>(taskChannels);
    task.name = padded<8>("Climate");
    t2.store.tasks = {task};
    t2.rtcNow = secondsSince2000(QDateTime::currentDateTimeUtc()) + 3600; // an hour ahead
}

struct T2Rig : LoggerRig<TControllerQUVT2, TQUVT2> {
    std::unique_ptr<quvsim::SimQUVT2> t2;

    explicit T2Rig(int channels = 2, int taskChannels = 2) : LoggerRig(30000)
    {
        RegisterControllerQUVT2();
        plugIn(channels, taskChannels);
    }
    // The simulator's thread ends before the command table it answers from goes.
    ~T2Rig() { sim.reset(); }

    // A logger appears on a new pseudo-terminal; the list finds or creates its controller.
    void plugIn(int channels = 2, int taskChannels = 2)
    {
        quvsim::Persona persona;
        persona.serial = kSerial;
        ASSERT_TRUE(startSim(persona));
        {
            // The simulator's thread already runs: its state is filled under its lock.
            const std::lock_guard<std::recursive_mutex> lock(sim->mutex());
            t2 = std::make_unique<quvsim::SimQUVT2>(*sim);
            describeLogger(*t2, channels, taskChannels);
        }
        ASSERT_TRUE(connect(MCLASS_QUVT2, MakeID(6, 0), kSerial));
    }

    // Runs fn with the simulated logger's state held.
    template <class Fn>
    auto withLogger(Fn fn)
    {
        std::lock_guard<std::recursive_mutex> lock(sim->mutex());
        return fn(*t2);
    }
};

} // namespace quvtest
