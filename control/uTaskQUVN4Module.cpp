// The radio module of a second-family logger: its state, the settings the logger keeps for it
// (logger section 7) and, for a WLAN module, the module's own configuration (network name, key,
// destination host), which only the module holds and which is reached by switching the logger
// into transparent mode and talking to the module at 57600 baud.

#include "control/uTaskQUVN4.h"

#include "comm/uCommandQUVN4.h"
#include "comm/ucKE.h"
#include "control/uQUVN4.h"
#include "control/ubController.h"
#include "core/ubExceptions.h"

namespace quv {
namespace {

constexpr std::uint8_t lsModuleSettings = 7;
constexpr std::uint8_t kTransparentToModule = 1;
constexpr int kModuleBitRate = 57600;
constexpr int kLinkRestWaitMs = 3000; // the logger needs the line quiet to leave transparent mode
constexpr int kModuleRestartWaitsMs[] = {100, 5000}; // a WLAN module restarts after a write
constexpr std::uint8_t kModuleUpdate = 0;
constexpr std::uint8_t kModuleStart = 1;
constexpr std::uint8_t kModuleStop = 2;

void resetModuleSettings(TQUVN4& m)
{
    m.BLE_QUV = m.BLE_VER = m.BLE_IF = m.BLE_TIME_CFG = m.BLE_TIME_FROM = m.BLE_TIME_TO = m.BLE_CFG = 0;
    m.BLE_PWD = DefaultBLEPassword();
    m.WLAN_CLASS = m.WLAN_VER = m.WLAN_PRINT = m.WLAN_CFG = m.WLAN_TIME_CFG = 0;
    m.WLAN_TIME_FROM = m.WLAN_TIME_TO = m.WLAN_TIME_FROM2 = m.WLAN_TIME_TO2 = 0;
}

} // namespace

void TTaskQUVN4::moduleControl(std::uint8_t command)
{
    TQUVN4& m = work();
    if (!m.hasKE())
        return;
    TCommandQUVN4& c = cmd();
    if (m.hasWLAN()) {
        TKEWLANstateQUVN4& s = m.KEWLANstate();
        c.F2_40_controlWLAN(command, s.state, s.modul_state, s.modul_error_code, s.rssi, s.error_code);
    } else if (m.hasBLE()) {
        TKEBLEstateQUVN4& s = m.KEBLEstate();
        c.F2_40_controlBLE(command, s.state, s.state2, s.modul_state);
    }
}

bool TTaskQUVN4::readModuleSettings()
{
    if (SectionDone[4])
        return true;
    TCommandQUVN4& c = cmd();
    TQUVN4& m = work();
    if (m.hasWLAN())
        refuseWhileRecording();
    resetModuleSettings(m);
    if (m.hasWLAN()) {
        c.F3_80_10_getWLANVersion(m.WLAN_CLASS, m.WLAN_VER);
        c.F3_80_12_getWLANCfg(m.WLAN_CFG, m.WLAN_TIME_CFG);
        c.F3_80_13_getWLANTime(m.WLAN_TIME_FROM, m.WLAN_TIME_TO);
        c.F3_80_14_getWLANTime2(m.WLAN_TIME_FROM2, m.WLAN_TIME_TO2);
    } else if (m.isBLEConfigurable()) {
        c.F3_80_0_getBLEVersion(m.BLE_QUV, m.BLE_VER, m.BLE_IF);
        c.F3_80_1_getBLECfg(m.BLE_CFG, m.BLE_TIME_CFG);
        c.F3_80_2_getBLETime(m.BLE_TIME_FROM, m.BLE_TIME_TO);
        std::uint32_t pwd = 0;
        c.F3_80_3_getBLEPassword(pwd);
        m.BLE_PWD = WordToBlePassword(pwd);
    } else {
        return false;
    }
    SectionDone[4] = true;
    return true;
}

void TTaskQUVN4::writeModuleSettings()
{
    if (SectionDone[4])
        return;
    refuseWhileRecording();
    TCommandQUVN4& c = cmd();
    TQUVN4& m = work();
    if (m.hasWLAN()) {
        c.F2_17_clearSection(lsModuleSettings);
        c.F4_80_12_setWLANCfg(m.WLAN_CFG, m.WLAN_TIME_CFG);
        c.F4_80_13_setWLANTime(m.WLAN_TIME_FROM, m.WLAN_TIME_TO);
        c.F4_80_14_setWLANTime2(m.WLAN_TIME_FROM2, m.WLAN_TIME_TO2);
        c.F2_16_activateSection(lsModuleSettings);
    } else if (m.isBLEConfigurable()) {
        c.F2_17_clearSection(lsModuleSettings);
        c.F4_80_1_setBLECfg(m.BLE_CFG, m.BLE_TIME_CFG);
        c.F4_80_2_setBLETime(m.BLE_TIME_FROM, m.BLE_TIME_TO);
        c.F4_80_3_setBLEPassword(BlePasswordToWord(m.BLE_PWD));
        c.F2_16_activateSection(lsModuleSettings);
    } else {
        return;
    }
    SectionDone[4] = true;
}

// ---------------------------------------------------------------------------------------------
void TTaskQUVN4::reopenForModule(int bitRate)
{
    TTransferCom* link = controller().Transfer();
    if (!link)
        throw EQuv(tecPORT_OPEN, QStringLiteral("No link to the logger"));
    link->closeComport();
    TComHandle port = OpenComPort(link->PortName(), bitRate, 1);
    if (!port)
        throw EQuv(tecPORT_OPEN, QStringLiteral("Port %1 cannot be opened").arg(link->PortName()));
    link->setFHPort(std::move(port));
}

// The link always goes back to 9600 baud before an error passes on, so that the logger leaves
// transparent mode and the next order finds it answering.
void TTaskQUVN4::withWLANModule(const std::function<void(TKE&)>& talk)
{
    cmd().F2_48_selectTransparentMode(kTransparentToModule);
    const auto giveLinkBack = [this] {
        controller().closeTransfer();
        deviceWait(kLinkRestWaitMs);
        controller().openTransfer();
    };
    try {
        // Opened twice: the module expects the line to settle at its rate.
        reopenForModule(kModuleBitRate);
        reopenForModule(kModuleBitRate);
        TKE ke;
        ke.FhPort = controller().Transfer()->getFHPort();
        ke.setTiming(FModuleTiming);
        ke.setWait([this](int ms) { deviceWait(ms); });
        talk(ke);
        reopenForModule(kModuleBitRate);
    } catch (...) {
        // The module's own error is what the user sees: a failing give-back must not hide it.
        try {
            reopenForModule(kModuleBitRate);
        } catch (...) {
        }
        try {
            giveLinkBack();
        } catch (...) {
        }
        throw;
    }
    giveLinkBack();
}

bool TTaskQUVN4::readWLANModuleConfig()
{
    if (SectionDone[5])
        return true;
    TQUVN4& m = work();
    if (m.hasWLAN()) {
        refuseWhileRecording();
        withWLANModule([&m](TKE& ke) { ke.readCfg(m.WLAN_CFG_POR, m.WLAN_CFG_MAC, m.WLAN_CFG_SSID, m.WLAN_CFG_PWD, m.WLAN_CFG_HOST); });
    }
    SectionDone[5] = true;
    return true;
}

void TTaskQUVN4::writeWLANModuleConfig()
{
    if (SectionDone[5])
        return;
    refuseWhileRecording();
    TQUVN4& m = work();
    if (m.hasWLAN()) {
        withWLANModule([&m](TKE& ke) {
            ke.writeCfg(m.WLAN_CFG_POR, m.WLAN_CFG_SSID, m.WLAN_CFG_PWD, m.WLAN_CFG_HOST, m.WLAN_CFG_PWD_WRITE);
        });
    }
    SectionDone[5] = true;
}

// ---------------------------------------------------------------------------------------------
std::optional<bool> TTaskQUVN4::runModuleOrder(TOrder order)
{
    switch (order) {
    case orderStartKE: return onLink([this] { return controlModule(kModuleStart); });
    case orderStopKE: return onLink([this] { return controlModule(kModuleStop); });
    case orderUpdateKE: return onLink([this] { return controlModule(kModuleUpdate); });
    case orderReadCfgKE: return onLink([this] { return readModule(); });
    case orderWriteSettingsKE: {
        // Asked before the write: the waits are for the module the logger had when the order began.
        const bool wlan = live()->hasWLAN();
        const bool result = onLink([this] { return writeModule(); });
        if (wlan)
            for (const int ms : kModuleRestartWaitsMs)
                deviceWait(ms);
        return result;
    }
    default: return std::nullopt;
    }
}

bool TTaskQUVN4::onLink(const std::function<bool()>& steps)
{
    TController& c = controller();
    c.openTransfer();
    try {
        const bool result = steps();
        c.settleCopies();
        c.closeTransfer();
        return result;
    } catch (...) {
        c.settleCopies();
        c.closeTransfer();
        throw;
    }
}

bool TTaskQUVN4::controlModule(std::uint8_t command)
{
    // A BLE module may be started, stopped and asked while the logger records; a WLAN module not.
    if (live()->hasWLAN())
        refuseWhileRecording();
    // The module's state is for the live copy: the connection test's own copy keeps its entries.
    copies().startRefresh();
    moduleControl(command);
    controller().refreshEnded(false);
    return true;
}

void TTaskQUVN4::moduleHeld()
{
    copies().readPart([](TQUV& target, const TQUV& source) {
        dynamic_cast<TQUVN4&>(target).copyModuleFrom(dynamic_cast<const TQUVN4&>(source));
    });
}

bool TTaskQUVN4::readModule()
{
    // The module's settings are read afresh every time, and the live and stored copies take
    // them, so that the connection test and a later wizard open on them.
    copies().startWork(editedOrReadBase());
    SectionDone[4] = false;
    SectionDone[5] = false;
    const bool settings = readModuleSettings();
    const bool config = settings && readWLANModuleConfig();
    if (settings && config)
        moduleHeld();
    return settings && config;
}

bool TTaskQUVN4::writeModule()
{
    // What the connection test entered in its copy, to its own logger only.
    copies().startWork(editedOrReadBase());
    refuseAnotherLogger();
    refuseWhileRecording();
    SectionDone[4] = false;
    SectionDone[5] = false;
    writeModuleSettings();
    writeWLANModuleConfig();
    moduleHeld();
    return true;
}

} // namespace quv
