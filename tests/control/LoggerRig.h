#pragma once
// What the end-to-end rigs of both families share (T2LoggerRig.h, N4LoggerRig.h): the hooks and
// windows that record the order road, the controller list, a simulated logger on a new
// pseudo-terminal, the controller the list makes for it with short link timings and device
// waits, and orders run to their end. The family rig describes its logger between the start of
// the simulator and the controller.

#include "ControlTestSupport.h"
#include "comm/ubQuvPorts.h"
#include "control/ubController.h"
#include "control/ubTask.h"
#include "sim/SimLogger.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace quvtest {

// Link timings short enough for the simulator; every device wait a hundredth of its length.
template <class Controller>
void useShortTimings(Controller& controller)
{
    quv::TLinkTiming timing;
    timing.readTimeoutConstantMs = 200;
    timing.fallbackWaitMs = 40;
    timing.reopenWaitMs = 5;
    controller.Transfer()->setTiming(timing);
    controller.Task()->setDeviceWait([](int ms) { quv::InterruptibleSleep(ms / 100); });
}

template <class Controller, class Model>
struct LoggerRig {
    std::vector<Message> log;
    quvtest::HookScope hooks{log};
    quv::TControllerList list;
    std::unique_ptr<quvsim::SimLogger> sim;
    Controller* controller = nullptr;
    RecordingWindow respond{'R', log, true};
    RecordingWindow tile{'T', log};

    // Runs the order to its end; the completion the respond window got.
    Message run(quv::TOrder order) { return quvtest::runOrder(*controller, respond, log, *sim, order, orderTimeoutMs_); }
    void expectSuccess(quv::TOrder order)
    {
        const Message done = run(order);
        EXPECT_EQ(done.kind, quv::kOrderSucceeded) << quv::OrderText(order).toStdString() << " code " << done.value;
    }

    Model& live() { return *controller->QUV(); }
    Model& stored() { return *controller->QUVStored(); }
    quv::TSection& section(quv::TOrder order) { return *controller->Sections().getSectionByOrder(order); }
    int requests(int code, int sub = -1) const { return quvtest::countRequests(*sim, code, sub); }

protected:
    explicit LoggerRig(int orderTimeoutMs) : orderTimeoutMs_(orderTimeoutMs) {}

    // A logger of this persona on a new pseudo-terminal, answering what every logger shares.
    bool startSim(const quvsim::Persona& persona)
    {
        sim = std::make_unique<quvsim::SimLogger>(persona);
        sim->addCommonCommands();
        return sim->start();
    }

    // The list finds or creates the controller of the logger on the simulator's port; the
    // respond window and the tile take its messages.
    bool connect(std::uint16_t idClass, std::uint16_t idVerPc, std::uint32_t serial)
    {
        quv::TQuvPort port;
        port.comport = QString::fromStdString(sim->slavePath());
        port.id_class = idClass;
        port.id_ver_pc = idVerPc;
        port.id_sn = serial;
        bool isNew = false;
        controller = dynamic_cast<Controller*>(list.addQuv(port, isNew, false));
        if (!controller)
            return false;
        respond.controller = controller;
        controller->GUI()->setDatalogger(&tile);
        useShortTimings(*controller);
        return true;
    }

private:
    int orderTimeoutMs_;
};

} // namespace quvtest
