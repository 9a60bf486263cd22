#pragma once
// The orders of a second-family logger: reading its state and configuration into the work copy
// and its live values (uTaskQUVN4.cpp), writing configuration sections, starting, stopping and
// formatting (uTaskQUVN4Write.cpp), the record list and the readout into data files
// (uTaskQUVN4Readout.cpp), and the steps of its radio module: the module state, the module
// settings the logger keeps and the WLAN module's own configuration, reached through the
// logger's transparent mode (uTaskQUVN4Module.cpp). Every operation talks to the logger
// through the controller's TCommandQUVN4 and runs on the order's worker thread.
//
// Each step runs once until ResetAllSections: its flag is set by the reading and by the writing
// alike, so that an apply order writes every logger section once.

#include "comm/ucKE.h"
#include "control/ubTask.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace quv {

class TCommandQUVN4;
class TQUVN4;
struct TReadoutCommands;

class TTaskQUVN4 : public TTask {
public:
    using TTask::TTask;

    bool Execute(TOrder order) override;

    // --- reading ---
    bool ReadInit() override;
    bool ReadSetup() override;
    bool UpdateLoggerState() override;
    void cmdReadRTC() override;
    bool ReadIdentity(std::uint16_t& deviceClass, std::uint32_t& serial) override;
    void ResetAllSections() override;
    bool ReadCfgDevice();
    bool ReadCfgRecord();
    bool ReadCfgCali();

    // --- live values ---
    bool ReadRealTime() override;
    bool UpdateSensorReadings() override;
    bool UpdateSensorReadingsWait() override;
    bool ReadCaliValue() override;

    // --- readout ---
    bool ReadRecordInfoOnly() override;
    bool ReadRecordData() override;

    // --- configuration files (uConfigFileQUVN4) ---
    bool StoreConfiguration() override;
    bool LoadConfiguration() override;

    // --- writing, start, stop, format ---
    bool SaveCfgDevice();
    bool SaveCfgRecord();
    bool SaveCfgCali();
    bool StartLogger() override;
    bool StopLogger() override;
    bool FormatLogger() override;

    // --- radio module ---
    // State query (0), start (1) or stop (2) of the module the work copy reports.
    void moduleControl(std::uint8_t command);
    // The module settings the logger keeps (section 7); False for BLE that cannot be configured.
    bool readModuleSettings();
    // The WLAN module's banner, MAC, network name, key and host, through transparent mode.
    bool readWLANModuleConfig();
    void writeModuleSettings();
    void writeWLANModuleConfig();

    // The waits of the module protocol; tests shorten them.
    void setModuleTiming(const TKETiming& timing) { FModuleTiming = timing; }

    bool ChannelsReadout() const { return FChannelsReadout; }
    // [0] general information / device group, [1] display views, [2] channel details /
    // channel sections, [3] limits, [4] module settings, [5] WLAN module configuration.
    const std::array<bool, 6>& SectionDoneFlags() const { return SectionDone; }
    std::array<bool, 6>& SectionDoneFlags() { return SectionDone; }

private:
    TCommandQUVN4& cmd() const;
    TQUVN4& work() const;
    // A copy of the live copy, taken under the copies' lock (the GUI thread writes the live copy
    // itself): the section reads and writes ask it for the capabilities.
    std::unique_ptr<const TQUVN4> live() const;

    void readGeneralInfo();
    void readName();
    void readCfgTimes();
    void readChannelsAndTasks();
    void readChannelDetails();
    void readDisplayViews();
    void readLimits();
    void readRecordState();
    bool isLoggerRecording();
    void refuseWhileRecording();
    void readMeasurements(bool startFirst);
    TReadoutCommands readoutCommands() const;

    void writeDeviceGroup();
    void writeClock();
    void writeCfgTime();
    void writeChannelSections();
    void writeChannelBase();
    void writeChannelCal();
    void writeChannelDisp();
    void writeDisplayViews();
    void writeLimits();
    void resetLogger();
    void eraseMemory();

    // The module orders (start, stop, update, read and write the module's settings) run on the
    // live copy alone, on a link of their own; empty for any other order.
    std::optional<bool> runModuleOrder(TOrder order);
    bool onLink(const std::function<bool()>& steps);
    bool controlModule(std::uint8_t command);
    bool readModule();
    bool writeModule();
    // The live and stored copies take the module's part of the work copy.
    void moduleHeld();

    // Talks to the WLAN module through transparent mode: hands the port to a TKE for `talk`,
    // and gives the link back at 9600 baud afterwards, also when the talk failed.
    void withWLANModule(const std::function<void(TKE&)>& talk);
    void reopenForModule(int bitRate);

    bool FChannelsReadout = false;
    std::array<bool, 6> SectionDone{};
    TKETiming FModuleTiming;
};

} // namespace quv
