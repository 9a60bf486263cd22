// ctest-label: control control-n4 wlan sim
// The radio-module orders of a second-family logger against the simulated logger and its WLAN
// module: start, stop and update of the module, reading and writing the module's settings, the
// refusal of a recording logger with WLAN (BLE is allowed), a module read after a device
// section read, which must ask the module again, and a module failure whose link cannot be
// given back.
#include "N4LoggerRig.h"
#include "comm/ucRS232.h"
#include "control/ucModelCopies.h"
#include "core/ubExceptions.h"

#include <gtest/gtest.h>

using namespace quv;
using quvtest::Message;
using quvtest::N4Rig;

TEST(ModuleOrdersN4, ReadAfterASectionReadAsksTheModuleAgain)
{
    N4Rig rig;
    rig.controller->setWLANWarningIntervals(1, 1);
    rig.expectSuccess(orderReadInitialInfo);
    // The device section reads the module settings; with no edits waiting the live copy has them too.
    rig.expectSuccess(orderReadCfgDevice);
    EXPECT_EQ(rig.stored().WLAN_CFG_SSID, QStringLiteral("Home"));
    EXPECT_EQ(rig.live().WLAN_CFG_SSID, QStringLiteral("Home"));
    rig.sim->clearLog();
    rig.expectSuccess(orderReadCfgKE);
    EXPECT_EQ(rig.requests(2, 48), 1) << "transparent mode again";
    EXPECT_EQ(rig.live().WLAN_CFG_SSID, QStringLiteral("Home"));
    EXPECT_EQ(rig.live().WLAN_CFG_HOST, QStringLiteral("upload.example.invalid"));
    EXPECT_EQ(rig.live().WLAN_CFG, 3);
    EXPECT_EQ(rig.live().BLE_PWD, DefaultBLEPassword());

    // A write right after the read writes both the logger's module settings and the module, as
    // the connection test entered them in its copy; the live and stored copies take them.
    TModelCopies& copies = rig.controller->Copies();
    const TEditScope test(&copies);
    copies.edit(true);
    rig.controller->QUVWork()->WLAN_CFG_SSID = QStringLiteral("Plant-Net");
    rig.controller->QUVWork()->WLAN_CFG = 1;
    quvtest::spinUntil([&] { return !rig.controller->WLANWarningTime(); }, 10000);
    rig.expectSuccess(orderWriteSettingsKE);
    EXPECT_EQ(rig.live().WLAN_CFG_SSID, QStringLiteral("Plant-Net"));
    EXPECT_EQ(rig.stored().WLAN_CFG_SSID, QStringLiteral("Plant-Net"));
    rig.withLogger([](quvsim::SimQUVN4& n4) {
        EXPECT_EQ(n4.n4.wlanCfg, 1);
        EXPECT_EQ(n4.wlanModule.ssid, quvsim::Bytes({'P', 'l', 'a', 'n', 't', '-', 'N', 'e', 't', 0}));
    });
    EXPECT_FALSE(rig.controller->Transfer()->isPortOpen());
}

TEST(ModuleOrdersN4, BlePasswordIsReadFromTheLogger)
{
    N4Rig rig(MakeID(2, 24), 1);
    rig.withLogger([](quvsim::SimQUVN4& n4) { n4.n4.blePassword = 0x20204241; }); // "AB"
    rig.expectSuccess(orderReadInitialInfo);
    rig.expectSuccess(orderReadCfgKE);
    EXPECT_EQ(rig.live().BLE_PWD, QStringLiteral("AB"));
    EXPECT_EQ(rig.requests(2, 48), 0) << "no WLAN module to talk to";
}

TEST(ModuleOrdersN4, RecordingRefusesWlanButNotBle)
{
    const struct {
        const char* name;
        std::uint16_t keType;
        bool refused;
    } cases[] = {{"WLAN", 2, true}, {"BLE", 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        N4Rig rig(MakeID(2, 24), c.keType);
        rig.expectSuccess(orderReadInitialInfo);
        rig.withLogger([](quvsim::SimQUVN4& n4) { n4.recCtrl = 0x01; });
        for (const TOrder order : {orderStartKE, orderStopKE, orderUpdateKE}) {
            const Message done = rig.run(order);
            if (c.refused) {
                EXPECT_EQ(done.kind, kOrderFailed);
                EXPECT_EQ(done.value, tecRECORD_RUNNING);
                EXPECT_EQ(rig.requests(2, 40), 0);
            } else {
                EXPECT_EQ(done.kind, kOrderSucceeded);
                EXPECT_EQ(rig.requests(2, 40), 1);
            }
        }
        const Message write = rig.run(orderWriteSettingsKE);
        EXPECT_EQ(write.kind, kOrderFailed);
        EXPECT_EQ(write.value, tecRECORD_RUNNING);
    }
}

TEST(ModuleOrdersN4, StartStopAndUpdateReachTheModule)
{
    N4Rig rig;
    rig.expectSuccess(orderReadInitialInfo);
    for (const TOrder order : {orderStartKE, orderStopKE, orderUpdateKE}) {
        rig.expectSuccess(order);
        EXPECT_EQ(rig.requests(2, 40), 1) << OrderText(order).toStdString();
    }
}

TEST(ModuleOrdersN4, TheModulesOwnFailureIsReportedWhenTheLinkCannotBeGivenBack)
{
    // The module fails, and from its failing answer on the port cannot be opened again: neither
    // the reopen after the failure nor the return to 9600 baud succeeds. What the order reports
    // is still the module's answer, not the port's.
    const struct {
        const char* name;
        TOrder order;
        quvsim::ModuleFault fault;
        int code;
    } cases[] = {
        {"read, an answer with a wrong check", orderReadCfgKE, quvsim::ModuleFault::BadCrc, tecKE_CRC},
        {"write, no answer", orderWriteSettingsKE, quvsim::ModuleFault::Silent, tecKE_TIMEOUT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        N4Rig rig;
        rig.expectSuccess(orderReadInitialInfo);
        rig.withLogger([&c](quvsim::SimQUVN4& n4) {
            n4.wlanModule.fault = c.fault;
            n4.wlanModule.lineLostWithFault = true;
        });
        const Message done = rig.run(c.order);
        EXPECT_EQ(done.kind, kOrderFailed);
        EXPECT_EQ(done.value, c.code);
        EXPECT_FALSE(OpenComPort(QString::fromStdString(rig.sim->slavePath()), 9600, 1)) << "the give-back failed too";
        EXPECT_FALSE(rig.controller->Transfer()->isPortOpen());

        // Once the port opens again, the logger answers at 9600 baud.
        rig.sim->refuseOpens(false);
        rig.withLogger([](quvsim::SimQUVN4& n4) { n4.wlanModule.fault = quvsim::ModuleFault::None; });
        EXPECT_TRUE(rig.sim->waitFor([&](const auto&) { return !rig.sim->transparent(); }, 5000));
        rig.expectSuccess(orderUpdateLoggerState);
    }
}
