#pragma once
// The orders of a first-family logger: reading its state and configuration into the work copy
// and live values (uTaskQUVT2.cpp), writing configuration sections, starting, stopping and
// formatting (uTaskQUVT2Write.cpp), the record list and the readout into data files
// (uTaskQUVT2Readout.cpp), and configuration files (uConfigFileQUVT2). Every operation talks
// to the logger through the controller's TCommandQUVT2 and runs on the order's worker thread.

#include "control/ubTask.h"

#include <array>

namespace quv {

class TCommandQUVT2;
class TQUVT2;
struct TReadoutCommands;

class TTaskQUVT2 : public TTask {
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
    // Section read functions.
    bool ReadCfgDevice();
    bool ReadCfgRecord();
    bool ReadCfgCali();

    // --- readout ---
    bool ReadRecordInfoOnly() override;
    bool ReadRecordData() override;

    // --- live values ---
    bool ReadRealTime() override;
    bool UpdateSensorReadings() override;
    bool UpdateSensorReadingsWait() override;
    bool ReadCaliValue() override;

    // --- configuration files ---
    bool StoreConfiguration() override;
    bool LoadConfiguration() override;

    // --- writing, start, stop, format ---
    bool SaveCfgDevice();
    bool SaveCfgRecord();
    bool SaveCfgCali();
    bool StartLogger() override;
    bool StopLogger() override;
    bool FormatLogger() override;

    bool ChannelsReadout() const { return FChannelsReadout; }
    const std::array<bool, 3>& SectionDoneFlags() const { return SectionDone; }

private:
    TCommandQUVT2& cmd() const;
    TQUVT2& work() const;

    void readGeneralInfo();
    void readChannelsAndTasks();
    void readChannelDetails();
    void readLimits();
    void readRecordState();
    bool isLoggerRecording();
    void ensureGeneral();
    void ensureChannelDetails();
    void ensureLimits();
    // Start-first (waits for fresh values) or reading-first.
    void readMeasurements(bool startFirst);
    TReadoutCommands readoutCommands() const;

    void writeCfgTime();
    void writeRecordConfig();
    void writeNames();
    void writeLimits();
    void writeChannelBase();
    void writeChannelCal();
    void writeChannelDisp();
    void writeRecordMode();
    void resetLogger();
    void writeDeviceSections();
    void writeChannelSections();
    void refuseWhileRecording();
    void eraseMemory();

    bool FChannelsReadout = false;
    // [0] general information and lists, [1] channel details, [2] limits.
    std::array<bool, 3> SectionDone{};
};

} // namespace quv
