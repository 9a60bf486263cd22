#pragma once
// The dispatcher that the worker thread calls with the order to run: it maps each order to the
// family's device operations, opens and closes the link around them, moves the device model
// between the live, work and stored copies and drives the configuration sections.
// The operations are empty here; each family's task implements them.

#include "control/ucModelCopies.h"
#include "core/ubClasses.h"
#include "core/ucQuvDateTime.h"
#include "core/utOrder.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace quv {

class TChannelQUVLevels;
class TCommandQUV;
class TLimitList;
class TMTaskQUVRates;
class TQUV;

class TController;
class TQuvThread;
class TSection;
struct TLangRes;

// Sleeps on a worker thread, in short slices, and raises EQuv(tecCANCEL) as soon as the worker
// is asked to stop. Every wait of the device work (resets, busy polls, measuring) goes through it.
void InterruptibleSleep(int ms);

class TTask : public TBaseTask {
public:
    explicit TTask(TBaseController& controller);

    // Runs the order; True = success. Exceptions of the operations pass on to the worker.
    bool Execute(TOrder order) override;

    // Device operations; the base does nothing and reports failure.
    virtual bool ReadInit() { return false; }
    virtual bool ReadSetup() { return false; }
    virtual bool ReadRealTime() { return false; }
    virtual bool ReadCaliValue() { return false; }
    virtual bool ReadRecordData() { return false; }
    virtual bool ReadRecordInfoOnly() { return false; }
    virtual bool StoreConfiguration() { return false; }
    virtual bool LoadConfiguration() { return false; }
    virtual bool StartLogger() { return false; }
    virtual bool StopLogger() { return false; }
    virtual bool FormatLogger() { return false; }
    virtual bool UpdateLoggerState() { return false; }
    virtual bool UpdateSensorReadings() { return false; }
    virtual bool UpdateSensorReadingsWait() { return false; }
    virtual void cmdReadRTC() {}
    // The class and serial number of the logger on the port; false where the family cannot ask.
    virtual bool ReadIdentity(std::uint16_t& deviceClass, std::uint32_t& serial) { return false; }
    // Forgets what the family has read lazily; the next section read asks the logger again.
    virtual void ResetAllSections() {}

    // The waits of the device work; tests shorten them. Default: InterruptibleSleep.
    void setDeviceWait(std::function<void(int ms)> wait) { FDeviceWait = std::move(wait); }

protected:
    TController& controller() const;
    TModelCopies& copies() const;
    // Raises EQuv(tecANOTHER_LOGGER) when the logger on the port is not the controller's own
    // (serial number and class): a configuration goes only to the logger it was read from.
    void refuseAnotherLogger();
    // What a configuration order starts from: what was read (with the edits kept since), before
    // any read the live copy.
    TModelCopies::From readBase() const { return readBase(anySectionRead()); }
    // The work copy as the open wizard or dialog left it, else the read base.
    TModelCopies::From editedOrReadBase() const;
    bool anySectionRead() const;
    // The sections whose flag has the value, by their reading orders.
    std::vector<TOrder> sectionsWhere(bool TSection::*flag, bool value) const;
    void deviceWait(int ms) const;
    // The running order's worker (none outside a worker, e.g. in direct tests).
    static TQuvThread* worker();
    static void postProgress(int position);
    static void postMaxProgress(int maximum);
    static void sendText(const QString& text);
    // Erases the logger's whole memory through the command set both families share.
    void eraseMemoryWith(TCommandQUV& c);

    // Runs a step; whatever it raises becomes EQuv(tecNO_QUV_EXCEPTION).
    static void protectedStep(const std::function<void()>& step);
    // A text from erased memory counts as empty.
    static QString unerased(const TQUV& model, const QString& text);
    // How far the logger's clock is ahead of the computer's, in whole seconds; nothing from ten
    // days on.
    static std::optional<std::int32_t> clockDifferenceS(TDateTime loggerTime);

    // The family's own part in the channel and task list reading both families share.
    struct ListReading {
        // A new channel and a new task of the family's classes at the end of the model's lists.
        std::function<TChannelQUVLevels&()> newChannel;
        std::function<TMTaskQUVRates&()> newTask;
        // The control and gain word, which the families' loggers lay out apart; read between
        // the channel's unit and its offset.
        std::function<void(int ch, TChannelQUVLevels& channel)> readCtrlGain;
        // Read after the channel's recording rates; may be empty.
        std::function<void(int ch, TChannelQUVLevels& channel)> readChannelExtra;
        // False where the logger has no task options to ask for; they stay 0.
        bool taskOptions = true;
    };
    // Reads the channel list, fits the limits to it, reads the task list and gives every channel
    // its task; a channel that no task serves raises tecCHANNEL_INVALID.
    static void readChannelsAndTasksWith(TCommandQUV& c, TQUV& m, TLimitList& limits, const ListReading& family);

    // The channel details come in four passes over the enabled channels, one per level.
    enum class DetailLevel { Device, Base, Calibration, Display };
    // beforeChannel (may be empty) runs ahead of each channel's reads in each pass.
    static void readChannelDetailsWith(TCommandQUV& c, TQUV& m,
                                       const std::function<void(int ch, DetailLevel level)>& beforeChannel);
    // Conditions and thresholds of every channel, the limits fitted to the channel count first;
    // the BLE condition comes from the second control byte where the family has one.
    static void readLimitSettingsWith(TCommandQUV& c, TLimitList& limits, int channels, bool bleCondition);

    // The channel writes both families share; the family brackets each in its own logger
    // section (clear, these commands, activate). Only enabled channels are written.
    enum class ChannelLevel { Base, Display };
    static void writeChannelLevelWith(TCommandQUV& c, TQUV& m, ChannelLevel level);
    static void writeChannelCalWith(TCommandQUV& c, TQUV& m);
    // Conditions and thresholds of every channel; the second control byte carries the BLE
    // condition where the family has one, else 0.
    static void writeLimitSettingsWith(TCommandQUV& c, const TLimitList& limits, int channels, bool bleCondition);

private:
    enum class OrderClass { Plain, ReadAll, Apply, Store, Load, OneSection };

    static OrderClass classify(TOrder order);
    bool runPlain(TOrder order);
    // Reads every section not read yet into the work copy; after a failure none of them counts
    // as read.
    bool readMissingSections();
    bool runReadAll(bool someSectionRead);
    bool runApply();
    bool runStore();
    bool runLoad(bool someSectionRead);
    bool runOneSection(TSection& section, bool someSectionRead);
    // Runs step on each section wanted picks (only where there is more than one section), with
    // the progress and stepText before each; true when every step succeeded.
    bool runSectionSteps(const TLangRes& stepText, const std::function<bool(const TSection&)>& wanted,
                         const std::function<bool(TSection&)>& step);
    bool plainOperation(TOrder order);
    static TModelCopies::From readBase(bool someSectionRead);

    std::function<void(int ms)> FDeviceWait;
};

} // namespace quv
